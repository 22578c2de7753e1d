// Records: the lazily allocated block, views on existing memory, the member kinds in both
// directions, array and record members as views, failures, and bit fields.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "memory/kv_array_array.h"
#include "memory/kv_class.h"
#include "memory/kv_structure.h"
#include "memory/kv_typed_pointer.h"
#include "memory/kv_va_list.h"
#include "memory/real_96.h"
#include "runtime/creation.h"
#include "runtime/fields.h"
#include "support/raised.h"

using namespace memory;
using runtime::create;
using runtime::created;
using runtime::EXCEPTION;
using runtime::EXCEPTION_CODE;
using runtime::FIELD_VALUE;

namespace {

// Exercises records that keep their members both as attributes and as bytes in a native block.
// Each test record gives its layout through structure(), whose members, mostly built by this
// helper, pair a byte offset with the one-based place of an attribute in RUNTIME_FIELDS. The first
// c_pointer() allocates an owned block of structure_size() bytes and copies the attributes in;
// later calls return the same block and copy nothing. copy_fields_from_c() works in the other
// direction and needs a block, while make_from_pointer() turns a record into a view and must come
// before the record owns a block.
Ref<KV_STRUCTURE_FIELD> member(std::string name, MEMBER_KIND kind, size_t offset, int32_t index,
                               TYPE_ID type = runtime::NO_TYPE, std::vector<int32_t> dimensions = {}, bool bit_field = false) {
  return create<KV_STRUCTURE_FIELD>(&KV_STRUCTURE_FIELD::make, std::move(name), static_cast<int32_t>(kind),
                                    static_cast<int32_t>(offset), index, type, std::move(dimensions), bit_field, 0);
}

// The order of the list matters: filling a block starts with its last member, so an error in an
// early member leaves the later ones already copied.
Ref<KV_STRUCTURE> layout(KV_STRUCTURE::FIELDS members) {
  return create<KV_STRUCTURE>(&KV_STRUCTURE::make_struct, std::move(members));
}

// Copies the address out bytewise, so the source needs no alignment and is not read through a
// pointer of the wrong type.
void* load_address(const void* source) {
  void* address;
  std::memcpy(&address, source, sizeof address);
  return address;
}

void store_address(void* destination, const void* address) { std::memcpy(destination, &address, sizeof address); }

// Two field values of the same type and value (references: the same object).
bool same_value(const FIELD_VALUE& a, const FIELD_VALUE& b) {
  // std::get throws for an alternative the variant does not hold, so the types must agree before
  // `b` is read as the type of `a`.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, RefPtr<ANY>>) {
          return x.ptr() == y.ptr();
        } else {
          return x == y;
        }
      },
      a);
}

// The native bytes of a basic field value, written at `address` or compared with it.
void write_value(void* address, const FIELD_VALUE& value) {
  // A reference has no native bytes of its own here and is skipped without an error; the
  // destination then keeps its old content.
  std::visit(
      [&](const auto& v) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, RefPtr<ANY>>) std::memcpy(address, &v, sizeof v);
      },
      value);
}
// Compares object bytes and not values, so the width counts as well: an int16_t checks two bytes,
// an int64_t eight. A reference gives false, as it cannot match native bytes here.
bool holds_value(const void* address, const FIELD_VALUE& value) {
  return std::visit(
      [&](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, RefPtr<ANY>>) {
          return false;
        } else {
          return std::memcmp(address, &v, sizeof v) == 0;
        }
      },
      value);
}

// ---------------------------------------------------------------------------------------------
// A record of 12 bytes whose members are reached in native memory directly, as the integer
// layer's records are: a layout without members, a constant size, creation by address alone.
class FIXED_12 final : public KV_CLASS {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<FIXED_12>("FIXED_12", {runtime::type_id_of<KV_CLASS>()});
  }
  RUNTIME_TYPE(FIXED_12)

  void make_from_pointer(void* p) override { become_view(p); }
  [[nodiscard]] int32_t structure_size() const override { return 12; }
  // With an empty layout the first c_pointer() has nothing to copy, so the new block keeps its
  // zeros.
  [[nodiscard]] Ref<KV_STRUCTURE> structure() const override { return layout({}); }
};

TEST(KvClassMemberless, FirstAddressIsAZeroFilledOwnedBlockKeptForLater) {
  FIXED_12 record;
  // Both questions can be asked without causing the allocation; c_pointer() below is what triggers
  // it.
  EXPECT_FALSE(record.is_allocated_memory());
  EXPECT_EQ(record.internal_c_pointer(), nullptr);

  void* block = record.c_pointer();
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(record.is_allocated_memory());
  EXPECT_EQ(record.internal_c_pointer(), block);
  const unsigned char zeros[12] = {};
  EXPECT_EQ(std::memcmp(block, zeros, 12), 0);

  // The pattern differs from the initial zeros, so a second fill or a new block in the calls below
  // would be noticed.
  std::memset(block, 0x5A, 12);
  EXPECT_EQ(record.c_pointer(), block);
  EXPECT_EQ(record.c_pointer(), block);
  EXPECT_EQ(static_cast<unsigned char*>(block)[11], 0x5A);  // nothing is copied again
}  // the release step frees the block once (the sanitizer build checks it)

TEST(KvClassMemberless, SizeAnswersOnARawObject) {
  // No creation procedure is named here, so structure_size() has to answer from the class alone
  // and must not rely on a block or on attributes that a creation would set.
  Ref<KV_CLASS> raw = runtime::new_raw_object<KV_CLASS>(runtime::type_id_of<FIXED_12>());
  EXPECT_EQ(raw->structure_size(), 12);
  EXPECT_EQ(raw->internal_c_pointer(), nullptr);
}

TEST(KvClassMemberless, ViewOnExistingMemoryOwnsNothing) {
  alignas(8) unsigned char native[12] = {1, 2, 3};
  auto view = created<FIXED_12>(&FIXED_12::make_from_pointer, static_cast<void*>(native));
  EXPECT_EQ(view.c_pointer(), native);
  EXPECT_FALSE(view.is_allocated_memory());
  EXPECT_EQ(native[0], 1);  // nothing was written
}  // freeing the stack buffer here would be reported by the sanitizer

TEST(KvClassMemberless, MoveTransfersTheBlockAndItsOwnership) {
  FIXED_12 owner;
  void* block = owner.c_pointer();
  FIXED_12 moved(std::move(owner));
  EXPECT_EQ(moved.internal_c_pointer(), block);
  EXPECT_TRUE(moved.is_allocated_memory());
  // Reading the moved-from record is intended: the move has to clear its address and its ownership
  // mark, otherwise both destructors would free one block.
  EXPECT_EQ(owner.internal_c_pointer(), nullptr);
  EXPECT_FALSE(owner.is_allocated_memory());
}  // two destructors, one free

