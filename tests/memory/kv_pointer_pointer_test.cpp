#include "memory/kv_pointer_pointer.h"

#include <gtest/gtest.h>

#include <array>

#include "container_test_records.h"
#include "memory/kv_pointer_array.h"
#include "runtime/creation.h"

using namespace memory;
using runtime::create;
using runtime::created;
using container_test::NAME_LOOKUP_RECORD;
using container_test::TEST_RECORD;

namespace {

using NATURAL_64_POINTERS = KV_POINTER_POINTER<uint64_t>;
using RECORD_POINTER_ARRAY = KV_POINTER_ARRAY<TEST_RECORD>;

template <class T>
T* stored(const KV_POINTER_ANY& p, int32_t i) {
  return static_cast<T**>(p.c_pointer())[i];
}

TEST(PointerPointer, SetIthStoresTheAddressAndIthReadsItBack) {
  std::array<void*, 4> slots{};
  std::array<uint64_t, 2> limbs{41, 42};
  auto pointers = created<NATURAL_64_POINTERS>(&NATURAL_64_POINTERS::make_from_pointer, slots.data());
  EXPECT_EQ(pointers.element_size(), 8);
  EXPECT_EQ(pointers.element_type_id(), runtime::type_id_of<KV_NATURAL_64_POINTER>());

  auto v = create<KV_NATURAL_64_POINTER>(&KV_NATURAL_64_POINTER::make_from_pointer_and_count, limbs.data(), 2);
  pointers.set_i_th(v, 2);
  EXPECT_EQ(slots[2], limbs.data());
  EXPECT_EQ(slots[1], nullptr);
  EXPECT_EQ(slots[3], nullptr);

  Ref<KV_POINTER<uint64_t>> element = pointers.i_th(2);
  EXPECT_EQ(element->type_name(), "KV_NATURAL_64_POINTER");
  EXPECT_EQ(element->c_pointer(), limbs.data());
  EXPECT_EQ(element->byte_count(), EXTENT_MARKER);  // the stored address carries no extent
  EXPECT_EQ(element->i_th(1), 42u);
  // Every read makes a new object; the two are equal.
  Ref<KV_POINTER<uint64_t>> again = pointers.i_th(2);
  EXPECT_NE(again.ptr(), element.ptr());
  EXPECT_TRUE(again->is_equal(*element));
  // A stored null address gives a null pointer object.
  EXPECT_TRUE(pointers.item()->is_null());
  // Negative indices reach the addresses before `c_pointer`.
  EXPECT_EQ(pointers.plus(3).i_th(-1)->c_pointer(), limbs.data());
}

TEST(PointerPointer, ElementClassesByPointee) {
  std::array<char, 8> bytes{};
  void* slot = bytes.data();
  auto untyped = created<KV_POINTER_POINTER<ANY>>(&KV_POINTER_POINTER<ANY>::make_from_pointer, &slot);
  EXPECT_EQ(untyped.item()->type_name(), "KV_VOID_POINTER");
  EXPECT_EQ(untyped.item()->c_pointer(), bytes.data());

  auto records = created<KV_POINTER_POINTER<TEST_RECORD>>(&KV_POINTER_POINTER<TEST_RECORD>::make_from_pointer, &slot);
  Ref<KV_POINTER<TEST_RECORD>> record_pointer = records.item();
  EXPECT_EQ(record_pointer->type_name(), "KV_CLASS_POINTER [TEST_RECORD]");
  // The element ran its own creation: it knows its record size.
  EXPECT_EQ(record_pointer->element_size(), 16);
}

// A native uint64_t** read through a pointer to pointers to pointers.
TEST(PointerPointer, PointersToPointersToPointers) {
  uint64_t x = 7;
  uint64_t* px = &x;
  uint64_t** ppx = &px;
  using OUTER = KV_POINTER_POINTER<KV_POINTER<uint64_t>>;
  auto outer = created<OUTER>(&OUTER::make_from_pointer, &ppx);
  auto middle = outer.item();
  EXPECT_EQ(middle->type_name(), "KV_POINTER_POINTER [NATURAL_64]");
  EXPECT_EQ(middle->item()->item(), 7u);
}

TEST(PointerPointer, BooleanPointeeHasNoElementClass) {
  using BOOLEANS = KV_POINTER_POINTER<bool>;
  // Every attempt asks the lookup again and fails the same way.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      (void)created<BOOLEANS>(&BOOLEANS::make_null);
      FAIL() << "made a pointer to boolean pointers";
    } catch (const runtime::EXCEPTION& e) {
      EXPECT_EQ(e.message(), "effective_type_id: BOOLEAN");
    }
  }
}

