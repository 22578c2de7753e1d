// Integer variables: creation, growth and its bound, copy, negation and comparison.
#include <gtest/gtest.h>

#include <random>

#include "arithmetic/mpz/p_cmp_static.h"
#include "arithmetic/mpz/p_neg_static.h"
#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz/p_set_static.h"
#include "arithmetic/mpz/p_set_ui_static.h"
#include "floor_test_support.h"
#include "gmp_floor_support.h"

using namespace floor_test;
using arithmetic::P_CMP_STATIC;
using arithmetic::P_NEG_STATIC;
using arithmetic::P_REALLOC_STATIC;
using arithmetic::P_SET_STATIC;
using arithmetic::P_SET_UI_STATIC;

namespace {

// The state of a variable that a failed or a trivial operation must leave alone.
struct SNAPSHOT {
  // `size` is kept with its sign, so a flipped sign counts as a change even when the limbs are the
  // same.
  int32_t alloc, size;
  void* block;
  // A copy of the limbs, so that a later write into the same block still shows as a difference;
  // `block` is compared as an address only.
  LIMBS limbs;
  bool operator==(const SNAPSHOT&) const = default;
};

SNAPSHOT snapshot(const MPZ_REF& x) { return {alloc_of(x), size_of(x), block_of(x), limbs_of(x)}; }

TEST(IntegerVariable, NewVariableHoldsZeroInOneLimb) {
  const auto x = MPZ_REF::new_zero();
  EXPECT_EQ(alloc_of(*x), 1);
  EXPECT_EQ(size_of(*x), 0);
  EXPECT_NE(block_of(*x), nullptr);
  EXPECT_TRUE(x->is_allocated_memory());
  EXPECT_EQ(x->total_count(), 1);
  x->item().mp_d().set_i_th(ONES, 0);  // limb 0 is writable without growth
}

TEST(Realloc, CountsBelowOneAskForOneLimb) {
  for (int32_t count : {0, -1, -67108864, INT32_MIN}) {
    // The variable is made before the counting starts, so whatever its creation allocates is not
    // among the calls.
    const auto x = variable({});
    COUNTING_MEMORY_FUNCTIONS memory;
    const memory::KV_VOID_POINTER p = P_REALLOC_STATIC::_mpz_realloc(*x, count);
    ASSERT_EQ(memory.calls().size(), 1u) << count;
    EXPECT_EQ(memory.calls()[0].kind, MEMORY_CALL::KIND::REALLOCATE);
    // The variable already has one limb, 8 bytes, yet the reallocate function is still called with
    // the same size. Unlike MPZ_REALLOC, _mpz_realloc does not skip a request that changes
    // nothing.
    EXPECT_EQ(memory.calls()[0].old_size, 8u);
    EXPECT_EQ(memory.calls()[0].size, 8u);
    EXPECT_EQ(alloc_of(*x), 1);
    EXPECT_EQ(p.c_pointer(), block_of(*x));
  }
}

TEST(Realloc, KeepsAValueThatFitsAndDropsOneThatDoesNot) {
  const auto x = variable({1, 2, 3}, true);
  P_REALLOC_STATIC::_mpz_realloc(*x, 5);
  EXPECT_EQ(alloc_of(*x), 5);
  EXPECT_EQ(size_of(*x), -3);
  EXPECT_EQ(limbs_of(*x), (LIMBS{1, 2, 3}));
  P_REALLOC_STATIC::_mpz_realloc(*x, 3);  // exactly |size|: kept
  EXPECT_EQ(alloc_of(*x), 3);
  EXPECT_EQ(limbs_of(*x), (LIMBS{1, 2, 3}));
  EXPECT_EQ(size_of(*x), -3);
  P_REALLOC_STATIC::_mpz_realloc(*x, 2);  // fewer limbs than |size|: zero
  EXPECT_EQ(alloc_of(*x), 2);
  // A value that does not fit is not cut down to its low limbs: three limbs in an allocation of
  // two become zero.
  EXPECT_EQ(size_of(*x), 0);
}

TEST(Realloc, TheGrowthRequestOnlyGrows) {
  const auto x = variable({1, 2, 3});
  const SNAPSHOT before = snapshot(*x);
  {
    COUNTING_MEMORY_FUNCTIONS memory;
    // 3 equals the allocation and the next two counts are below it, so none of them reaches the
    // memory functions. Through _mpz_realloc the 0 would become a request for one limb and the
    // value would be lost.
    P_REALLOC_STATIC::MPZ_REALLOC(*x, 3);
    P_REALLOC_STATIC::MPZ_REALLOC(*x, 0);
    P_REALLOC_STATIC::MPZ_REALLOC(*x, -5);
    EXPECT_TRUE(memory.calls().empty());
  }
  EXPECT_EQ(snapshot(*x), before);
  P_REALLOC_STATIC::MPZ_REALLOC(*x, 4);
  EXPECT_EQ(alloc_of(*x), 4);
  EXPECT_EQ(limbs_of(*x), (LIMBS{1, 2, 3}));
}

TEST(Realloc, AboveTheLimbBoundReportsAndLeavesTheVariable) {
  // 67108864 is the first count refused; 67108863 is accepted in a test below. INT32_MAX covers
  // the far end, where a size in bytes no longer fits 32 bits.
  for (int32_t count : {67108864, 67108865, INT32_MAX}) {
    SCOPED_TRACE(count);
    const auto x = variable({5, 6}, true);
    const SNAPSHOT before = snapshot(*x);
    COUNTING_MEMORY_FUNCTIONS memory;
    // The report goes to stderr before the exception arrives here, so the capture starts ahead of
    // the call. It is read after the handler, which ends it whether or not the call raised.
    testing::internal::CaptureStderr();
    bool raised = false;
    try {
      P_REALLOC_STATIC::_mpz_realloc(*x, count);
    } catch (const runtime::EXCEPTION&) {
      raised = true;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gmp: overflow in mpz type\n");
    EXPECT_TRUE(raised);
    // The bound is checked before any memory is asked for, which is why a refused request can
    // leave allocation, size, block and limbs as they were.
    EXPECT_TRUE(memory.calls().empty());
    EXPECT_EQ(snapshot(*x), before);
  }
}

TEST(Realloc, TheGrowthRequestMeetsTheBoundToo) {
  const auto x = variable({5});
  testing::internal::CaptureStderr();
  EXPECT_THROW(P_REALLOC_STATIC::MPZ_REALLOC(*x, 67108864), runtime::EXCEPTION);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "gmp: overflow in mpz type\n");
  EXPECT_EQ(limbs_of(*x), (LIMBS{5}));
}

// The largest legal count passes the bound: the request reaches the reallocate function, which
// here refuses to allocate it and hands the old block back.
TEST(Realloc, TheLargestLegalCountPassesTheBound) {
  const auto x = variable({5});
  {
    COUNTING_MEMORY_FUNCTIONS memory;
    // The limit is 1048576 bytes, far below the request of 67108863 * 8 = 536870904, so the size
    // is seen by the function but never allocated.
    memory.set_reallocate_limit(1 << 20);
    testing::internal::CaptureStderr();
    P_REALLOC_STATIC::_mpz_realloc(*x, 67108863);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(memory.calls().size(), 1u);
    EXPECT_EQ(memory.calls()[0].old_size, 8u);
    EXPECT_EQ(memory.calls()[0].size, 536870904u);
  }
  // The record now claims 67108863 limbs on a block of one. Nothing may write past limb 0
  // meanwhile, and the count has to be put right before the variable ends.
  EXPECT_EQ(alloc_of(*x), 67108863);
  x->item().set_mp_alloc(1);  // the block really has one limb
}

TEST(Set, CopiesTheValueAndGrowsTheDestination) {
  const auto u = variable({ONES, 0, 7}, true);
  const auto w = variable({9});
  // The destination starts with one limb, so the copy must grow it to three first. The zero limb
  // in the middle has to be carried over like the others.
  P_SET_STATIC::mpz_set(*w, *u);
  EXPECT_EQ(size_of(*w), -3);
  EXPECT_EQ(alloc_of(*w), 3);
  EXPECT_EQ(limbs_of(*w), (LIMBS{ONES, 0, 7}));
  EXPECT_NE(block_of(*w), block_of(*u));
  EXPECT_EQ(limbs_of(*u), (LIMBS{ONES, 0, 7}));
}

TEST(Set, OntoItselfAndFromZeroTouchNoMemory) {
  const auto x = variable({3, 4}, true);
  const SNAPSHOT before = snapshot(*x);
  const auto zero = variable({});
  const auto w = variable({8});
  const void* w_block = block_of(*w);
  {
    COUNTING_MEMORY_FUNCTIONS memory;
    P_SET_STATIC::mpz_set(*x, *x);
    P_SET_STATIC::mpz_set(*w, *zero);
    EXPECT_TRUE(memory.calls().empty());
  }
  EXPECT_EQ(snapshot(*x), before);
  EXPECT_EQ(size_of(*w), 0);
  // Setting from zero changes only the size; the allocation and block of `w` stay for later use.
  EXPECT_EQ(alloc_of(*w), 1);
  EXPECT_EQ(block_of(*w), w_block);
}

TEST(SetUi, StoresOneLimbOrZero) {
  const auto x = variable({1, 2, 3}, true);
  P_SET_UI_STATIC::mpz_set_ui(*x, 0);
  EXPECT_EQ(size_of(*x), 0);
  // Limb 0 held 1 before the call, so the zero is really stored there although a size of 0 means
  // that no limb counts.
  EXPECT_EQ(x->item().mp_d().i_th(0), 0u);
  P_SET_UI_STATIC::mpz_set_ui(*x, 0xFFFFFFFF);
  EXPECT_EQ(size_of(*x), 1);
  EXPECT_EQ(limbs_of(*x), (LIMBS{0xFFFFFFFF}));
  // A shorter value does not shrink the variable: the three limbs stay allocated for one in use.
  EXPECT_EQ(alloc_of(*x), 3);
}

TEST(Neg, ZeroStaysZeroAndInPlaceOnlyFlipsTheSign) {
  const auto zero = variable({});
  const auto w = variable({4});
  P_NEG_STATIC::mpz_neg(*w, *zero);
  EXPECT_EQ(size_of(*w), 0);
  P_NEG_STATIC::mpz_neg(*zero, *zero);
  EXPECT_EQ(size_of(*zero), 0);

  const auto x = variable({ONES, 2});
  const void* block = block_of(*x);
  {
    COUNTING_MEMORY_FUNCTIONS memory;
    // The sign lives only in the size, so negating in place is 2 to -2 with neither a limb copied
    // nor memory asked for.
    P_NEG_STATIC::mpz_neg(*x, *x);
    EXPECT_TRUE(memory.calls().empty());
  }
  EXPECT_EQ(size_of(*x), -2);
  EXPECT_EQ(block_of(*x), block);
  EXPECT_EQ(limbs_of(*x), (LIMBS{ONES, 2}));
  P_NEG_STATIC::mpz_neg(*x, *x);
  EXPECT_EQ(size_of(*x), 2);
}

TEST(Neg, IntoAnotherVariableCopiesTheLimbs) {
  const auto u = variable({1, 2, 3}, true);
  const auto w = variable({});
  // The one limb of `w` has to grow to three before the copy, and the operand must keep its own
  // sign.
  P_NEG_STATIC::mpz_neg(*w, *u);
  EXPECT_EQ(size_of(*w), 3);
  EXPECT_EQ(limbs_of(*w), (LIMBS{1, 2, 3}));
  EXPECT_NE(block_of(*w), block_of(*u));
  EXPECT_EQ(size_of(*u), -3);
}

// Variables holding the same value are still different variables.
TEST(Neg, EqualValuesInDifferentVariables) {
  const auto u = variable({5, 6});
  const auto w = variable({5, 6});
  P_NEG_STATIC::mpz_neg(*w, *u);
  EXPECT_EQ(size_of(*w), -2);
  // Whether the call is in place has to be decided by the variable and not by its value; otherwise
  // the operand's sign could be the one flipped.
  EXPECT_EQ(size_of(*u), 2);
}

TEST(Cmp, SizeDifferenceOrTheLimbsFromTheTop) {
  struct CASE {
    LIMBS u;
    bool u_negative;
    LIMBS v;
    bool v_negative;
    int32_t expected;
  };
  // When the signed sizes differ, the result is their difference: 1 - (-1) = 2, and -1 - 2 = -3.
  // When they agree, the first unequal limb from the top gives 1 or -1, turned round for negative
  // values: of -3 and -5 the first is greater, so 1.
  const CASE cases[] = {
      {{5}, false, {5}, true, 2},
      {{0, 1}, false, {1}, false, 1},  // 2^64 against 1
      {{3}, true, {5}, true, 1},
      {{5}, true, {3}, true, -1},
      {{7, 9}, false, {7, 9}, false, 0},
      {{7, 9}, true, {7, 9}, true, 0},
      {{}, false, {}, false, 0},
      {{}, false, {1}, true, 1},
      {{1}, true, {0, 1}, false, -3},
      {{TOP_BIT}, false, {1}, false, 1},  // limbs compare unsigned
      {{ONES, 1}, false, {0, 2}, false, -1},
      {{ONES, 1}, true, {0, 2}, true, 1},
  };
  for (const auto& c : cases) {
    const auto u = variable(c.u, c.u_negative);
    const auto v = variable(c.v, c.v_negative);
    EXPECT_EQ(P_CMP_STATIC::mpz_cmp(*u, *v), c.expected);
  }
  const auto x = variable({4, 4}, true);
  EXPECT_EQ(P_CMP_STATIC::mpz_cmp(*x, *x), 0);
}

// Reduces a result to -1, 0 or 1, since only the sign of a comparison is the same from one
// implementation to another: 2 becomes 1 and -3 becomes -1.
int sign(int x) { return (x > 0) - (x < 0); }

TEST(Cmp, SignAgreesWithGmp) {
  // The fixed seed repeats the same operands on every run, so the round number in a failure
  // message is enough to find the case again.
  std::mt19937_64 random(99);
  // The top bit and the value just below it are neighbours as unsigned limbs but far apart as
  // signed ones, so a signed comparison would show.
  const mp_limb_t edges[] = {1, 2, ONES, TOP_BIT, TOP_BIT - 1};
  const auto draw = [&] {
    LIMBS limbs(random() % 4);
    // Two limbs in three come from the edge values, which makes equal limbs, and so comparisons
    // that go further down, frequent.
    for (auto& limb : limbs) limb = random() % 3 ? edges[random() % std::size(edges)] : random();
    return limbs;
  };
  for (int round = 0; round < 2000; ++round) {
    const LIMBS a = draw();
    // One time in three `b` starts as a copy of `a`. Half of the nonempty values then get one bit
    // flipped, which yields pairs that are equal or differ in a single bit at any height.
    LIMBS b = random() % 3 ? draw() : a;
    if (!b.empty() && random() % 2) b[random() % b.size()] ^= mp_limb_t{1} << (random() % 64);
    // The flip can clear the top limb, as bit 0 does in a limb of 1, and a value must not have a
    // zero limb on top.
    if (!b.empty() && b.back() == 0) b.back() = 1;
    // An empty value is zero and has no sign, so it is never drawn as negative.
    const bool a_negative = !a.empty() && random() % 2;
    const bool b_negative = !b.empty() && random() % 2;
    const auto u = variable(a, a_negative);
    const auto v = variable(b, b_negative);
    ASSERT_EQ(sign(P_CMP_STATIC::mpz_cmp(*u, *v)), sign(gmp_mpz_cmp(a, a_negative, b, b_negative))) << round;
  }
}

}  // namespace