// ---------------------------------------------------------------------------------------------
// Records that mirror their members in attributes. NATIVE_* are the C layouts they stand for.
struct NATIVE_INNER {
  // The two members take six bytes, but alignment to four rounds the size up to eight. Copies of a
  // nested record therefore include two bytes of padding.
  int32_t a;
  uint16_t b;
};

// The mix of widths forces padding between members, so a layout that merely added up sizes would
// fail. With usual 64-bit alignment n8 lies at 16, n16 at 18 and n32 at 20, and r96 ends at 60
// while list starts at 64. The tests take the positions from offsetof and do not assume these
// numbers.
struct NATIVE_MIRROR {
  bool flag;
  int8_t i8;
  int16_t i16;
  int32_t i32;
  int64_t i64;
  uint8_t n8;
  uint16_t n16;
  uint32_t n32;
  uint64_t n64;
  float r32;
  double r64;
  // A byte array stands in for the 12-byte real because a native long double may have another size
  // and alignment.
  unsigned char r96[12];
  void* list;
  int32_t* pointer;
  int16_t array[3];
  NATIVE_INNER inner;
};

// It keeps the inherited make_from_pointer(), which also reads the members. A view made on a
// nested member therefore arrives with a_ and b_ already filled.
class INNER final : public KV_CLASS {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<INNER>("INNER", {runtime::type_id_of<KV_CLASS>()});
  }
  RUNTIME_TYPE(INNER)
  RUNTIME_FIELDS(INNER, &INNER::a_, &INNER::b_)

  [[nodiscard]] int32_t structure_size() const override { return sizeof(NATIVE_INNER); }
  [[nodiscard]] Ref<KV_STRUCTURE> structure() const override {
    return layout({member("a", MEMBER_KIND::INTEGER_32, offsetof(NATIVE_INNER, a), 1),
                   member("b", MEMBER_KIND::NATURAL_16, offsetof(NATIVE_INNER, b), 2)});
  }

  int32_t a_ = 0;
  uint16_t b_ = 0;
};

// One member of each kind but 13. The attribute index differs from the kind from kind 14 on.
class MIRROR final : public KV_CLASS {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<MIRROR>("MIRROR", {runtime::type_id_of<KV_CLASS>()});
  }
  RUNTIME_TYPE(MIRROR)
  RUNTIME_FIELDS(MIRROR, &MIRROR::flag_, &MIRROR::i8_, &MIRROR::i16_, &MIRROR::i32_, &MIRROR::i64_, &MIRROR::n8_,
                 &MIRROR::n16_, &MIRROR::n32_, &MIRROR::n64_, &MIRROR::r32_, &MIRROR::r64_, &MIRROR::r96_,
                 &MIRROR::list_, &MIRROR::pointer_, &MIRROR::array_, &MIRROR::inner_)

  [[nodiscard]] int32_t structure_size() const override { return sizeof(NATIVE_MIRROR); }
  [[nodiscard]] Ref<KV_STRUCTURE> structure() const override {
    using K = MEMBER_KIND;
    using N = NATIVE_MIRROR;
    // The fourth argument is the place in RUNTIME_FIELDS, counted from one. If an attribute is
    // moved in that list, its number here must move too, or the member is copied to and from
    // another attribute. Pointer, array and record also name a class, because reading them from
    // native memory may have to create an object; the array adds its dimensions, here one of three
    // elements.
    return layout({
        member("flag", K::BOOLEAN, offsetof(N, flag), 1),
        member("i8", K::INTEGER_8, offsetof(N, i8), 2),
        member("i16", K::INTEGER_16, offsetof(N, i16), 3),
        member("i32", K::INTEGER_32, offsetof(N, i32), 4),
        member("i64", K::INTEGER_64, offsetof(N, i64), 5),
        member("n8", K::NATURAL_8, offsetof(N, n8), 6),
        member("n16", K::NATURAL_16, offsetof(N, n16), 7),
        member("n32", K::NATURAL_32, offsetof(N, n32), 8),
        member("n64", K::NATURAL_64, offsetof(N, n64), 9),
        member("r32", K::REAL_32, offsetof(N, r32), 10),
        member("r64", K::REAL_64, offsetof(N, r64), 11),
        member("r96", K::REAL_96, offsetof(N, r96), 12),
        member("list", K::VA_LIST, offsetof(N, list), 13),
        member("pointer", K::POINTER, offsetof(N, pointer), 14, runtime::type_id_of<KV_INTEGER_32_POINTER>()),
        member("array", K::ARRAY, offsetof(N, array), 15, runtime::type_id_of<KV_INTEGER_16_ARRAY>(), {3}),
        member("inner", K::RECORD, offsetof(N, inner), 16, runtime::type_id_of<INNER>()),
    });
  }
  // structure() builds a new layout on every call. The returned counted reference keeps the field
  // alive after that temporary layout is gone.
  [[nodiscard]] Ref<KV_STRUCTURE_FIELD> member_named(const std::string& name) const {
    return structure()->field_table().at(name);
  }

  bool flag_ = false;
  int8_t i8_ = 0;
  int16_t i16_ = 0;
  int32_t i32_ = 0;
  int64_t i64_ = 0;
  uint8_t n8_ = 0;
  uint16_t n16_ = 0;
  uint32_t n32_ = 0;
  uint64_t n64_ = 0;
  float r32_ = 0;
  double r64_ = 0;
  REAL_96 r96_;
  RefPtr<KV_VA_LIST> list_;
  RefPtr<KV_INTEGER_32_POINTER> pointer_;
  RefPtr<KV_INTEGER_16_ARRAY> array_;
  RefPtr<INNER> inner_;
};

// Kinds 1 to 11: the attribute, its member's offset, the value the record starts with, and the value
// that is then written into the block. The values probe width and signedness of each kind.
struct PLAIN_ROW {
  int32_t index;
  size_t offset;
  FIELD_VALUE before;
  FIELD_VALUE after;
};

const std::vector<PLAIN_ROW>& plain_rows() {
  using N = NATIVE_MIRROR;
  // Values are picked so that a wrong width or sign shows. The byte 0xFE is -2 as INTEGER_8 but
  // 254 as NATURAL_8, and -(1 << 40) loses everything if cut to 32 bits. The lowest INTEGER_32 is
  // written as -2147483647 - 1 because 2147483648 does not fit an int.
  static const std::vector<PLAIN_ROW> rows = {
      {1, offsetof(N, flag), true, false},
      {2, offsetof(N, i8), int8_t{-2}, int8_t{-128}},
      {3, offsetof(N, i16), int16_t{-300}, int16_t{32767}},
      {4, offsetof(N, i32), int32_t{7}, int32_t{-2147483647 - 1}},
      {5, offsetof(N, i64), int64_t{-(int64_t{1} << 40)}, int64_t{0x7FFFFFFFFFFFFFFF}},
      {6, offsetof(N, n8), uint8_t{0xFE}, uint8_t{0x80}},
      {7, offsetof(N, n16), uint16_t{65000}, uint16_t{1}},
      {8, offsetof(N, n32), uint32_t{0xFFFFFFF0}, uint32_t{0x80000000}},
      {9, offsetof(N, n64), uint64_t{0xFEDCBA9876543210}, uint64_t{1}},
      {10, offsetof(N, r32), 1.5f, -0.25f},
      {11, offsetof(N, r64), -2.25, 1e300},
  };
  return rows;
}