TEST(PointerArray, MakeGivesNullAddressesOfRecordPointers) {
  auto head = create<RECORD_POINTER_ARRAY>(&RECORD_POINTER_ARRAY::make, std::array{1});
  EXPECT_EQ(head->byte_count(), 8);
  EXPECT_EQ(head->total_count(), 1);
  EXPECT_TRUE(head->is_allocated_memory());
  EXPECT_EQ(stored<void>(*head, 0), nullptr);
  Ref<KV_POINTER<TEST_RECORD>> element = head->item();
  EXPECT_EQ(element->dynamic_type_id(), runtime::type_id_of<KV_CLASS_POINTER<TEST_RECORD>>());
  EXPECT_TRUE(element->is_null());
  EXPECT_EQ(element->byte_count(), EXTENT_MARKER);

  // The chain-head pattern: store a record's address, read it back as a record pointer.
  std::array<uint64_t, 2> record{5, 6};
  head->set_item(create<KV_CLASS_POINTER<TEST_RECORD>>(&KV_CLASS_POINTER<TEST_RECORD>::make_from_pointer, record.data()));
  EXPECT_EQ(stored<void>(*head, 0), record.data());
  EXPECT_EQ(head->item()->item().word(1), 6u);
}

TEST(PointerArray, PlusGivesAPointerToPointers) {
  auto array = create<KV_POINTER_ARRAY<uint64_t>>(&KV_POINTER_ARRAY<uint64_t>::make, std::array{3});
  NATURAL_64_POINTERS rest = array->plus(1);
  EXPECT_EQ(rest.type_name(), "KV_POINTER_POINTER [NATURAL_64]");
  EXPECT_EQ(rest.count(), 2);
  EXPECT_EQ(rest.byte_count(), 16);
  EXPECT_EQ(static_cast<char*>(rest.c_pointer()), static_cast<char*>(array->c_pointer()) + 8);
  EXPECT_EQ(rest.plus(-1).count(), 3);
  auto unbounded = create<KV_POINTER_ARRAY<uint64_t>>(&KV_POINTER_ARRAY<uint64_t>::make_from_pointer, array->c_pointer());
  EXPECT_EQ(unbounded->total_count(), EXTENT_MARKER);
  EXPECT_EQ(unbounded->plus(1).byte_count(), EXTENT_MARKER);
}

TEST(PointerArray, RefusesThePointerCreations) {
  auto array = create<RECORD_POINTER_ARRAY>(&RECORD_POINTER_ARRAY::make, std::array{2});
  for (auto refused : {+[](RECORD_POINTER_ARRAY& a) { a.make_from_pointer_and_count(nullptr, 2); },
                       +[](RECORD_POINTER_ARRAY& a) { a.make_from_other(a); }}) {
    try {
      refused(*array);
      FAIL() << "not refused";
    } catch (const runtime::EXCEPTION& e) {
      EXPECT_EQ(e.message(), "Not possible for arrays.");
    }
  }
  EXPECT_EQ(array->byte_count(), 16);
}

