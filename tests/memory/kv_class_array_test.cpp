/*
 * Checks arrays and pointers whose elements are fixed-size records, mostly against blocks with
 * known bytes. Reading an element makes a new view object on the record's place in the block, so
 * writes through it land there, while storing an element copies its bytes. Offsets, extents and
 * counts follow from the record size that the creations settle: with 16-byte records, index 2 is
 * at byte 32. The size is shared per element type, and its test compares counter differences
 * because the counters outlive a single test. The final tests cover an heir of the array and
 * records of size 0.
 */
#include "memory/kv_class_array.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "container_test_records.h"
#include "memory/kv_array_array.h"
#include "memory/kv_structure.h"
#include "runtime/creation.h"
#include "runtime/fields.h"
#include "support/raised.h"

using namespace memory;
using runtime::create;
using runtime::created;
using container_test::SIZE_LOOKUP_RECORD;
using container_test::TEST_RECORD;

namespace {

using RECORDS = KV_CLASS_ARRAY<TEST_RECORD>;
using RECORD_POINTER = KV_CLASS_POINTER<TEST_RECORD>;

// Gives the address as a char pointer, so that differences and offsets in the tests are in bytes.
char* bytes_of(const KV_POINTER_ANY& p) { return static_cast<char*>(p.c_pointer()); }

// An array of three records, its block zero-filled by `make`.
class ClassArray : public ::testing::Test {
 protected:
  // The framework builds a new fixture for each test, so every one starts with its own zeroed
  // block of 3 * 16 = 48 bytes.
  Ref<RECORDS> records = create<RECORDS>(&RECORDS::make, std::array{3});
};

TEST_F(ClassArray, MakeTakesTheRecordSizeOfTheElementClass) {
  EXPECT_EQ(records->element_size(), 16);
  // The element type is the record class itself, whereas an array of arrays reports the class of
  // its rows.
  EXPECT_EQ(records->element_type_id(), runtime::type_id_of<TEST_RECORD>());
  EXPECT_EQ(records->byte_count(), 48);
  EXPECT_EQ(records->total_count(), 3);
  EXPECT_EQ(records->count(), 3);
  EXPECT_TRUE(records->is_allocated_memory());
  const std::array<char, 48> zero{};
  EXPECT_EQ(std::memcmp(records->c_pointer(), zero.data(), zero.size()), 0);
}

TEST_F(ClassArray, ElementViewsItsRecordInPlace) {
  TEST_RECORD third = records->i_th(2);
  EXPECT_EQ(third.internal_c_pointer(), bytes_of(*records) + 32);
  // The view must not own its record, which lies inside the array's block and goes with it.
  EXPECT_FALSE(third.is_allocated_memory());
  third.set_word(0, 0x0102030405060708u);
  third.set_word(1, 0x1112131415161718u);
  // A later view of the same record sees the write; the other records are untouched.
  EXPECT_EQ(records->i_th(2).word(0), 0x0102030405060708u);
  EXPECT_EQ(records->i_th(2).word(1), 0x1112131415161718u);
  // The first 32 bytes are records 0 and 1, which the writes to record 2 must not reach.
  const std::array<char, 32> zero{};
  EXPECT_EQ(std::memcmp(records->c_pointer(), zero.data(), zero.size()), 0);
  // Two reads give distinct objects on the same record.
  TEST_RECORD again = records->i_th(2);
  // Unlike the rows of an array of arrays, element views are not kept: comparing two reads by
  // object identity fails, comparing their record addresses works.
  EXPECT_NE(&again, &third);
  EXPECT_EQ(again.internal_c_pointer(), third.internal_c_pointer());
  EXPECT_EQ(records->item().internal_c_pointer(), records->c_pointer());
}

TEST_F(ClassArray, SetIthCopiesExactlyOneRecord) {
  std::array<uint64_t, 4> source{1, 2, 3, 4};  // record at the first 16 bytes, more bytes after it
  auto v = created<TEST_RECORD>(&TEST_RECORD::make_from_pointer, source.data());
  // Copies source[0] and source[1], 16 bytes in all. If more were copied, the 3 in source[2] would
  // show up in record 2, which is checked to be zero.
  records->set_i_th(v, 1);
  EXPECT_EQ(records->i_th(1).word(0), 1u);
  EXPECT_EQ(records->i_th(1).word(1), 2u);
  EXPECT_EQ(records->i_th(0).word(1), 0u);
  EXPECT_EQ(records->i_th(2).word(0), 0u);
  // The bytes were copied: v keeps its own record.
  records->i_th(1).set_word(0, 99);
  EXPECT_EQ(source[0], 1u);
  // `set_item` writes record 0, whose second word was zero until now.
  records->set_item(v);
  EXPECT_EQ(records->i_th(0).word(1), 2u);
}

TEST_F(ClassArray, PlusGivesARecordPointer) {
  RECORD_POINTER p = records->plus(1);
  EXPECT_EQ(p.type_name(), "KV_CLASS_POINTER [TEST_RECORD]");
  EXPECT_EQ(bytes_of(p), bytes_of(*records) + 16);
  EXPECT_EQ(p.element_size(), 16);
  // One record was skipped, leaving 48 - 16 = 32 bytes, or two records.
  EXPECT_EQ(p.byte_count(), 32);
  EXPECT_EQ(p.count(), 2);
  // A negative step gives back the extent it uncovers, 32 + 16 = 48, so going there and back
  // restores address and count.
  RECORD_POINTER back = p.plus(-1);
  EXPECT_EQ(back.c_pointer(), records->c_pointer());
  EXPECT_EQ(back.count(), 3);
  records->i_th(2).set_word(1, 7);
  // Record 2 of the array is record 1 of a pointer that starts one record later.
  EXPECT_EQ(p.i_th(1).word(1), 7u);
  EXPECT_EQ(back.i_th(2).word(1), 7u);
}

TEST_F(ClassArray, RefusesThePointerCreations) {
  // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
  // and without a common one the braced list could not be looped over.
  for (auto refused : {+[](RECORDS& a) { a.make_from_pointer_and_count(nullptr, 2); },
                       +[](RECORDS& a) { a.make_from_other(a); }}) {
    try {
      refused(*records);
      // Ends the test at once, so a call that wrongly succeeds is not followed by checks on a
      // changed array.
      FAIL() << "not refused";
    } catch (const runtime::EXCEPTION& e) {
      EXPECT_EQ(e.message(), "Not possible for arrays.");
    }
  }
  EXPECT_EQ(records->byte_count(), 48);
}

TEST_F(ClassArray, DuplicateOwnsACopyOfTheRecords) {
  records->i_th(1).set_word(0, 5);
  Ref<ANY> twin = runtime::duplicate(*records);
  auto& copy = dynamic_cast<RECORDS&>(*twin);
  EXPECT_TRUE(copy.is_allocated_memory());
  EXPECT_NE(copy.c_pointer(), records->c_pointer());
  // The record size has to come along with the bytes, or the duplicate could not locate its
  // records.
  EXPECT_EQ(copy.element_size(), 16);
  EXPECT_EQ(copy.byte_count(), 48);
  EXPECT_EQ(copy.i_th(1).word(0), 5u);
  EXPECT_TRUE(copy.is_equal(*records));
  // Goes through a view of the duplicate's record; the source still holds 5, so the blocks are
  // separate.
  copy.i_th(1).set_word(0, 6);
  EXPECT_EQ(records->i_th(1).word(0), 5u);
}

TEST(ClassArrayView, ViewsForeignRecordsAndFreesNothing) {
  std::array<uint64_t, 6> block{10, 11, 20, 21, 30, 31};
  {
    // Covers two of the three records, 32 of 48 bytes, so that the read of record 2 below is
    // outside the extent but still inside the native block.
    auto view = create<RECORDS>(&RECORDS::make_from_pointer_and_dimensions, block.data(), std::array{2});
    EXPECT_FALSE(view->is_allocated_memory());
    EXPECT_EQ(view->byte_count(), 32);
    EXPECT_EQ(view->i_th(1).word(1), 21u);
    // Indices are not limited by the extent.
    EXPECT_EQ(view->i_th(2).word(0), 30u);
    // Starts at the second record, so index -1 leads back to the first, whose first word is 10.
    auto unbounded = create<RECORDS>(&RECORDS::make_from_pointer, block.data() + 2);
    EXPECT_EQ(unbounded->byte_count(), EXTENT_MARKER);
    EXPECT_EQ(unbounded->total_count(), EXTENT_MARKER);
    EXPECT_EQ(unbounded->element_size(), 16);
    EXPECT_EQ(unbounded->i_th(-1).word(0), 10u);
    // Without a known extent there is nothing to subtract from, so the marker stays after the
    // step.
    EXPECT_EQ(unbounded->plus(1).byte_count(), EXTENT_MARKER);
  }
  EXPECT_EQ(block[5], 31u);
}

TEST(ClassPointer, EveryCreationSettlesTheElementSize) {
  std::array<uint64_t, 6> block{};
  // The count is in records and is stored as bytes: 3 * 16 = 48.
  auto counted = created<RECORD_POINTER>(&RECORD_POINTER::make_from_pointer_and_count, block.data(), 3);
  EXPECT_EQ(counted.byte_count(), 48);
  EXPECT_EQ(counted.count(), 3);
  auto null = created<RECORD_POINTER>(&RECORD_POINTER::make_null);
  EXPECT_TRUE(null.is_null());
  EXPECT_EQ(null.byte_count(), EXTENT_MARKER);
  // Even a null pointer knows its record size, so the size does not depend on having a record to
  // look at.
  EXPECT_EQ(null.element_size(), 16);
  auto records = create<RECORDS>(&RECORDS::make, std::array{3});
  auto cast = created<RECORD_POINTER>(&RECORD_POINTER::make_from_other, *records);
  EXPECT_EQ(cast.byte_count(), 48);
  EXPECT_EQ(cast.c_pointer(), records->c_pointer());
  auto pointer = create<RECORD_POINTER>(&RECORD_POINTER::make_from_pointer, block.data());
  Ref<ANY> twin = runtime::duplicate(*pointer);
  auto& copy = dynamic_cast<RECORD_POINTER&>(*twin);
  EXPECT_EQ(copy.element_size(), 16);
  // Duplicating a pointer copies the address, not the records: both still point to the native
  // block, where an array would have made a block of its own.
  EXPECT_EQ(copy.c_pointer(), block.data());
  EXPECT_TRUE(copy.is_equal(*pointer));
}

TEST(ClassPointer, TypesOfTheRecordContainers) {
  auto& registry = runtime::TYPE_REGISTRY::instance();
  const TYPE_ID array = runtime::type_id_of<RECORDS>();
  EXPECT_EQ(registry.name(array), "KV_CLASS_ARRAY [TEST_RECORD]");
  EXPECT_TRUE(registry.conforms(array, runtime::type_id_of<RECORD_POINTER>()));
  EXPECT_TRUE(registry.conforms(array, runtime::type_id_of<KV_ARRAY<TEST_RECORD>>()));
  EXPECT_TRUE(registry.conforms(runtime::type_id_of<RECORD_POINTER>(), runtime::type_id_of<KV_POINTER<TEST_RECORD>>()));
  // The array conforms to the pointer classes, but a record pointer is no array.
  EXPECT_FALSE(registry.conforms(runtime::type_id_of<RECORD_POINTER>(), runtime::type_id_of<KV_ARRAY<TEST_RECORD>>()));
}

// The size table: only the first container of an element type makes a raw record to learn its
// size (none when an earlier run in this process did); no record container looks a name up.
TEST(ClassPointer, OneRawRecordPerElementType) {
  using SIZED = KV_CLASS_ARRAY<SIZE_LOOKUP_RECORD>;
  const uint64_t lookups = runtime::TYPE_REGISTRY::instance().name_lookups();
  // `made` counts over the whole process, so just the difference from here on says anything about
  // this test.
  const int before = SIZE_LOOKUP_RECORD::made;
  auto first = create<SIZED>(&SIZED::make, std::array{2});
  const int after_first = SIZE_LOOKUP_RECORD::made;
  EXPECT_LE(after_first - before, 1);
  EXPECT_EQ(first->element_size(), 24);
  for (int k = 0; k < 10; ++k) {
    auto array = create<SIZED>(&SIZED::make, std::array{2});
    EXPECT_EQ(array->element_size(), 24);
    // The pointer is of another container class but has the same element type, so it must find the
    // size without making a raw record.
    auto pointer = array->plus(1);
    EXPECT_EQ(pointer.element_size(), 24);
  }
  EXPECT_EQ(SIZE_LOOKUP_RECORD::made, after_first);
  EXPECT_EQ(runtime::TYPE_REGISTRY::instance().name_lookups(), lookups);
}

// An heir of the record array, as the integer variable is one, keeps the array's creations.
class TEST_REF final : public KV_CLASS_ARRAY<TEST_RECORD> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<TEST_REF>("TEST_REF", {runtime::type_id_of<KV_CLASS_ARRAY<TEST_RECORD>>()});
  }
  RUNTIME_TYPE(TEST_REF)
};

