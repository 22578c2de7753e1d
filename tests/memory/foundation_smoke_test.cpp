/*
 * Checks in one pass that arrays, element pointers, duplication and REAL_96 output work together.
 */
#include <gtest/gtest.h>

#include "memory/kv_typed_pointer.h"
#include "memory/kv_void_pointer.h"
#include "memory/real_96.h"

using namespace memory;

TEST(FoundationSmoke, ArrayAndPointer) {
  auto a = create<KV_NATURAL_64_ARRAY>(&KV_NATURAL_64_ARRAY::make, DIMENSIONS{5});
  a->set_i_th(7, 2);
  auto p = a->plus(2);
  EXPECT_EQ(p.item(), 7u);
  // The count runs from the pointer to the array's end: 5 - 2 = 3.
  EXPECT_EQ(p.count(), 3);
  EXPECT_EQ(a->type_name(), "KV_NATURAL_64_ARRAY");
  EXPECT_EQ(p.type_name(), "KV_NATURAL_64_POINTER");
  auto twin = runtime::duplicate(*a);
  EXPECT_TRUE(twin->is_equal(*a));
  REAL_96 r;
  EXPECT_EQ(r.out(), "0.000000");
}