// An 80-bit extended value fills bytes 0 to 9, which leaves 10 and 11 as padding. Marking them
// lets a test prove that all 12 bytes are copied and not just the number. They are set after
// set_from_native() so that it cannot overwrite them.
REAL_96 real_96(long double value, unsigned char byte_10 = 0, unsigned char byte_11 = 0) {
  REAL_96 r;
  r.set_from_native(value);
  static_cast<unsigned char*>(r.item_address())[10] = byte_10;
  static_cast<unsigned char*>(r.item_address())[11] = byte_11;
  return r;
}

// A MIRROR whose attributes hold the `before` values and objects of every kind, before and after
// its first `c_pointer`.
class KvClassMembers : public ::testing::Test {
 protected:
  // Every attribute has to be set before the c_pointer() call at the end, since that call takes
  // the snapshot. The former_* references keep the original objects alive, so tests can tell
  // whether an attribute was replaced and whether its old object was left alone.
  void SetUp() override {
    record = runtime::adopt_ref(new MIRROR);
    for (const PLAIN_ROW& row : plain_rows()) record->set_field(row.index, row.before);
    record->r96_ = real_96(1.5L, 0x12, 0x34);
    // This address is stored and compared but not dereferenced, so it need not point to real
    // memory.
    list_value = reinterpret_cast<void*>(0x1000);
    // The list is given the address of the variable that holds the list pointer, one level of
    // indirection more than KV_INTEGER_32_POINTER gets. What goes into the block is the content,
    // 0x1000, and not the address of list_value.
    former_list = create<KV_VA_LIST>(&KV_VA_LIST::make_from_pointer, static_cast<void*>(&list_value));
    record->list_ = former_list;
    former_pointer = create<KV_INTEGER_32_POINTER>(&KV_INTEGER_32_POINTER::make_from_pointer, static_cast<void*>(targets));
    record->pointer_ = former_pointer;
    former_array = create<KV_INTEGER_16_ARRAY>(&KV_INTEGER_16_ARRAY::make, std::array{3});
    // The value comes first and the zero-based index second, so the elements become 1, -2, 3.
    former_array->set_i_th(1, 0);
    former_array->set_i_th(-2, 1);
    former_array->set_i_th(3, 2);
    record->array_ = former_array;
    former_inner = runtime::adopt_ref(new INNER);
    former_inner->a_ = 77;
    former_inner->b_ = 5;
    record->inner_ = former_inner;
    block = static_cast<char*>(record->c_pointer());
  }

  static char* at(char* base, size_t offset) { return base + offset; }

  RefPtr<MIRROR> record;
  // Borrowed from `record`, which owns the block; it is valid as long as the record lives.
  char* block = nullptr;
  void* list_value = nullptr;
  // The pointer attribute and the block refer to these elements, so they live in the fixture and
  // outlast the record's use of them.
  int32_t targets[2] = {10, 20};
  RefPtr<KV_VA_LIST> former_list;
  RefPtr<KV_INTEGER_32_POINTER> former_pointer;
  RefPtr<KV_INTEGER_16_ARRAY> former_array;
  RefPtr<INNER> former_inner;
};

TEST_F(KvClassMembers, AttributesGoIntoANewOwnedBlock) {
  using N = NATIVE_MIRROR;
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(record->is_allocated_memory());
  // The values must sit at the offsets given by offsetof, which checks position, width and byte
  // order together.
  for (const PLAIN_ROW& row : plain_rows()) EXPECT_TRUE(holds_value(block + row.offset, row.before)) << "field " << row.index;
  EXPECT_EQ(static_cast<unsigned char>(block[offsetof(N, flag)]), 1);
  // Includes the marked bytes 10 and 11, so a copy of the ten value bytes alone would fail.
  EXPECT_EQ(std::memcmp(block + offsetof(N, r96), real_96(1.5L, 0x12, 0x34).item_address(), 12), 0);
  EXPECT_EQ(load_address(block + offsetof(N, list)), reinterpret_cast<void*>(0x1000));
  EXPECT_EQ(load_address(block + offsetof(N, pointer)), targets);
  // The C compiler reads the same values.
  N native;
  // Copying the block into a real struct lets the compiler's own member access check the layout,
  // independently of the offsets used above.
  std::memcpy(&native, block, sizeof native);
  EXPECT_EQ(native.i16, -300);
  EXPECT_EQ(native.n64, 0xFEDCBA9876543210u);
  EXPECT_EQ(native.r64, -2.25);
  EXPECT_EQ(native.inner.a, 77);
  EXPECT_EQ(native.inner.b, 5);
  EXPECT_EQ(native.array[1], -2);
}

TEST_F(KvClassMembers, ArrayMemberBecomesAViewHoldingTheFormerBytes) {
  // Filling the block copies the array's elements into the member and then puts a view of the
  // member in the attribute. A reference to the old array taken earlier no longer reaches the
  // record.
  ASSERT_NE(record->array_.ptr(), former_array.ptr());
  const KV_INTEGER_16_ARRAY& view = *record->array_;
  EXPECT_EQ(view.c_pointer(), block + offsetof(NATIVE_MIRROR, array));
  EXPECT_FALSE(view.is_allocated_memory());
  // The view's extent comes from the layout's dimensions {3}, as an address alone tells no length.
  EXPECT_EQ(view.total_count(), 3);
  EXPECT_EQ(view.i_th(0), 1);
  EXPECT_EQ(view.i_th(1), -2);
  EXPECT_EQ(view.i_th(2), 3);
  // The former array keeps its own block; the view writes into the record.
  EXPECT_TRUE(former_array->is_allocated_memory());
  // This stores 9 at index 2, straight into the record's block. The former array still has 3
  // there, which shows that the elements were copied and are not shared.
  record->array_->set_i_th(9, 2);
  EXPECT_EQ(reinterpret_cast<NATIVE_MIRROR*>(block)->array[2], 9);
  EXPECT_EQ(former_array->i_th(2), 3);
}