TEST(ClassArrayHeir, AllocatesThroughTheVirtualMake) {
  // Adopts a newly constructed object on which no creation procedure has run; the call of `make`
  // below does the allocation.
  auto ref = runtime::adopt_ref(new TEST_REF);
  KV_ARRAY<TEST_RECORD>& as_array = *ref;
  // Called through the general array class, `make` still has to reach the record version, which
  // knows the size: 1 record * 16 bytes = 16.
  as_array.make(std::array{1});
  EXPECT_EQ(ref->byte_count(), 16);
  ref->item().set_word(1, 3);
  EXPECT_EQ(ref->i_th(0).word(1), 3u);
  EXPECT_EQ(ref->type_name(), "TEST_REF");
}

// Records whose layout gives no size: one without members, and one with a member whose size
// comes from the base version (the layout's size, 0).
class NO_SIZE_RECORD final : public container_test::FIXED_SIZE_RECORD<NO_SIZE_RECORD, 0> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<NO_SIZE_RECORD>("NO_SIZE_RECORD", {runtime::type_id_of<KV_CLASS>()});
  }
  RUNTIME_TYPE(NO_SIZE_RECORD)
};

class NO_SIZE_MEMBERS final : public KV_CLASS {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<NO_SIZE_MEMBERS>("NO_SIZE_MEMBERS", {runtime::type_id_of<KV_CLASS>()});
  }
  RUNTIME_TYPE(NO_SIZE_MEMBERS)
  RUNTIME_FIELDS(NO_SIZE_MEMBERS, &NO_SIZE_MEMBERS::number_)

  [[nodiscard]] Ref<KV_STRUCTURE> structure() const override {
    return create<KV_STRUCTURE>(&KV_STRUCTURE::make_struct,
                                KV_STRUCTURE::FIELDS{create<KV_STRUCTURE_FIELD>(
                                    &KV_STRUCTURE_FIELD::make, "number", static_cast<int32_t>(MEMBER_KIND::INTEGER_32),
                                    0, 1, runtime::NO_TYPE, std::vector<int32_t>{}, false, 4)});
  }

  int32_t number_ = 7;
};

