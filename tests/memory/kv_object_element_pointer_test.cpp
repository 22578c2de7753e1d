// The pointers and arrays whose elements are read as objects: 12-byte long doubles, native
// function addresses, native variable argument lists, and the pointer to arrays that refuses
// element access.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "kv_routine_callees.h"
#include "memory/kv_array_pointer.h"
#include "memory/kv_real_96_pointer.h"
#include "memory/kv_routine_pointer.h"
#include "memory/kv_utilities.h"
#include "memory/kv_va_list_pointer.h"
#include "runtime/creation.h"

using namespace memory;
using runtime::create;
using runtime::created;
using runtime::type_id_of;

namespace {

std::vector<uint8_t> bytes_at(const void* address, size_t n) {
  const auto* first = static_cast<const uint8_t*>(address);
  return {first, first + n};
}

// A value whose twelve bytes all differ from each other and from the fill of the tests.
REAL_96 patterned_value(uint8_t first) {
  REAL_96 v;
  for (int k = 0; k < REAL_96::byte_size; ++k) static_cast<uint8_t*>(v.item_address())[k] = uint8_t(first + k);
  return v;
}

void expect_message(const std::function<void()>& operation, const std::string& message, const char* label) {
  try {
    operation();
    ADD_FAILURE() << label << ": not refused";
  } catch (const runtime::EXCEPTION& e) {
    EXPECT_EQ(e.message(), message) << label;
    EXPECT_EQ(e.code(), runtime::EXCEPTION_CODE::DEVELOPER) << label;
  }
}

void expect_void_target(const std::function<void()>& operation, const char* label) {
  try {
    operation();
    ADD_FAILURE() << label << ": not refused";
  } catch (const runtime::EXCEPTION& e) {
    EXPECT_EQ(e.code(), runtime::EXCEPTION_CODE::VOID_TARGET) << label;
  }
}

// ---- KV_REAL_96_POINTER, KV_REAL_96_ARRAY

TEST(Real96Pointer, SetIthWritesTwelveBytesAndIthReadsANewValue) {
  std::array<uint8_t, 48> block;
  block.fill(0xAA);
  auto p = created<KV_REAL_96_POINTER>(&KV_REAL_96_POINTER::make_from_pointer, block.data());
  EXPECT_EQ(p.element_size(), 12);

  const REAL_96 v = patterned_value(1);
  p.set_i_th(v, 2);
  for (size_t k = 0; k < block.size(); ++k) {
    if (k >= 24 && k < 36) {
      EXPECT_EQ(block[k], k - 24 + 1) << "byte " << k;  // all twelve bytes, the last two included
    } else {
      EXPECT_EQ(block[k], 0xAA) << "byte " << k;
    }
  }

  REAL_96 read = p.i_th(2);
  EXPECT_EQ(bytes_at(read.item_address(), 12), bytes_at(v.item_address(), 12));
  // A new value of its own: neither the element nor the written value.
  EXPECT_NE(read.item_address(), block.data() + 24);
  EXPECT_NE(read.item_address(), v.item_address());

  // Later writes to the element do not reach the value read, nor the value to the element.
  p.set_i_th(patterned_value(100), 2);
  EXPECT_EQ(bytes_at(read.item_address(), 12), bytes_at(v.item_address(), 12));
  static_cast<uint8_t*>(read.item_address())[0] = 0;
  EXPECT_EQ(block[24], 100);
  // Two reads give two values.
  EXPECT_NE(p.i_th(2).item_address(), p.i_th(2).item_address());
}

TEST(Real96Pointer, ValuesRoundTripAsNumbers) {
  std::array<uint8_t, 36> block{};
  auto p = created<KV_REAL_96_POINTER>(&KV_REAL_96_POINTER::make_from_pointer_and_count, block.data(), 3);
  REAL_96 v;
  v.set_from_native(-2.25L);
  p.set_item(v);
  EXPECT_EQ(p.item().out(), "-2.250000");
  EXPECT_TRUE(p.item().is_equal(v));
  EXPECT_EQ(p.i_th(1).out(), "0.000000");  // twelve zero bytes
  EXPECT_EQ(p.count(), 3);
  EXPECT_EQ(p.byte_count(), 36);
}

TEST(Real96Pointer, PlusMovesTwelveBytesPerElement) {
  std::array<uint8_t, 36> block{};
  auto counted = created<KV_REAL_96_POINTER>(&KV_REAL_96_POINTER::make_from_pointer_and_count, block.data(), 3);
  KV_REAL_96_POINTER next = counted.plus(1);
  EXPECT_EQ(next.c_pointer(), block.data() + 12);
  EXPECT_EQ(next.count(), 2);
  EXPECT_EQ(next.byte_count(), 24);
  EXPECT_EQ(next.plus(-1).c_pointer(), block.data());
  EXPECT_EQ(next.minus_pointer(counted), 1);

  auto unbounded = created<KV_REAL_96_POINTER>(&KV_REAL_96_POINTER::make_from_pointer, block.data());
  EXPECT_EQ(unbounded.plus(2).byte_count(), EXTENT_MARKER);
  EXPECT_EQ(unbounded.count(), EXTENT_MARKER / 12);
}

TEST(Real96Array, OwnsItsBlockAndPlusGivesAPointer) {
  auto array = create<KV_REAL_96_ARRAY>(&KV_REAL_96_ARRAY::make, std::array{3});
  EXPECT_TRUE(array->is_allocated_memory());
  EXPECT_EQ(array->total_count(), 3);
  EXPECT_EQ(array->byte_count(), 36);
  EXPECT_EQ(bytes_at(array->c_pointer(), 36), std::vector<uint8_t>(36, 0));

  array->set_i_th(patterned_value(7), 1);
  KV_REAL_96_POINTER rest = array->plus(1);
  EXPECT_EQ(rest.type_name(), "KV_REAL_96_POINTER");
  EXPECT_EQ(rest.count(), 2);
  EXPECT_EQ(bytes_at(rest.item().item_address(), 12), bytes_at(patterned_value(7).item_address(), 12));

  Ref<ANY> twin = runtime::duplicate(*array);
  auto& copy = dynamic_cast<KV_REAL_96_ARRAY&>(*twin);
  EXPECT_NE(copy.c_pointer(), array->c_pointer());
  EXPECT_TRUE(copy.is_equal(*array));
  copy.set_i_th(REAL_96(), 1);
  EXPECT_FALSE(copy.is_equal(*array));
  EXPECT_EQ(bytes_at(array->i_th(1).item_address(), 12), bytes_at(patterned_value(7).item_address(), 12));
}

// ---- KV_ROUTINE_POINTER, KV_ROUTINE_ARRAY

void* function_address(void* (*f)()) { return reinterpret_cast<void*>(f); }

TEST(RoutinePointer, IthMakesANewRoutineOnTheStoredAddress) {
  std::array<void*, 3> table{nullptr, function_address(&kv_test_marker), nullptr};
  auto p = created<KV_ROUTINE_POINTER>(&KV_ROUTINE_POINTER::make_from_pointer, table.data());
  EXPECT_EQ(p.element_size(), 8);

  Ref<KV_ROUTINE> routine = p.i_th(1);
  EXPECT_EQ(routine->c_pointer(), table[1]);  // the address stored at c_pointer + 8
  EXPECT_EQ(routine->byte_count(), 0);
  EXPECT_FALSE(routine->routine());
  Ref<KV_ROUTINE> again = p.i_th(1);
  EXPECT_NE(again.ptr(), routine.ptr());
  EXPECT_TRUE(again->is_equal(*routine));
  EXPECT_TRUE(p.item()->is_null());

  // The routine read from the table calls the native function.
  Ref<KV_POINTER_ANY> result = routine->call_function(*runtime::TUPLE::of());
  EXPECT_EQ(result->c_pointer(), &kv_test_received);
}

TEST(RoutinePointer, SetIthStoresTheRoutineAddress) {
  std::array<void*, 3> table{};
  auto p = created<KV_ROUTINE_POINTER>(&KV_ROUTINE_POINTER::make_from_pointer, table.data());
  Ref<KV_ROUTINE> routine = create<KV_ROUTINE>(&KV_ROUTINE::make_from_pointer, function_address(&kv_test_marker));
  p.set_i_th(routine, 2);
  EXPECT_EQ(table[2], function_address(&kv_test_marker));
  EXPECT_EQ(table[1], nullptr);
  p.set_item(routine);
  EXPECT_EQ(table[0], function_address(&kv_test_marker));

  // A missing routine is refused and writes nothing.
  Ref<KV_ROUTINE> gone = routine;
  Ref<KV_ROUTINE> taken = std::move(gone);
  expect_void_target([&] { p.set_i_th(gone, 1); }, "missing routine");  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(table[1], nullptr);
}

TEST(RoutineArray, PlusGivesARoutinePointer) {
  auto array = create<KV_ROUTINE_ARRAY>(&KV_ROUTINE_ARRAY::make, std::array{4});
  EXPECT_EQ(array->byte_count(), 32);
  array->set_i_th(create<KV_ROUTINE>(&KV_ROUTINE::make_from_pointer, function_address(&kv_test_marker)), 2);
  KV_ROUTINE_POINTER rest = array->plus(2);
  EXPECT_EQ(rest.dynamic_type_id(), type_id_of<KV_ROUTINE_POINTER>());
  EXPECT_EQ(static_cast<char*>(rest.c_pointer()), static_cast<char*>(array->c_pointer()) + 16);
  EXPECT_EQ(rest.count(), 2);
  EXPECT_EQ(rest.item()->c_pointer(), function_address(&kv_test_marker));
}

// ---- KV_VA_LIST_POINTER, KV_VA_LIST_ARRAY

void* address_value(uintptr_t a) { return reinterpret_cast<void*>(a); }

TEST(VaListPointer, IthMakesTheListFromTheElementAddress) {
  std::array<void*, 3> lists{address_value(0x1000), address_value(0x2000), address_value(0x3000)};
  auto p = created<KV_VA_LIST_POINTER>(&KV_VA_LIST_POINTER::make_from_pointer, lists.data());
  EXPECT_EQ(p.element_size(), 8);

  Ref<KV_VA_LIST> list = p.i_th(1);
  EXPECT_EQ(list->indirect_c_pointer(), &lists[1]);  // c_pointer + 8, not the value stored there
  EXPECT_EQ(list->direct_c_pointer(), address_value(0x2000));
  EXPECT_EQ(list->c_pointer(), address_value(0x2000));
  EXPECT_FALSE(list->args());

  // The list is a snapshot; a new read sees the new value.
  lists[1] = address_value(0x2400);
  EXPECT_EQ(list->c_pointer(), address_value(0x2000));
  Ref<KV_VA_LIST> again = p.i_th(1);
  EXPECT_NE(again.ptr(), list.ptr());
  EXPECT_EQ(again->c_pointer(), address_value(0x2400));
}

TEST(VaListPointer, SetIthStoresTheListValue) {
  std::array<void*, 2> lists{};
  auto p = created<KV_VA_LIST_POINTER>(&KV_VA_LIST_POINTER::make_from_pointer_and_count, lists.data(), 2);
  EXPECT_EQ(p.count(), 2);
  // A list of arguments gives the address of its packed buffer.
  auto packed = create<KV_VA_LIST>(&KV_VA_LIST::make_from_args, runtime::TUPLE::of(int32_t{7}, int64_t{-1}), 1);
  p.set_i_th(packed, 1);
  EXPECT_EQ(lists[1], packed->va_list());
  EXPECT_EQ(lists[0], nullptr);
  int32_t first;
  std::memcpy(&first, lists[1], 4);
  EXPECT_EQ(first, 7);
  // Read back, the element gives a list with the same value.
  EXPECT_EQ(p.i_th(1)->c_pointer(), packed->c_pointer());

  Ref<KV_VA_LIST> gone = packed;
  Ref<KV_VA_LIST> taken = std::move(gone);
  expect_void_target([&] { p.set_item(gone); }, "missing list");  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(lists[0], nullptr);
}

TEST(VaListArray, PlusGivesAListPointer) {
  auto array = create<KV_VA_LIST_ARRAY>(&KV_VA_LIST_ARRAY::make, std::array{3});
  EXPECT_EQ(array->byte_count(), 24);
  EXPECT_EQ(array->item()->c_pointer(), nullptr);  // zero-filled
  KV_VA_LIST_POINTER last = array->plus(2);
  EXPECT_EQ(last.type_name(), "KV_VA_LIST_POINTER");
  EXPECT_EQ(last.count(), 1);
  EXPECT_EQ(last.item()->indirect_c_pointer(), static_cast<char*>(array->c_pointer()) + 16);
}

// ---- KV_ARRAY_POINTER

TEST(ArrayPointer, AddressQueriesWorkAndElementAccessIsRefused) {
  using POINTER = KV_ARRAY_POINTER<int32_t>;
  std::array<int32_t, 4> block{1, 2, 3, 4};
  const std::array<int32_t, 4> before = block;
  auto p = created<POINTER>(&POINTER::make_from_pointer, block.data());
  auto same = created<POINTER>(&POINTER::make_from_pointer, block.data());
  auto other = created<POINTER>(&POINTER::make_from_pointer, block.data() + 1);
  auto null = created<POINTER>(&POINTER::make_null);
  EXPECT_FALSE(p.is_null());
  EXPECT_TRUE(null.is_null());
  EXPECT_EQ(null.byte_count(), EXTENT_MARKER);
  EXPECT_TRUE(p.is_equal(same));
  EXPECT_FALSE(p.is_equal(other));
  auto plain = created<KV_INTEGER_32_POINTER>(&KV_INTEGER_32_POINTER::make_from_pointer, block.data());
  EXPECT_TRUE(p.is_equal(plain));

  // The cast works and carries the extent in bytes.
  auto array = create<KV_INTEGER_32_ARRAY>(&KV_INTEGER_32_ARRAY::make, std::array{5});
  auto cast = created<POINTER>(&POINTER::make_from_other, *array);
  EXPECT_EQ(cast.byte_count(), 20);
  EXPECT_EQ(cast.c_pointer(), array->c_pointer());

  Ref<KV_ARRAY<int32_t>> some_array = array;
  const std::vector<std::pair<const char*, std::function<void()>>> refused{
      {"element_size", [&] { (void)p.element_size(); }},
      {"count", [&] { (void)p.count(); }},
      {"i_th", [&] { (void)p.i_th(1); }},
      {"item", [&] { (void)p.item(); }},
      {"set_i_th", [&] { p.set_i_th(some_array, 1); }},
      {"set_item", [&] { p.set_item(some_array); }},
      {"minus_pointer", [&] { (void)other.minus_pointer(p); }},
      {"make_from_pointer_and_count", [&] { (void)created<POINTER>(&POINTER::make_from_pointer_and_count, block.data(), 2); }},
  };
  for (const auto& [label, operation] : refused) expect_message(operation, "Not yet implemented.", label);
  EXPECT_EQ(block, before);
}

TEST(ArrayPointer, IsTheElementClassOfAPointerToPointersToArrays) {
  auto array = create<KV_INTEGER_16_ARRAY>(&KV_INTEGER_16_ARRAY::make, std::array{2});
  std::array<void*, 1> slot{array->c_pointer()};
  using POINTERS = KV_POINTER_POINTER<KV_ARRAY<int16_t>>;
  auto pointers = created<POINTERS>(&POINTERS::make_from_pointer, slot.data());
  Ref<KV_POINTER<KV_ARRAY<int16_t>>> element = pointers.item();
  EXPECT_EQ(element->type_name(), "KV_ARRAY_POINTER [INTEGER_16]");
  EXPECT_TRUE(element->is_equal(*array));
}

// ---- The element-type lookup

struct LOOKUP_CASE {
  const char* label;
  bool is_pointer;
  TYPE_ID t;
  TYPE_ID expected;
};

TEST(EffectiveTypeId, RowsOfTheObjectElements) {
  const std::vector<LOOKUP_CASE> cases{
      {"REAL_96 array", false, type_id_of<REAL_96>(), type_id_of<KV_REAL_96_ARRAY>()},
      {"REAL_96 pointer", true, type_id_of<REAL_96>(), type_id_of<KV_REAL_96_POINTER>()},
      // KV_ROUTINE is a pointer, but its row comes before the conformance tests.
      {"KV_ROUTINE pointer", true, type_id_of<KV_ROUTINE>(), type_id_of<KV_ROUTINE_POINTER>()},
      {"KV_ROUTINE array", false, type_id_of<KV_ROUTINE>(), type_id_of<KV_ROUTINE_ARRAY>()},
      {"KV_VA_LIST pointer", true, type_id_of<KV_VA_LIST>(), type_id_of<KV_VA_LIST_POINTER>()},
      {"KV_VA_LIST array", false, type_id_of<KV_VA_LIST>(), type_id_of<KV_VA_LIST_ARRAY>()},
      {"pointer to arrays", true, type_id_of<KV_ARRAY<int16_t>>(), type_id_of<KV_ARRAY_POINTER<int16_t>>()},
  };
  for (const LOOKUP_CASE& c : cases) {
    EXPECT_EQ(KV_UTILITIES::effective_type_id(c.is_pointer, c.t), c.expected) << c.label;
  }
  // The classes that the lookup gives are those of the element-class traits.
  EXPECT_EQ(type_id_of<POINTER_CLASS_OF<REAL_96>::type>(), type_id_of<KV_REAL_96_POINTER>());
  EXPECT_EQ(type_id_of<ARRAY_CLASS_OF<KV_ROUTINE>::type>(), type_id_of<KV_ROUTINE_ARRAY>());
  EXPECT_EQ(type_id_of<POINTER_CLASS_OF<KV_VA_LIST>::type>(), type_id_of<KV_VA_LIST_POINTER>());
  EXPECT_EQ(type_id_of<POINTER_CLASS_OF<KV_ARRAY<int16_t>>::type>(), type_id_of<KV_ARRAY_POINTER<int16_t>>());
}

TEST(EffectiveTypeId, TypesOfTheObjectElementClasses) {
  const auto& registry = runtime::TYPE_REGISTRY::instance();
  const TYPE_ID array = type_id_of<KV_ROUTINE_ARRAY>();
  EXPECT_EQ(registry.name(array), "KV_ROUTINE_ARRAY");
  EXPECT_TRUE(registry.conforms(array, type_id_of<KV_ROUTINE_POINTER>()));
  EXPECT_TRUE(registry.conforms(array, type_id_of<KV_ARRAY<KV_ROUTINE>>()));
  EXPECT_TRUE(registry.conforms_to_class(type_id_of<KV_REAL_96_ARRAY>(), "KV_ARRAY"));
  EXPECT_TRUE(registry.conforms(type_id_of<KV_VA_LIST_POINTER>(), type_id_of<KV_POINTER<KV_VA_LIST>>()));
  EXPECT_EQ(registry.name(type_id_of<KV_ARRAY_POINTER<int32_t>>()), "KV_ARRAY_POINTER [INTEGER_32]");
  EXPECT_TRUE(registry.conforms(type_id_of<KV_ARRAY_POINTER<int32_t>>(), type_id_of<KV_POINTER<KV_ARRAY<int32_t>>>()));
  // Raw objects of every class can be made by type id, as the containers make their elements.
  for (TYPE_ID t : {type_id_of<KV_REAL_96_POINTER>(), type_id_of<KV_ROUTINE_ARRAY>(), type_id_of<KV_VA_LIST_ARRAY>(),
                    type_id_of<KV_ARRAY_POINTER<int32_t>>()}) {
    Ref<KV_POINTER_ANY> raw = runtime::new_raw_object<KV_POINTER_ANY>(t);
    EXPECT_EQ(raw->dynamic_type_id(), t) << registry.name(t);
    EXPECT_TRUE(raw->is_null()) << registry.name(t);
  }
}

}  // namespace