// The values pass through two blocks. Asking former_inner for its address writes 77 and 5 into a
// block of its own, these bytes are copied into the member, and the new view reads them back into
// its a_ and b_.
TEST_F(KvClassMembers, RecordMemberBecomesAViewHoldingTheNestedBytes) {
  ASSERT_NE(record->inner_.ptr(), former_inner.ptr());
  EXPECT_TRUE(former_inner->is_allocated_memory());  // it got a block of its own first
  const INNER& view = *record->inner_;
  EXPECT_EQ(view.c_pointer(), block + offsetof(NATIVE_MIRROR, inner));
  EXPECT_FALSE(view.is_allocated_memory());
  EXPECT_EQ(view.a_, 77);
  EXPECT_EQ(view.b_, 5);
}

TEST_F(KvClassMembers, NestedRecordAlreadyAViewOfItsMemberIsKept) {
  // SetUp has already replaced the attribute by a view of the member, so source and destination
  // are the same memory here. The object must stay, or references held by callers would be cut off
  // at each copy.
  const RefPtr<INNER> view = record->inner_;
  record->copy_field_to_c(*record->member_named("inner"));
  EXPECT_EQ(record->inner_.ptr(), view.ptr());

  // A view elsewhere is copied in and replaced by a view of the member.
  NATIVE_INNER elsewhere{-4, 8};
  // This view has another address than the member, so -4 and 8 are copied in and the attribute
  // gets a new view. The source struct is only read.
  record->inner_ = create<INNER>(&INNER::make_from_pointer, static_cast<void*>(&elsewhere));
  record->copy_field_to_c(*record->member_named("inner"));
  EXPECT_EQ(record->inner_->c_pointer(), block + offsetof(NATIVE_MIRROR, inner));
  EXPECT_EQ(reinterpret_cast<NATIVE_MIRROR*>(block)->inner.a, -4);
  EXPECT_EQ(elsewhere.a, -4);
}

// The block is a snapshot taken at the first c_pointer(). Code that changes an attribute
// afterwards has to call copy_field_to_c() for that member if native code is to see the change.
TEST_F(KvClassMembers, LaterAttributeChangesDoNotReachTheBlock) {
  record->set_field(4, int32_t{99});
  // The assignment gives the attribute another buffer; the block holds its own 12 bytes and still
  // shows 1.5.
  record->r96_ = real_96(7.0L);
  EXPECT_EQ(record->c_pointer(), block);
  EXPECT_EQ(reinterpret_cast<NATIVE_MIRROR*>(block)->i32, 7);
  EXPECT_EQ(std::memcmp(block + offsetof(NATIVE_MIRROR, r96), real_96(1.5L, 0x12, 0x34).item_address(), 12), 0);
}

TEST_F(KvClassMembers, BlockChangesComeBackThroughCopyFieldsFromC) {
  using N = NATIVE_MIRROR;
  // All `after` values differ from the `before` values set by SetUp, so an attribute that is not
  // refreshed cannot pass by chance.
  for (const PLAIN_ROW& row : plain_rows()) write_value(block + row.offset, row.after);
  const REAL_96 shared = record->r96_;  // shares the attribute's 12 bytes
  const REAL_96 new_r96 = real_96(-2.25L, 0xAB, 0xCD);
  std::memcpy(block + offsetof(N, r96), new_r96.item_address(), 12);
  store_address(block + offsetof(N, list), reinterpret_cast<void*>(0x2000));
  store_address(block + offsetof(N, pointer), &targets[1]);
  const NATIVE_INNER new_inner{88, 6};
  std::memcpy(block + offsetof(N, inner), &new_inner, sizeof new_inner);
  // Holding the present views keeps their addresses from being reused, which makes the identity
  // checks below reliable.
  const RefPtr<KV_INTEGER_16_ARRAY> array_view = record->array_;
  const RefPtr<INNER> inner_view = record->inner_;

  record->copy_fields_from_c();

  for (const PLAIN_ROW& row : plain_rows())
    EXPECT_TRUE(same_value(record->field(row.index), row.after)) << "field " << row.index;
  // REAL_96: in place, in the buffer that every copy of the value shares.
  EXPECT_EQ(record->r96_.item_address(), shared.item_address());
  // The marks 0xAB and 0xCD have to arrive as well. A holder of an earlier copy sees the new
  // number, so whoever needs the old one must save its bytes before reading from the block.
  EXPECT_EQ(std::memcmp(shared.item_address(), new_r96.item_address(), 12), 0);
  EXPECT_EQ(shared.out(), "-2.250000");
  // A new list on the member's address, a new pointer on the stored address.
  ASSERT_NE(record->list_.ptr(), former_list.ptr());
  EXPECT_EQ(record->list_->c_pointer(), reinterpret_cast<void*>(0x2000));
  // The new list points at the member inside the block and not at a private variable, so its
  // c_pointer() is the address that the member stores, 0x2000.
  EXPECT_EQ(record->list_->indirect_c_pointer(), block + offsetof(N, list));
  ASSERT_NE(record->pointer_.ptr(), former_pointer.ptr());
  EXPECT_EQ(record->pointer_->c_pointer(), &targets[1]);
  // A stored address says nothing about how much memory follows it, so the new pointer reports the
  // marker in place of a size.
  EXPECT_EQ(record->pointer_->byte_count(), EXTENT_MARKER);
  EXPECT_EQ(record->pointer_->item(), 20);
  // Array and record attributes are the same views; the nested record read its own members.
  EXPECT_EQ(record->array_.ptr(), array_view.ptr());
  // Object identity and content are separate here: the view stays the same object, while its a_
  // and b_ are read anew from the block, giving 88 and 6.
  EXPECT_EQ(record->inner_.ptr(), inner_view.ptr());
  EXPECT_EQ(record->inner_->a_, 88);
  EXPECT_EQ(record->inner_->b_, 6);

  // Written as a char, because a bool object must not hold the byte 2.
  block[offsetof(N, flag)] = 2;  // any byte but 0 reads as true
  record->copy_fields_from_c();
  EXPECT_TRUE(record->flag_);
}

