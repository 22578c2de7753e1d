/*
 * Builds one tuple of mixed values with the runtime headers included and checks its count and type
 * name.
 */
#include <gtest/gtest.h>

#include "runtime/routine.h"
#include "runtime/once.h"
#include "runtime/byte_buffer.h"

using namespace runtime;

TEST(Smoke, Compiles) {
  auto t = TUPLE::of(uint32_t{4}, true, std::string("x"));
  EXPECT_EQ(t->count(), 3);
  EXPECT_EQ(t->type_name(), "TUPLE [NATURAL_32, BOOLEAN, STRING_8]");
}