// What divides by the record size, or steps by it, refuses records of no size; so do the member
// copies, which have no room in such a record.
TEST(ClassPointer, RecordsOfNoSizeAreRefused) {
  using RECORDS_OF_NO_SIZE = KV_CLASS_ARRAY<NO_SIZE_RECORD>;
  using POINTER_TO_NO_SIZE = KV_CLASS_POINTER<NO_SIZE_RECORD>;
  using TABLE_OF_NO_SIZE = KV_ARRAY_ARRAY<NO_SIZE_RECORD>;
  // Native memory for the pointers below; with records of size 0 no element address ever moves off
  // its start.
  std::array<uint64_t, 2> native{};
  auto records = create<RECORDS_OF_NO_SIZE>(&RECORDS_OF_NO_SIZE::make, std::array{3});
  auto pointer = create<POINTER_TO_NO_SIZE>(&POINTER_TO_NO_SIZE::make_from_pointer_and_count, native.data(), 2);
  auto unbounded = create<POINTER_TO_NO_SIZE>(&POINTER_TO_NO_SIZE::make_from_pointer, native.data());
  auto table = create<TABLE_OF_NO_SIZE>(&TABLE_OF_NO_SIZE::make, std::array{2, 3});
  // The same array seen through the general pointer class: `count` must refuse there as well and
  // name the dynamic type.
  const KV_POINTER_ANY& any_records = *records;
  const std::string records_name = "KV_CLASS_ARRAY [NO_SIZE_RECORD]";
  const std::string pointer_name = "KV_CLASS_POINTER [NO_SIZE_RECORD]";
  const std::string table_name = "KV_ARRAY_ARRAY [NO_SIZE_RECORD]";
  // The end of the message is the same for both directions of the member copy; only the operation
  // in front of it differs.
  const std::string member_refusal = ": member number (4 bytes at offset 0) lies outside the record's 0 bytes";
  // The unbounded pointer is refused too, although its marker extent would need no division: a
  // step by 0 bytes would never move.
  const struct {
    std::function<void()> action;
    std::string message;
  } cases[] = {
      {[&] { (void)records->count(); }, records_name + ".count: elements of size 0"},
      {[&] { (void)any_records.count(); }, records_name + ".count: elements of size 0"},
      {[&] { (void)records->plus(1); }, records_name + ".plus: elements of size 0"},
      {[&] { (void)records->minus_pointer(*pointer); }, records_name + ".minus_pointer: elements of size 0"},
      {[&] { (void)pointer->count(); }, pointer_name + ".count: elements of size 0"},
      {[&] { (void)pointer->plus(1); }, pointer_name + ".plus: elements of size 0"},
      {[&] { (void)unbounded->plus(-1); }, pointer_name + ".plus: elements of size 0"},
      {[&] { (void)table->i_th(0); }, table_name + ".i_th: elements of size 0"},
      {[&] { (void)table->count(); }, table_name + ".count: elements of size 0"},
      {[] { (void)NO_SIZE_MEMBERS().c_pointer(); }, "NO_SIZE_MEMBERS.copy_field_to_c" + member_refusal},
      {[&] { (void)created<NO_SIZE_MEMBERS>(&NO_SIZE_MEMBERS::make_from_pointer, static_cast<void*>(native.data())); },
       "NO_SIZE_MEMBERS.copy_field_from_c" + member_refusal},
  };
  for (const auto& c : cases) EXPECT_EQ(raised(c.action).message(), c.message);
  // What needs no division still works.
  EXPECT_EQ(records->element_size(), 0);
  // The offset is 2 * 0 = 0, so every index gives the start of the block.
  EXPECT_EQ(records->i_th(2).internal_c_pointer(), records->c_pointer());
  // Duplicating needs no division by the element size, so the table can be copied and keeps its
  // dimensions.
  Ref<ANY> twin = runtime::duplicate(*table);
  EXPECT_EQ(dynamic_cast<TABLE_OF_NO_SIZE&>(*twin).subarray_dimensions(), std::vector<int32_t>{3});
}

}  // namespace