TEST(KvClassView, MakeFromPointerReadsMembersAndViewsArraysAndRecords) {
  using N = NATIVE_MIRROR;
  int32_t target = 31;
  // Clears the struct first, so members that are not set explicitly do not hold indeterminate
  // bytes.
  N native{};
  for (const PLAIN_ROW& row : plain_rows()) write_value(reinterpret_cast<char*>(&native) + row.offset, row.after);
  const REAL_96 r96 = real_96(3.0L, 1, 2);
  std::memcpy(native.r96, r96.item_address(), 12);
  native.list = reinterpret_cast<void*>(0x3000);
  native.pointer = &target;
  native.array[0] = 4;
  native.array[1] = 5;
  native.array[2] = 6;
  native.inner = {9, 10};

  MIRROR view;
  // The array and inner attributes are still void at this point. make_from_pointer() creates both
  // views from the class and dimensions in the layout, unlike copy_field_from_c(), which expects a
  // record attribute to be there already.
  view.make_from_pointer(&native);

  EXPECT_EQ(view.c_pointer(), &native);
  EXPECT_FALSE(view.is_allocated_memory());
  for (const PLAIN_ROW& row : plain_rows())
    EXPECT_TRUE(same_value(view.field(row.index), row.after)) << "field " << row.index;
  EXPECT_EQ(std::memcmp(view.r96_.item_address(), r96.item_address(), 12), 0);
  EXPECT_EQ(view.list_->c_pointer(), reinterpret_cast<void*>(0x3000));
  EXPECT_EQ(view.pointer_->item(), 31);
  ASSERT_TRUE(view.array_);
  EXPECT_EQ(view.array_->c_pointer(), native.array);
  EXPECT_EQ(view.array_->total_count(), 3);
  EXPECT_FALSE(view.array_->is_allocated_memory());
  // The view has no storage of its own, so the write lands in the stack structure.
  view.array_->set_i_th(-1, 0);
  EXPECT_EQ(native.array[0], -1);
  ASSERT_TRUE(view.inner_);
  EXPECT_EQ(view.inner_->c_pointer(), &native.inner);
  EXPECT_EQ(view.inner_->a_, 9);
  EXPECT_EQ(view.inner_->b_, 10);
}  // nothing here is freed: the views are on the stack structure

// ---------------------------------------------------------------------------------------------
// A record whose layout each test gives; two attributes to point members at.
class PROBE final : public KV_CLASS {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<PROBE>("PROBE", {runtime::type_id_of<KV_CLASS>()});
  }
  RUNTIME_TYPE(PROBE)
  RUNTIME_FIELDS(PROBE, &PROBE::any_, &PROBE::number_)

  [[nodiscard]] int32_t structure_size() const override { return 16; }
  // Passes a copy of members_, so a test may change the list at any time; the change counts from
  // the next call on.
  [[nodiscard]] Ref<KV_STRUCTURE> structure() const override { return layout(members_); }

  // Has to be set before the first c_pointer() or make_from_pointer() that should use it. Left
  // empty, a record gets its block without copying any member.
  KV_STRUCTURE::FIELDS members_;
  RefPtr<ANY> any_;  // field 1
  int32_t number_ = 0;  // field 2
};

TEST(KvClassFailure, KindsWithoutACaseRaiseUnmatchedValueBothWays) {
  // One number below the kinds, the gap at 13, and the first number after the last kind, 17.
  for (int32_t kind : {0, 13, 18}) {
    PROBE record;
    (void)record.c_pointer();
    // make() takes the kind as a plain integer, so numbers can be passed directly. The block was
    // allocated just before because the copy methods raise a different error on a record without
    // one.
    const Ref<KV_STRUCTURE_FIELD> m = create<KV_STRUCTURE_FIELD>(&KV_STRUCTURE_FIELD::make, "m", kind, 0, 2,
                                                                  runtime::NO_TYPE, std::vector<int32_t>{}, false, 0);
    EXPECT_EQ(raised([&] { record.copy_field_to_c(*m); }).code(), EXCEPTION_CODE::UNMATCHED_VALUE) << kind;
    EXPECT_EQ(raised([&] { record.copy_field_from_c(*m); }).code(), EXCEPTION_CODE::UNMATCHED_VALUE) << kind;
  }
}

TEST(KvClassFailure, ExceptionLeavesTheRecordAsFarAsItGot) {
  PROBE record;
  record.number_ = 41;
  // The last member is treated first.
  record.members_ = {member("none", MEMBER_KIND::NONE, 4, 2), member("n", MEMBER_KIND::INTEGER_32, 0, 2)};
  // Trace: "n" is last and puts 41 at offset 0, then "none" raises. With the opposite order of
  // treatment nothing would have been stored.
  EXPECT_EQ(raised([&] { (void)record.c_pointer(); }).code(), EXCEPTION_CODE::UNMATCHED_VALUE);
  // The record owns the block in spite of the exception, so its destructor releases it. The next
  // c_pointer() returns it as it is and does not raise again, so a caller who ignores the first
  // error works with a partly filled block.
  ASSERT_TRUE(record.is_allocated_memory());
  void* block = record.internal_c_pointer();
  int32_t stored;
  std::memcpy(&stored, block, 4);
  EXPECT_EQ(stored, 41);
  EXPECT_EQ(record.c_pointer(), block);  // owned, and not filled again
}

TEST(KvClassFailure, Real96MemberWithoutAReal96RaisesTheValuesClassName) {
  PROBE record;
  (void)record.c_pointer();
  // Index 2 is the int32_t attribute and index 1 the reference, which covers a basic value and an
  // object of another class. The message is the class name of the value found there.
  const Ref<KV_STRUCTURE_FIELD> on_number = member("r", MEMBER_KIND::REAL_96, 0, 2);
  const Ref<KV_STRUCTURE_FIELD> on_any = member("r", MEMBER_KIND::REAL_96, 0, 1);
  record.any_ = create<KV_INTEGER_32_ARRAY>(&KV_INTEGER_32_ARRAY::make, std::array{1});
  const struct {
    // Refers to a field kept alive by on_number or on_any, which both outlive the table.
    const KV_STRUCTURE_FIELD& member;
    const char* message;
  } cases[] = {{*on_number, "INTEGER_32"}, {*on_any, "KV_INTEGER_32_ARRAY"}};
  for (const auto& c : cases) {
    const EXCEPTION to_c = raised([&] { record.copy_field_to_c(c.member); });
    EXPECT_EQ(to_c.code(), EXCEPTION_CODE::DEVELOPER);
    EXPECT_EQ(to_c.message(), c.message);
    EXPECT_EQ(raised([&] { record.copy_field_from_c(c.member); }).message(), c.message);
  }
  // A void attribute has no class that a message could name, so it gives another exception code.
  record.any_ = nullptr;
  EXPECT_EQ(raised([&] { record.copy_field_to_c(*on_any); }).code(), EXCEPTION_CODE::VOID_TARGET);
}