TEST(PointerArray, CastsViewsAndDuplicates) {
  std::array<uint64_t, 1> limb{9};
  auto array = create<KV_POINTER_ARRAY<uint64_t>>(&KV_POINTER_ARRAY<uint64_t>::make, std::array{3});
  array->set_i_th(create<KV_NATURAL_64_POINTER>(&KV_NATURAL_64_POINTER::make_from_pointer, limb.data()), 1);

  auto cast = created<NATURAL_64_POINTERS>(&NATURAL_64_POINTERS::make_from_other, *array);
  EXPECT_EQ(cast.byte_count(), 24);
  EXPECT_EQ(cast.i_th(1)->item(), 9u);
  auto counted = created<NATURAL_64_POINTERS>(&NATURAL_64_POINTERS::make_from_pointer_and_count, array->c_pointer(), 2);
  EXPECT_EQ(counted.byte_count(), 16);

  auto view = create<KV_POINTER_ARRAY<uint64_t>>(&KV_POINTER_ARRAY<uint64_t>::make_from_pointer_and_dimensions,
                                                 array->c_pointer(), std::array{2});
  EXPECT_FALSE(view->is_allocated_memory());
  EXPECT_EQ(view->i_th(1)->item(), 9u);

  Ref<ANY> twin = runtime::duplicate(*array);
  auto& copy = dynamic_cast<KV_POINTER_ARRAY<uint64_t>&>(*twin);
  EXPECT_NE(copy.c_pointer(), array->c_pointer());
  EXPECT_EQ(copy.i_th(1)->c_pointer(), limb.data());  // the addresses are copied as bytes
  Ref<ANY> pointer_twin = runtime::duplicate(cast);
  EXPECT_EQ(dynamic_cast<NATURAL_64_POINTERS&>(*pointer_twin).i_th(1)->item(), 9u);
}

TEST(PointerArray, TypesOfThePointerContainers) {
  auto& registry = runtime::TYPE_REGISTRY::instance();
  const TYPE_ID array = runtime::type_id_of<KV_POINTER_ARRAY<uint32_t>>();
  EXPECT_EQ(registry.name(array), "KV_POINTER_ARRAY [NATURAL_32]");
  EXPECT_TRUE(registry.conforms(array, runtime::type_id_of<KV_POINTER_POINTER<uint32_t>>()));
  EXPECT_TRUE(registry.conforms(array, runtime::type_id_of<KV_ARRAY<KV_POINTER<uint32_t>>>()));
  EXPECT_EQ(registry.name(runtime::type_id_of<KV_POINTER_POINTER<uint32_t>>()), "KV_POINTER_POINTER [NATURAL_32]");
  EXPECT_TRUE(registry.conforms(runtime::type_id_of<KV_POINTER_POINTER<uint32_t>>(),
                                registry.id_of_name("KV_POINTER [KV_POINTER [NATURAL_32]]")));
}

// The element-type table: many containers of one element type cause one lookup by name, made by
// the first of them (none when an earlier run in this process made it).
TEST(PointerArray, OneLookupPerElementType) {
  using HEADS = KV_POINTER_ARRAY<NAME_LOOKUP_RECORD>;
  using CHAIN = KV_POINTER_POINTER<NAME_LOOKUP_RECORD>;
  const auto& registry = runtime::TYPE_REGISTRY::instance();
  const uint64_t before = registry.name_lookups();
  auto first = create<HEADS>(&HEADS::make, std::array{2});
  const uint64_t after_first = registry.name_lookups();
  EXPECT_LE(after_first - before, 1u);
  for (int k = 0; k < 10; ++k) {
    auto head = create<HEADS>(&HEADS::make, std::array{2});
    CHAIN chain = head->plus(1);
    auto null = created<CHAIN>(&CHAIN::make_null);
    EXPECT_EQ(chain.item()->type_name(), "KV_CLASS_POINTER [NAME_LOOKUP_RECORD]");
    EXPECT_EQ(null.element_type_id(), first->element_type_id());
  }
  EXPECT_EQ(registry.name_lookups(), after_first);
}

}  // namespace
