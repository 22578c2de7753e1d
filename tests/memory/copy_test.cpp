// Duplication across the classes of the memory model: a `copy` takes a source of its own class
// only, and refuses any other object, leaving the target as it was.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "container_test_records.h"
#include "memory/kv_array_array.h"
#include "memory/kv_class_array.h"
#include "memory/kv_routine.h"
#include "memory/kv_typed_pointer.h"
#include "memory/kv_va_list.h"
#include "memory/kv_void_pointer.h"
#include "runtime/creation.h"
#include "support/raised.h"

using namespace memory;
using runtime::create;

namespace {

template <class T>
Ref<T> raw() {
  return runtime::new_raw_object<T>(runtime::type_id_of<T>());
}

TEST(Copy, FromAnObjectOfAnotherClassIsRefused) {
  alignas(8) static std::array<char, 16> native{};
  const Ref<ANY> bytes = create<KV_INTEGER_8_ARRAY>(&KV_INTEGER_8_ARRAY::make, std::array{4});
  const Ref<ANY> words = create<KV_INTEGER_32_ARRAY>(&KV_INTEGER_32_ARRAY::make, std::array{4});
  const Ref<ANY> untyped = create<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_pointer, native.data());
  const Ref<ANY> list = create<KV_VA_LIST>(&KV_VA_LIST::make_from_pointer, native.data());
  const struct {
    std::function<Ref<KV_POINTER_ANY>()> target;
    const ANY& source;
    const char* message;
  } cases[] = {
      {raw<KV_NATURAL_32_ARRAY>, *bytes, "KV_NATURAL_32_ARRAY.copy: not possible from a KV_INTEGER_8_ARRAY"},
      {raw<KV_ARRAY_ARRAY<int32_t>>, *words,
       "KV_ARRAY_ARRAY [INTEGER_32].copy: not possible from a KV_INTEGER_32_ARRAY"},
      {raw<KV_CLASS_ARRAY<container_test::TEST_RECORD>>, *bytes,
       "KV_CLASS_ARRAY [TEST_RECORD].copy: not possible from a KV_INTEGER_8_ARRAY"},
      {raw<KV_ROUTINE>, *untyped, "KV_ROUTINE.copy: not possible from a KV_VOID_POINTER"},
      {raw<KV_NATURAL_8_POINTER>, *list, "KV_NATURAL_8_POINTER.copy: not possible from a KV_VA_LIST"},
  };
  for (const auto& c : cases) {
    const Ref<KV_POINTER_ANY> target = c.target();
    EXPECT_EQ(raised([&] { target->copy(c.source); }).message(), c.message);
    EXPECT_EQ(target->c_pointer(), nullptr) << c.message;
    EXPECT_EQ(target->byte_count(), 0) << c.message;
  }
}

}  // namespace