TEST(KvClassFailure, ObjectKindsWithAVoidOrWrongAttributeRaiseVoidTarget) {
  const TYPE_ID int_pointer = runtime::type_id_of<KV_INTEGER_32_POINTER>();
  const TYPE_ID int_array = runtime::type_id_of<KV_INTEGER_32_ARRAY>();
  const TYPE_ID inner = runtime::type_id_of<INNER>();
  // KV_STRUCTURE is a class known to the runtime, but it is no pointer, array or record. It serves
  // as a wrong attribute type and as a wrong member type.
  const TYPE_ID not_an_object = runtime::type_id_of<KV_STRUCTURE>();
  const RefPtr<ANY> wrong = create<KV_STRUCTURE>(&KV_STRUCTURE::make_struct, KV_STRUCTURE::FIELDS{});
  const struct {
    MEMBER_KIND kind;
    TYPE_ID type;
  } kinds[] = {{MEMBER_KIND::VA_LIST, runtime::NO_TYPE},
               {MEMBER_KIND::POINTER, int_pointer},
               {MEMBER_KIND::ARRAY, int_array},
               {MEMBER_KIND::RECORD, inner}};
  for (const auto& k : kinds) {
    for (const RefPtr<ANY>& attribute : {RefPtr<ANY>(), wrong}) {
      // Each combination needs a new record: a failed c_pointer() still leaves a block behind, and
      // a second call on the same record would return it without raising.
      PROBE record;
      record.any_ = attribute;
      record.members_ = {member("m", k.kind, 0, 1, k.type, {1})};
      EXPECT_EQ(raised([&] { (void)record.c_pointer(); }).code(), EXCEPTION_CODE::VOID_TARGET)
          << static_cast<int>(k.kind);
    }
  }
  // Out of native memory: a record member needs a record attribute; the raw objects must be of the
  // member's kind.
  alignas(8) unsigned char native[16] = {};
  PROBE record;
  // members_ is empty, so this takes the address alone and any_ stays void. That void attribute
  // makes the RECORD case fail, while the POINTER case fails because of its class.
  record.make_from_pointer(native);
  EXPECT_EQ(raised([&] { record.copy_field_from_c(*member("m", MEMBER_KIND::RECORD, 0, 1, inner)); }).code(),
            EXCEPTION_CODE::VOID_TARGET);
  EXPECT_EQ(raised([&] { record.copy_field_from_c(*member("m", MEMBER_KIND::POINTER, 0, 1, not_an_object)); }).code(),
            EXCEPTION_CODE::VOID_TARGET);
  for (const auto& m : {member("m", MEMBER_KIND::ARRAY, 0, 1, int_pointer, {1}),
                        member("m", MEMBER_KIND::RECORD, 0, 1, not_an_object)}) {
    PROBE view;
    // The layout has to be in place first, since make_from_pointer() reads the members at once and
    // raises while creating the member's object.
    view.members_ = {m};
    EXPECT_EQ(raised([&] { view.make_from_pointer(native); }).code(), EXCEPTION_CODE::VOID_TARGET);
  }
}

TEST(KvClassFailure, BaseMakeFromPointerWithoutMembersOnlyTakesTheAddress) {
  alignas(8) unsigned char native[16] = {7};
  PROBE view;
  view.make_from_pointer(native);
  EXPECT_EQ(view.c_pointer(), native);
  EXPECT_FALSE(view.is_allocated_memory());
  // The first byte of the memory is 7, but without a member that maps it to number_ the attribute
  // keeps its initial value.
  EXPECT_EQ(view.number_, 0);
}

// ---------------------------------------------------------------------------------------------
// Ownership of arrays and records: creations and copies that would leave a block marked as owned
// that is none, or read memory that is not there, are refused; an owner made a view of other
// memory releases its block first.
TEST(KvOwnership, BadCreationsAndCopiesAreRefused) {
  using MATRIX = KV_ARRAY_ARRAY<int32_t>;
  alignas(8) int32_t native[4] = {};
  auto array = runtime::adopt_ref(new KV_INTEGER_32_ARRAY);
  // Made from an address without dimensions, so the number of elements is unknown and a copy could
  // not tell how much to read.
  auto unbounded = create<KV_INTEGER_32_ARRAY>(&KV_INTEGER_32_ARRAY::make_from_pointer, static_cast<void*>(native));
  PROBE blockless;
  blockless.members_ = {member("n", MEMBER_KIND::INTEGER_32, 0, 2)};
  // The field is owned by members_; the reference stays good because the list is not changed again
  // in this test.
  const KV_STRUCTURE_FIELD& n = *blockless.members_[0];
  // The size limit is tested one step beyond its end: 65536 * 32768 is 2147483648, one more than
  // the largest int32_t, although each factor fits. Computed in 32 bits, the product would
  // overflow and a check made afterwards could miss it.
  const struct {
    std::function<void()> action;
    const char* message;
  } cases[] = {
      {[&] { array->make(std::array{-1}); }, "KV_INTEGER_32_ARRAY.make: negative count -1"},
      {[&] { array->make_from_pointer_and_dimensions(native, std::array{-2}); },
       "KV_INTEGER_32_ARRAY.make_from_pointer_and_dimensions: negative count -2"},
      {[] { (void)create<MATRIX>(&MATRIX::make, std::array{2, -3}); },
       "KV_ARRAY_ARRAY [INTEGER_32].make: negative dimension -3"},
      {[] { (void)create<MATRIX>(&MATRIX::make, std::array{65536, 32768}); },
       "KV_ARRAY_ARRAY [INTEGER_32].make: more than 2147483647 elements"},
      {[&] { (void)runtime::duplicate(*unbounded); }, "KV_INTEGER_32_ARRAY.copy: the array has no extent"},
      {[&] { blockless.copy_fields_from_c(); }, "PROBE.copy_fields_from_c: the record has no block"},
      {[&] { blockless.copy_field_from_c(n); }, "PROBE.copy_field_from_c: the record has no block"},
      {[&] { blockless.copy_field_to_c(n); }, "PROBE.copy_field_to_c: the record has no block"},
  };
  for (const auto& c : cases) EXPECT_EQ(raised(c.action).message(), c.message);
  // The two refused creations must leave the array as it was, without a block and without an
  // ownership mark; otherwise the destructor would free an address it does not own.
  EXPECT_FALSE(array->is_allocated_memory());
  EXPECT_EQ(array->c_pointer(), nullptr);
  // The refused copies must not allocate a block on the way.
  EXPECT_EQ(blockless.internal_c_pointer(), nullptr);
}

