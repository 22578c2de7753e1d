// Limb memory: every limb block is allocated, grown and freed through GMP's memory functions in
// force at the time of the call, with byte sizes of the limbs allocated times 8.
#include <gtest/gtest.h>

#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz/p_set_static.h"
#include "floor_test_support.h"
#include "gmp_floor_support.h"

using namespace floor_test;
using arithmetic::P_GMP_IMPL_STATIC;
using KIND = MEMORY_CALL::KIND;

namespace {

TEST(MemoryFunctions, ReadersGiveRoutinesOnTheFunctionsInForce) {
  const auto allocate = P_GMP_IMPL_STATIC::__gmp_allocate_func();
  const auto reallocate = P_GMP_IMPL_STATIC::__gmp_reallocate_func();
  const auto free = P_GMP_IMPL_STATIC::__gmp_free_func();
  EXPECT_EQ(allocate.c_pointer(), gmp_allocate_function());
  EXPECT_EQ(reallocate.c_pointer(), gmp_reallocate_function());
  EXPECT_EQ(free.c_pointer(), gmp_free_function());
  {
    // Nothing is cached: functions installed later are used from the next call on.
    COUNTING_MEMORY_FUNCTIONS memory;
    EXPECT_EQ(P_GMP_IMPL_STATIC::__gmp_allocate_func().c_pointer(), COUNTING_MEMORY_FUNCTIONS::allocate_address());
    EXPECT_EQ(P_GMP_IMPL_STATIC::__gmp_reallocate_func().c_pointer(),
              COUNTING_MEMORY_FUNCTIONS::reallocate_address());
    EXPECT_EQ(P_GMP_IMPL_STATIC::__gmp_free_func().c_pointer(), COUNTING_MEMORY_FUNCTIONS::free_address());
  }
  EXPECT_EQ(P_GMP_IMPL_STATIC::__gmp_allocate_func().c_pointer(), allocate.c_pointer());
  EXPECT_EQ(P_GMP_IMPL_STATIC::__gmp_free_func().c_pointer(), free.c_pointer());
}

TEST(MemoryFunctions, LimbBlocksLiveInGmpsFunctionsFromInitToClear) {
  COUNTING_MEMORY_FUNCTIONS memory;
  const auto five_limbs = variable({1, 2, 3, 4, 5}, true);
  memory.forget_calls();
  void* block = nullptr;
  {
    const auto x = MPZ_REF::new_zero();
    // The record is the variable's own block; only the limb goes through GMP.
    ASSERT_EQ(memory.calls().size(), 1u);
    EXPECT_EQ(memory.calls()[0].kind, KIND::ALLOCATE);
    EXPECT_EQ(memory.calls()[0].size, 8u);
    EXPECT_EQ(memory.calls()[0].result, block_of(*x));

    arithmetic::P_REALLOC_STATIC::_mpz_realloc(*x, 3);
    ASSERT_EQ(memory.calls().size(), 2u);
    EXPECT_EQ(memory.calls()[1].kind, KIND::REALLOCATE);
    EXPECT_EQ(memory.calls()[1].block, memory.calls()[0].result);
    EXPECT_EQ(memory.calls()[1].old_size, 8u);
    EXPECT_EQ(memory.calls()[1].size, 24u);
    EXPECT_EQ(memory.calls()[1].result, block_of(*x));

    // Growth on the way of a routine.
    arithmetic::P_SET_STATIC::mpz_set(*x, *five_limbs);
    ASSERT_EQ(memory.calls().size(), 3u);
    EXPECT_EQ(memory.calls()[2].kind, KIND::REALLOCATE);
    EXPECT_EQ(memory.calls()[2].block, memory.calls()[1].result);
    EXPECT_EQ(memory.calls()[2].old_size, 24u);
    EXPECT_EQ(memory.calls()[2].size, 40u);
    EXPECT_EQ(limbs_of(*x), (LIMBS{1, 2, 3, 4, 5}));
    block = block_of(*x);
    memory.forget_calls();
  }
  // The release of the variable frees the limbs once, with the size allocated.
  ASSERT_EQ(memory.calls().size(), 1u);
  EXPECT_EQ(memory.calls()[0].kind, KIND::FREE);
  EXPECT_EQ(memory.calls()[0].block, block);
  EXPECT_EQ(memory.calls()[0].size, 40u);
}

// A block that shrank under the variable is freed with the size that it has now.
TEST(MemoryFunctions, ClearFreesWithTheCurrentAllocation) {
  COUNTING_MEMORY_FUNCTIONS memory;
  {
    const auto x = variable({1, 2, 3, 4});
    arithmetic::P_REALLOC_STATIC::_mpz_realloc(*x, 2);
    memory.forget_calls();
  }
  ASSERT_EQ(memory.calls().size(), 1u);
  EXPECT_EQ(memory.calls()[0].kind, KIND::FREE);
  EXPECT_EQ(memory.calls()[0].size, 16u);
}

TEST(MemoryFunctions, ByteCountsOfTheCalls) {
  COUNTING_MEMORY_FUNCTIONS memory;
  const memory::KV_VOID_POINTER block = P_GMP_IMPL_STATIC::allocate_bytes(24);
  const memory::KV_VOID_POINTER grown = P_GMP_IMPL_STATIC::reallocate_bytes(block, 24, 4096);
  P_GMP_IMPL_STATIC::free_bytes(grown, 4096);
  ASSERT_EQ(memory.calls().size(), 3u);
  EXPECT_EQ(memory.calls()[0].size, 24u);
  EXPECT_EQ(memory.calls()[0].result, block.c_pointer());
  EXPECT_EQ(memory.calls()[1].block, block.c_pointer());
  EXPECT_EQ(memory.calls()[1].old_size, 24u);
  EXPECT_EQ(memory.calls()[1].size, 4096u);
  EXPECT_EQ(memory.calls()[2].block, grown.c_pointer());
  EXPECT_EQ(memory.calls()[2].size, 4096u);

  memory.forget_calls();
  const arithmetic::LIMB_POINTER limbs = P_GMP_IMPL_STATIC::allocate_limbs(3);
  const arithmetic::LIMB_POINTER more = P_GMP_IMPL_STATIC::reallocate_limbs(limbs, 3, 7);
  P_GMP_IMPL_STATIC::free_limbs(more, 7);
  ASSERT_EQ(memory.calls().size(), 3u);
  EXPECT_EQ(memory.calls()[0].size, 24u);
  EXPECT_EQ(memory.calls()[1].old_size, 24u);
  EXPECT_EQ(memory.calls()[1].size, 56u);
  EXPECT_EQ(memory.calls()[2].size, 56u);
}

}  // namespace