// An owner made again would free memory that it does not own (or leak its block), and views of
// its block would dangle: every creation of an owner is refused and leaves it as it was. Each row
// makes an owner, tries a creation on it, and tells the message and whether the owner still owns
// the same block. The sanitizer build checks that each block is freed once and `native` never.
TEST(KvOwnership, OwnersRefuseToBeMadeAgain) {
  alignas(8) unsigned char native[16] = {5};
  struct OUTCOME {
    std::string message;
    bool unchanged;
  };
  // Tries `creation` on `owner`, whose block is `block`.
  const auto attempt = [](auto& owner, const std::function<void()>& creation) {
    // Records and arrays return different pointer types from c_pointer(), so both are converted to
    // one type for the comparison.
    const auto block_of = [&] { return static_cast<const void*>(owner.c_pointer()); };
    // For a record this call is also what allocates the block. Without it the record would own
    // nothing yet and make_from_pointer() would be accepted.
    const void* block = block_of();
    std::string message = raised(creation).message();
    return OUTCOME{std::move(message), owner.is_allocated_memory() && block_of() == block};
  };
  const struct {
    std::function<OUTCOME()> try_again;
    const char* message;
  } cases[] = {
      {[&] {
         // This class overrides make_from_pointer() and goes through become_view(), so the refusal
         // has to hold there too and not just in the inherited creation.
         FIXED_12 record;
         return attempt(record, [&] { record.make_from_pointer(native); });
       },
       "FIXED_12.make_from_pointer: the record owns its block"},
      {[&] {
         // Uses the inherited make_from_pointer() with a member in the layout. number_ has no part
         // in the result, as the refusal comes before the address is taken.
         PROBE record;
         record.members_ = {member("n", MEMBER_KIND::INTEGER_32, 0, 2)};
         return attempt(record, [&] { record.make_from_pointer(native); });
       },
       "PROBE.make_from_pointer: the record owns its block"},
      {[&] {
         // Even the record's own address is refused. Accepting it would turn the owner into a view
         // and leave nobody to free the block.
         FIXED_12 record;
         return attempt(record, [&] { record.make_from_pointer(record.c_pointer()); });
       },
       "FIXED_12.make_from_pointer: the record owns its block"},
      {[&] {
         auto array = create<KV_NATURAL_8_ARRAY>(&KV_NATURAL_8_ARRAY::make, std::array{4});
         return attempt(*array, [&] { array->make_from_pointer(native); });
       },
       "KV_NATURAL_8_ARRAY.make_from_pointer: the array owns its block"},
      {[&] {
         // The memory offered is large enough for 16 elements, so ownership is the one reason for
         // the refusal.
         auto array = create<KV_NATURAL_8_ARRAY>(&KV_NATURAL_8_ARRAY::make, std::array{4});
         return attempt(*array, [&] { array->make_from_pointer_and_dimensions(native, std::array{16}); });
       },
       "KV_NATURAL_8_ARRAY.make_from_pointer_and_dimensions: the array owns its block"},
      {[&] {
         auto array = create<KV_NATURAL_8_ARRAY>(&KV_NATURAL_8_ARRAY::make, std::array{4});
         return attempt(*array, [&] { array->make(std::array{8}); });
       },
       "KV_NATURAL_8_ARRAY.make: the array owns its block"},
      {[&] {
         auto matrix = create<KV_ARRAY_ARRAY<uint8_t>>(&KV_ARRAY_ARRAY<uint8_t>::make, std::array{2, 2});
         return attempt(*matrix, [&] { matrix->make_from_pointer_and_dimensions(native, std::array{4, 4}); });
       },
       "KV_ARRAY_ARRAY [NATURAL_8].make_from_pointer_and_dimensions: the array owns its block"},
  };
  for (const auto& c : cases) {
    // The owner is created and destroyed inside the call, so the outcome carries a copied message
    // and a flag but no pointer into the owner.
    const OUTCOME o = c.try_again();
    EXPECT_EQ(o.message, c.message);
    EXPECT_TRUE(o.unchanged) << c.message;
  }
  EXPECT_EQ(native[0], 5);
}

// ---------------------------------------------------------------------------------------------
// Bit fields. ECHO_BITS keeps what its writer got and reads what a test put in.
class ECHO_BITS final : public KV_CLASS {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<ECHO_BITS>("ECHO_BITS", {runtime::type_id_of<KV_CLASS>()});
  }
  RUNTIME_TYPE(ECHO_BITS)
  RUNTIME_FIELDS(ECHO_BITS, &ECHO_BITS::flag_, &ECHO_BITS::small_, &ECHO_BITS::byte_, &ECHO_BITS::word_,
                 &ECHO_BITS::wide_)

  [[nodiscard]] int32_t structure_size() const override { return 8; }
  [[nodiscard]] Ref<KV_STRUCTURE> structure() const override {
    using K = MEMBER_KIND;
    // All offsets are 0 because a bit field is passed to the hooks by name; where its bits lie is
    // the hooks' business. The last argument marks the member as a bit field.
    return layout({member("flag", K::BOOLEAN, 0, 1, runtime::NO_TYPE, {}, true),
                   member("small", K::INTEGER_8, 0, 2, runtime::NO_TYPE, {}, true),
                   member("byte", K::NATURAL_8, 0, 3, runtime::NO_TYPE, {}, true),
                   member("word", K::INTEGER_32, 0, 4, runtime::NO_TYPE, {}, true),
                   member("wide", K::NATURAL_64, 0, 5, runtime::NO_TYPE, {}, true)});
  }

  bool flag_ = false;
  int8_t small_ = 0;
  uint8_t byte_ = 0;
  int32_t word_ = 0;
  uint64_t wide_ = 0;
  // Keeps the sequence of the calls, which the map below loses because it sorts by name.
  std::vector<std::string> written_order;
  std::map<std::string, uint64_t> written;
  std::map<std::string, uint64_t> to_read;

 protected:
  void write_bit_field(const char* name, uint64_t value) override {
    written_order.emplace_back(name);
    written[name] = value;
  }
  // at() throws for a missing name, so to_read needs an entry for each of the five members before
  // copy_fields_from_c() runs.
  [[nodiscard]] uint64_t read_bit_field(const char* name) const override { return to_read.at(name); }
};

TEST(KvClassBitFields, WriterGetsNameAndWidenedValueReaderValueIsConvertedToTheKind) {
  ECHO_BITS record;
  EXPECT_TRUE(record.structure()->has_bitfields());
  record.flag_ = true;
  record.small_ = -3;
  record.byte_ = 200;
  record.word_ = -1;
  record.wide_ = 0xFFFFFFFFFFFFu;
  (void)record.c_pointer();
  // The exact reverse of the layout. A writer whose fields depend on one another has to reckon
  // with this order.
  EXPECT_EQ(record.written_order, (std::vector<std::string>{"wide", "word", "byte", "small", "flag"}));
  EXPECT_EQ(record.written.at("flag"), 1u);
  EXPECT_EQ(record.written.at("small"), 0xFFFFFFFFFFFFFFFDu);  // sign-extended
  EXPECT_EQ(record.written.at("byte"), 200u);
  EXPECT_EQ(record.written.at("word"), ~uint64_t{0});
  EXPECT_EQ(record.written.at("wide"), 0xFFFFFFFFFFFFu);

  // The reader's 64 bits are cut to the attribute's width. 0x1FF keeps the low byte 0xFF, which is
  // -1 in small_ and 255 in byte_; the low half of the value for word is 0x80000000, the lowest
  // int32_t. The flag is compared with zero instead: cutting 2 to its lowest bit would wrongly
  // give false.
  record.to_read = {{"flag", 2}, {"small", 0x1FF}, {"byte", 0x1FF}, {"word", 0xFFFFFFFF80000000u}, {"wide", 5}};
  record.copy_fields_from_c();
  EXPECT_TRUE(record.flag_);  // any value but 0
  EXPECT_EQ(record.small_, -1);
  EXPECT_EQ(record.byte_, 0xFF);
  EXPECT_EQ(record.word_, -2147483647 - 1);
  EXPECT_EQ(record.wide_, 5u);
}

TEST(KvClassBitFields, OtherKindsRaiseUnmatchedValueAndTheBaseHooksNameTheMember) {
  PROBE record;
  (void)record.c_pointer();
  // These kinds do exist for ordinary members, but none can be carried as an integer by the
  // bit-field hooks. The bit-field mark alone makes them fail.
  for (MEMBER_KIND kind : {MEMBER_KIND::REAL_32, MEMBER_KIND::REAL_96, MEMBER_KIND::RECORD}) {
    const Ref<KV_STRUCTURE_FIELD> m = member("odd", kind, 0, 2, runtime::NO_TYPE, {}, true);
    EXPECT_EQ(raised([&] { record.copy_field_to_c(*m); }).code(), EXCEPTION_CODE::UNMATCHED_VALUE);
    EXPECT_EQ(raised([&] { record.copy_field_from_c(*m); }).code(), EXCEPTION_CODE::UNMATCHED_VALUE);
  }
  // INTEGER_32 is a permitted kind, so the call gets as far as the hooks. PROBE overrides neither,
  // and the inherited ones raise.
  const Ref<KV_STRUCTURE_FIELD> m = member("count", MEMBER_KIND::INTEGER_32, 0, 2, runtime::NO_TYPE, {}, true);
  EXPECT_EQ(raised([&] { record.copy_field_to_c(*m); }).message(), "PROBE: no bit-field writer for member count");
  EXPECT_EQ(raised([&] { record.copy_field_from_c(*m); }).message(), "PROBE: no bit-field reader for member count");
}

// BITS places its bit fields with the block helpers where the C compiler places NATIVE_BITS's.
struct NATIVE_BITS {
  // On common ABIs that fill from the low end, a takes bits 0 to 2, b 3 to 7, c 8 to 19, d bit 20
  // and e 21 to 60. The places in BITS depend on this packing, and a compiler that packs
  // differently would need another table.
  unsigned a : 3;
  int b : 5;
  unsigned c : 12;
  bool d : 1;
  uint64_t e : 40;
  int32_t plain;
};

class BITS final : public KV_CLASS {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<BITS>("BITS", {runtime::type_id_of<KV_CLASS>()});
  }
  RUNTIME_TYPE(BITS)
  RUNTIME_FIELDS(BITS, &BITS::a_, &BITS::b_, &BITS::c_, &BITS::d_, &BITS::e_, &BITS::plain_)

  [[nodiscard]] int32_t structure_size() const override { return sizeof(NATIVE_BITS); }
  [[nodiscard]] Ref<KV_STRUCTURE> structure() const override {
    using K = MEMBER_KIND;
    // The five bit fields give offset 0, since place() knows their positions; `plain` is an
    // ordinary member and needs its real offset.
    return layout({member("a", K::NATURAL_8, 0, 1, runtime::NO_TYPE, {}, true),
                   member("b", K::INTEGER_8, 0, 2, runtime::NO_TYPE, {}, true),
                   member("c", K::NATURAL_16, 0, 3, runtime::NO_TYPE, {}, true),
                   member("d", K::BOOLEAN, 0, 4, runtime::NO_TYPE, {}, true),
                   member("e", K::NATURAL_64, 0, 5, runtime::NO_TYPE, {}, true),
                   member("plain", K::INTEGER_32, offsetof(NATIVE_BITS, plain), 6)});
  }

  uint8_t a_ = 0;
  int8_t b_ = 0;
  uint16_t c_ = 0;
  bool d_ = false;
  uint64_t e_ = 0;
  int32_t plain_ = 0;

 protected:
  struct PLACE {
    // Counted from the start of the block and not from the member's offset.
    int32_t first_bit;
    int32_t width;
    bool is_signed;
  };
  static PLACE place(const std::string& name) {
    // Each place begins where the one before ends, for example c at 8 with 12 bits, followed by d
    // at 20. Changing a width in NATIVE_BITS means shifting all later entries.
    static const std::map<std::string, PLACE> places = {
        {"a", {0, 3, false}}, {"b", {3, 5, true}}, {"c", {8, 12, false}}, {"d", {20, 1, false}}, {"e", {21, 40, false}}};
    return places.at(name);
  }
  void write_bit_field(const char* name, uint64_t value) override {
    const PLACE p = place(name);
    // A negative value arrives sign-extended to 64 bits, so the width is needed to keep it inside
    // its field: -7 has the low five bits 11001, and the ones above them must not spill into c.
    // The neighbours share the same bytes and must survive each write.
    store_bits(p.first_bit, p.width, value);
  }
  [[nodiscard]] uint64_t read_bit_field(const char* name) const override {
    const PLACE p = place(name);
    // The sign flag decides how the top bit of the field is read: the five bits 10000 are -16 for
    // b and would be 16 if unsigned.
    return load_bits(p.first_bit, p.width, p.is_signed);
  }
};

TEST(KvClassBitFields, BlockHelpersPlaceBitsAsTheCCompilerDoes) {
  BITS record;
  record.a_ = 5;
  record.b_ = -7;
  record.c_ = 0xABC;
  record.d_ = true;
  record.e_ = 0xFF12345678u;
  record.plain_ = 42;
  NATIVE_BITS native;
  // Evaluating c_pointer() here performs the fill, so the attributes had to be set before this
  // line.
  std::memcpy(&native, record.c_pointer(), sizeof native);
  EXPECT_EQ(native.a, 5u);
  EXPECT_EQ(native.b, -7);
  EXPECT_EQ(native.c, 0xABCu);
  EXPECT_TRUE(native.d);
  EXPECT_EQ(native.e, 0xFF12345678u);
  EXPECT_EQ(native.plain, 42);

  // The second round uses other extremes: -16 is the lowest value of five signed bits, and e has
  // all 40 bits set. With d cleared between c and e, a misplaced read by a single bit would show.
  native.a = 2;
  native.b = -16;
  native.c = 1;
  native.d = false;
  native.e = (uint64_t{1} << 40) - 1;
  native.plain = -5;
  // Overwrites the owned block in place; the attributes keep their old values until
  // copy_fields_from_c() is called.
  std::memcpy(record.internal_c_pointer(), &native, sizeof native);
  record.copy_fields_from_c();
  EXPECT_EQ(record.a_, 2);
  EXPECT_EQ(record.b_, -16);
  EXPECT_EQ(record.c_, 1);
  EXPECT_FALSE(record.d_);
  EXPECT_EQ(record.e_, (uint64_t{1} << 40) - 1);
  EXPECT_EQ(record.plain_, -5);
}

}  // namespace
