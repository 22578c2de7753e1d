// The floor of the integer layer: the inline limb routines at the edges of the 64-bit limb, the
// 32-bit conversions, the parity macro and the builtins, and the calls into GMP's natural-number
// layer and internals.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <random>
#include <string>

#include "arithmetic/gmp_natives.h"
#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/mpz/p_gmp_static.h"
#include "arithmetic/zephar_assembler.h"
#include "floor_test_support.h"
#include "gmp_floor_support.h"

using namespace floor_test;
using arithmetic::P_GMP_IMPL_STATIC;
using arithmetic::P_GMP_STATIC;

namespace {

// Fills destinations before a call, so that a limb written past the end, or one left unwritten,
// shows up in the comparisons.
constexpr mp_limb_t SENTINEL = 0x5A5A5A5A5A5A5A5A;

// ---------------------------------------------------------------- inline limb routines

struct ONE_LIMB_CASE {
  LIMBS up;
  mp_limb_t v;
  LIMBS expected;
  // What the routine must return: the carry out of the top limb for mpn_add_1, the borrow out of
  // it for mpn_sub_1.
  mp_limb_t carry;
};

TEST(InlineLimbRoutines, AddOneAtTheLimbEdges) {
  // The fourth case in numbers: 7 + (2^64 - 1) = 2^64 + 6, so limb 0 becomes 6 and the carry of 1
  // takes limb 1 from 5 to 6.
  const ONE_LIMB_CASE cases[] = {
      {{ONES, ONES}, 1, {0, 0}, 1},            // the carry runs out of the top
      {{ONES, 5, 9}, 1, {0, 6, 9}, 0},         // absorbed in limb 1, limb 2 copied
      {{ONES, ONES, ONES, 3}, 1, {0, 0, 0, 4}, 0},
      {{7, 5}, ONES, {6, 6}, 0},               // v itself makes the carry
      {{ONES - 1}, 1, {ONES}, 0},
      {{0}, ONES, {ONES}, 0},
      {{ONES}, ONES, {ONES - 1}, 1},
  };
  for (const auto& c : cases) {
    LIMBS up = c.up;
    // One limb longer than the operand: the last limb is not the routine's to write and must still
    // hold the sentinel afterwards.
    LIMBS rp(up.size() + 1, SENTINEL);
    EXPECT_EQ(P_GMP_STATIC::mpn_add_1(pointer_on(rp), pointer_on(up), static_cast<int32_t>(up.size()), c.v), c.carry);
    EXPECT_EQ(LIMBS(rp.begin(), rp.end() - 1), c.expected);
    EXPECT_EQ(rp.back(), SENTINEL);
    EXPECT_EQ(up, c.up);  // the source is read only
  }
}

TEST(InlineLimbRoutines, SubtractOneAtTheLimbEdges) {
  // In the last case limb 0 is TOP_BIT - (TOP_BIT + 1) = -1, which wraps to ONES with a borrow.
  // Limb 1 is 0 - 1, again ONES with a borrow, and limb 2 absorbs it: 1 - 1 = 0.
  const ONE_LIMB_CASE cases[] = {
      {{0, 0, 7}, 1, {ONES, ONES, 6}, 0},
      {{0}, 1, {ONES}, 1},                     // the borrow runs out of the top
      {{0, 0}, 1, {ONES, ONES}, 1},
      {{5, 9, 4}, 5, {0, 9, 4}, 0},            // no borrow, the rest copied
      {{3, 1}, ONES, {4, 0}, 0},
      {{TOP_BIT, 0, 1}, TOP_BIT + 1, {ONES, ONES, 0}, 0},
  };
  for (const auto& c : cases) {
    LIMBS up = c.up;
    LIMBS rp(up.size() + 1, SENTINEL);
    EXPECT_EQ(P_GMP_STATIC::mpn_sub_1(pointer_on(rp), pointer_on(up), static_cast<int32_t>(up.size()), c.v), c.carry);
    EXPECT_EQ(LIMBS(rp.begin(), rp.end() - 1), c.expected);
    EXPECT_EQ(rp.back(), SENTINEL);
  }
}

// Limbs are least significant first. xp has at least as many limbs as yp, which mpn_add and
// mpn_sub require, and the result has as many limbs as xp.
struct TWO_OPERAND_CASE {
  LIMBS xp;
  LIMBS yp;
  LIMBS expected;
  mp_limb_t carry;
};

TEST(InlineLimbRoutines, AddOfUnequalSizes) {
  const TWO_OPERAND_CASE cases[] = {
      {{1, 2, 3}, {}, {1, 2, 3}, 0},                        // ysize 0: every limb copied
      {{ONES, ONES}, {1, 0}, {0, 0}, 1},                    // ysize = xsize, carry out at once
      {{ONES, ONES, ONES}, {1}, {0, 0, 0}, 1},              // the carry propagates out of the top
      {{ONES, ONES, 5, 9}, {1}, {0, 0, 6, 9}, 0},
      {{TOP_BIT, 2}, {TOP_BIT}, {0, 3}, 0},
  };
  for (const auto& c : cases) {
    LIMBS xp = c.xp;
    LIMBS yp = c.yp;
    yp.push_back(SENTINEL);  // a limb pointer on an empty vector still needs an address
    LIMBS wp(xp.size() + 1, SENTINEL);
    // The size comes from c.yp, not from yp, whose extra limb is no part of the number. Passing
    // yp.size() would add the sentinel in as a top limb.
    EXPECT_EQ(P_GMP_STATIC::mpn_add(pointer_on(wp), pointer_on(xp), static_cast<int32_t>(xp.size()), pointer_on(yp),
                                    static_cast<int32_t>(c.yp.size())),
              c.carry);
    EXPECT_EQ(LIMBS(wp.begin(), wp.end() - 1), c.expected);
    EXPECT_EQ(wp.back(), SENTINEL);  // nothing is written beyond xsize
  }
}

TEST(InlineLimbRoutines, SubtractOfUnequalSizes) {
  // In the fifth case the subtrahend is 2^64: limb 0 stays 0, limbs 1 and 2 each borrow and become
  // ONES, and limb 3 pays with its 1.
  const TWO_OPERAND_CASE cases[] = {
      {{0, 0, 5}, {1}, {ONES, ONES, 4}, 0},
      {{0, 0}, {1}, {ONES, ONES}, 1},                       // the borrow runs out of the top
      {{3}, {5}, {ONES - 1}, 1},
      {{7, 8, 9}, {}, {7, 8, 9}, 0},
      {{0, 0, 0, 1}, {0, 1}, {0, ONES, ONES, 0}, 0},
      {{5, 7}, {5, 7}, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    LIMBS xp = c.xp;
    LIMBS yp = c.yp;
    yp.push_back(SENTINEL);
    LIMBS wp(xp.size() + 1, SENTINEL);
    EXPECT_EQ(P_GMP_STATIC::mpn_sub(pointer_on(wp), pointer_on(xp), static_cast<int32_t>(xp.size()), pointer_on(yp),
                                    static_cast<int32_t>(c.yp.size())),
              c.carry);
    EXPECT_EQ(LIMBS(wp.begin(), wp.end() - 1), c.expected);
    EXPECT_EQ(wp.back(), SENTINEL);
  }
}

TEST(InlineLimbRoutines, CompareIsUnsignedFromTheTopLimb) {
  struct CASE {
    LIMBS xp, yp;
    // Given apart from the vectors, so that a case can compare zero limbs of vectors whose
    // contents differ.
    int32_t n;
    int32_t expected;
  };
  // TOP_BIT against 1 tells an unsigned comparison from a signed one: read as signed, TOP_BIT is
  // negative and would come out smaller.
  const CASE cases[] = {
      {{TOP_BIT}, {1}, 1, 1},
      {{1}, {TOP_BIT}, 1, -1},
      {{ONES}, {ONES - 1}, 1, 1},
      {{1, 2}, {ONES, 1}, 2, 1},  // the top limb decides
      {{ONES, 1}, {0, 2}, 2, -1},
      {{5, TOP_BIT}, {5, TOP_BIT}, 2, 0},
      {{1, 9}, {2, 9}, 2, -1},
      {{3}, {4}, 0, 0},           // no limbs: equal
  };
  for (const auto& c : cases) {
    LIMBS xp = c.xp, yp = c.yp;
    EXPECT_EQ(P_GMP_STATIC::mpn_cmp(pointer_on(xp), pointer_on(yp), c.n), c.expected);
  }
}

// A limb drawn mostly from the edges of the limb.
mp_limb_t edge_limb(std::mt19937_64& random) {
  static constexpr mp_limb_t edges[] = {0, 1, 2, ONES, ONES - 1, TOP_BIT, TOP_BIT - 1, 0xFFFFFFFF, 0x100000000};
  // Nine of the twelve picks take an entry of the table; the other three draw a full random limb.
  // Edge values make long carry and borrow chains common, which uniform limbs would hardly ever
  // give.
  const auto pick = random() % 12;
  return pick < std::size(edges) ? edges[pick] : random();
}

LIMBS edge_limbs(std::mt19937_64& random, size_t n) {
  LIMBS limbs(n);
  for (auto& limb : limbs) limb = edge_limb(random);
  return limbs;
}

// Against GMP's own routines, both into a fresh destination and in place.
TEST(InlineLimbRoutines, AgreeWithGmpOnEdgeLimbs) {
  // The fixed seed makes every run draw the same operands, so a failure that prints its round can
  // be reproduced.
  std::mt19937_64 random(20240601);
  for (int round = 0; round < 3000; ++round) {
    const auto n = static_cast<int32_t>(1 + random() % 6);
    const LIMBS up = edge_limbs(random, static_cast<size_t>(n));
    const mp_limb_t v = edge_limb(random);
    for (bool in_place : {false, true}) {
      // In place, rp is up; else a destination of its own.
      LIMBS ours = up, theirs = up;
      LIMBS ours_out(up.size(), SENTINEL), theirs_out(up.size(), SENTINEL);
      // The references choose the destination once. Since they stay bound to the same vectors,
      // refilling those vectors below also resets the destinations for the subtraction.
      LIMBS& ours_rp = in_place ? ours : ours_out;
      LIMBS& theirs_rp = in_place ? theirs : theirs_out;
      ASSERT_EQ(P_GMP_STATIC::mpn_add_1(pointer_on(ours_rp), pointer_on(ours), n, v),
                gmp_mpn_add_1(theirs_rp.data(), theirs.data(), n, v))
          << round;
      ASSERT_EQ(ours_rp, theirs_rp) << round;

      // In place, the addition has overwritten the operands, so both sides go back to up before
      // the subtraction.
      ours = up;
      theirs = up;
      ours_out.assign(up.size(), SENTINEL);
      theirs_out.assign(up.size(), SENTINEL);
      ASSERT_EQ(P_GMP_STATIC::mpn_sub_1(pointer_on(ours_rp), pointer_on(ours), n, v),
                gmp_mpn_sub_1(theirs_rp.data(), theirs.data(), n, v))
          << round;
      ASSERT_EQ(ours_rp, theirs_rp) << round;
    }

    // Between 0 and n, so that the second operand is never longer than the first, as both
    // libraries' routines require.
    const auto ysize = static_cast<int32_t>(random() % (n + 1));
    // The extra limb gives yp an address even when ysize is 0; it is not counted in the size
    // passed on.
    LIMBS yp = edge_limbs(random, static_cast<size_t>(ysize) + 1);
    LIMBS ours(up.size(), SENTINEL), theirs(up.size(), SENTINEL);
    LIMBS xp = up;
    ASSERT_EQ(P_GMP_STATIC::mpn_add(pointer_on(ours), pointer_on(xp), n, pointer_on(yp), ysize),
              gmp_mpn_add(theirs.data(), up.data(), n, yp.data(), ysize));
    ASSERT_EQ(ours, theirs) << round;
    ours.assign(up.size(), SENTINEL);
    theirs.assign(up.size(), SENTINEL);
    ASSERT_EQ(P_GMP_STATIC::mpn_sub(pointer_on(ours), pointer_on(xp), n, pointer_on(yp), ysize),
              gmp_mpn_sub(theirs.data(), up.data(), n, yp.data(), ysize));
    ASSERT_EQ(ours, theirs) << round;
    // In place, as the addition routines of the layer call them.
    LIMBS ours_in_place = up, theirs_in_place = up;
    ASSERT_EQ(P_GMP_STATIC::mpn_add(pointer_on(ours_in_place), pointer_on(ours_in_place), n, pointer_on(yp), ysize),
              gmp_mpn_add(theirs_in_place.data(), theirs_in_place.data(), n, yp.data(), ysize));
    ASSERT_EQ(ours_in_place, theirs_in_place) << round;

    // Either unrelated limbs or the same limbs but one bit.
    LIMBS other = edge_limbs(random, static_cast<size_t>(n));
    // Unrelated limbs usually differ at the top already, which ends the comparison there. With a
    // single flipped bit, the limbs above it are equal and the scan has to go down to the changed
    // one.
    if (random() % 2) {
      other = up;
      other[random() % other.size()] ^= mp_limb_t{1} << (random() % 64);
    }
    ASSERT_EQ(P_GMP_STATIC::mpn_cmp(pointer_on(xp), pointer_on(other), n), gmp_mpn_cmp(up.data(), other.data(), n))
        << round;
  }
}

// Limbs whose first `writable` limbs lie at the end of a writable page and whose others lie on a
// read-only page: a routine that writes a limb that does not change faults.
class GUARDED_LIMBS {
 public:
  // Maps two pages and places the limbs across their border. With writable = 2, limbs 0 and 1 are
  // the last 16 bytes of the first page, and limb 2 starts the second page.
  GUARDED_LIMBS(const LIMBS& values, size_t writable) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    base_ = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    limbs_ = reinterpret_cast<mp_limb_t*>(static_cast<char*>(base_) + page_) - writable;
    // The values must be stored before the second page loses its write permission, or this loop
    // itself would fault.
    for (size_t i = 0; i < values.size(); ++i) limbs_[i] = values[i];
    mprotect(static_cast<char*>(base_) + page_, page_, PROT_READ);
  }
  // The object owns the mapping; a copy would unmap the same pages a second time.
  GUARDED_LIMBS(const GUARDED_LIMBS&) = delete;
  GUARDED_LIMBS& operator=(const GUARDED_LIMBS&) = delete;
  ~GUARDED_LIMBS() { munmap(base_, 2 * page_); }

  // Passed as both destination and source, it makes a call work in place.
  [[nodiscard]] LIMB_POINTER pointer() const { return pointer_on(limbs_); }
  // Reading works on both pages, so the unchanged limbs can be checked along with the changed
  // ones.
  [[nodiscard]] LIMBS values(size_t n) const { return LIMBS(limbs_, limbs_ + n); }

 private:
  size_t page_ = 0;
  void* base_ = nullptr;
  mp_limb_t* limbs_ = nullptr;
};

// Each case runs in a child process; exit code 0 when the results are right, a fault when a limb
// that does not change was written.
TEST(InlineLimbRoutinesDeathTest, InPlaceWritesOnlyTheLimbsThatChange) {
  // The child process then starts the test binary afresh and runs this test up to the statement,
  // rather than going on from a plain fork, which is unreliable when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [](const char* name, auto body) {
    // The cases share the one EXPECT_EXIT below, so its line number cannot tell them apart; the
    // trace adds the case's name to a failure.
    SCOPED_TRACE(name);
    // _Exit ends the child at once, without exit handlers or static destructors. Wrong results
    // give code 2 and a write fault ends the child by a signal; neither matches an exit with code
    // 0.
    EXPECT_EXIT({ std::_Exit(body() ? 0 : 2); }, testing::ExitedWithCode(0), "");
  };
  run("add_1, carry absorbed in limb 1", [] {
    GUARDED_LIMBS x({ONES, 5, 9, 11}, 2);
    return P_GMP_STATIC::mpn_add_1(x.pointer(), x.pointer(), 4, 1) == 0 && x.values(4) == LIMBS{0, 6, 9, 11};
  });
  // 3 + 1 = 4 leaves no carry, so limb 0 is the sole writable limb; copying limbs 1 and 2 onto
  // themselves would fault.
  run("add_1 without a carry", [] {
    GUARDED_LIMBS x({3, 5, 9}, 1);
    return P_GMP_STATIC::mpn_add_1(x.pointer(), x.pointer(), 3, 1) == 0 && x.values(3) == LIMBS{4, 5, 9};
  });
  run("sub_1, borrow absorbed in limb 1", [] {
    GUARDED_LIMBS x({0, 7, 9}, 2);
    return P_GMP_STATIC::mpn_sub_1(x.pointer(), x.pointer(), 3, 1) == 0 && x.values(3) == LIMBS{ONES, 6, 9};
  });
  // The carry turns limbs 0 and 1 into 0 and ends in limb 2, 5 + 1 = 6. Limb 3 lies on the
  // read-only page and keeps its 9.
  run("add, carry absorbed in limb 2", [] {
    GUARDED_LIMBS x({ONES, ONES, 5, 9}, 3);
    LIMBS y{1};
    return P_GMP_STATIC::mpn_add(x.pointer(), x.pointer(), 4, pointer_on(y), 1) == 0 &&
           x.values(4) == LIMBS{0, 0, 6, 9};
  });
  // The borrow turns limbs 0 and 1 into ONES and ends in limb 2, 5 - 1 = 4, again leaving limb 3
  // untouched.
  run("sub, borrow absorbed in limb 2", [] {
    GUARDED_LIMBS x({0, 0, 5, 9}, 3);
    LIMBS y{1};
    return P_GMP_STATIC::mpn_sub(x.pointer(), x.pointer(), 4, pointer_on(y), 1) == 0 &&
           x.values(4) == LIMBS{ONES, ONES, 4, 9};
  });
  // With no writable limbs, the number starts right at the read-only page. The values need no
  // check, since any store to them would already have faulted; y merely supplies an address for a
  // size of 0.
  run("add and sub of nothing", [] {
    GUARDED_LIMBS x({4, 2, 3}, 0);  // nothing may be written at all
    LIMBS y{SENTINEL};
    return P_GMP_STATIC::mpn_add(x.pointer(), x.pointer(), 3, pointer_on(y), 0) == 0 &&
           P_GMP_STATIC::mpn_sub(x.pointer(), x.pointer(), 3, pointer_on(y), 0) == 0;
  });
}

// ---------------------------------------------------------------- 32-bit conversions

TEST(IntegerConversions, LowLimbAndTheFitTestOfThirtyTwoBits) {
  struct CASE {
    LIMBS magnitude;
    bool negative;
    mp_limb_t low;
    bool fits;
  };
  // mpz_get_ui gives the whole 64-bit low limb of the magnitude, whatever the sign, while the fit
  // test has the limit 2^32 - 1. So 2^32 is returned in full but does not fit. For 2^64 + 7 the
  // low limb alone would fit, so the test must look at the size too.
  const CASE cases[] = {
      {{}, false, 0, true},
      {{4294967295}, false, 4294967295, true},
      {{4294967296}, false, 4294967296, false},
      {{1}, true, 1, false},
      {{5}, true, 5, false},
      {{ONES}, false, ONES, false},
      {{7, 1}, false, 7, false},  // 2^64 + 7
      {{7, 1}, true, 7, false},
  };
  for (const auto& c : cases) {
    const auto x = variable(c.magnitude, c.negative);
    EXPECT_EQ(P_GMP_STATIC::mpz_get_ui(*x), c.low);
    EXPECT_EQ(P_GMP_STATIC::mpz_fits_ulong_p(*x), c.fits);
  }
}

TEST(IntegerConversions, ZeroIgnoresWhatLimbZeroHolds) {
  const auto x = variable({});
  // The size stays 0 while limb 0 gets a nonzero value: zero is told by the size, and a routine
  // that read the limb without checking the size would return 42.
  x->item().mp_d().set_i_th(42, 0);
  EXPECT_EQ(P_GMP_STATIC::mpz_get_ui(*x), 0u);
  EXPECT_TRUE(P_GMP_STATIC::mpz_fits_ulong_p(*x));
}

// ---------------------------------------------------------------- parity and builtins

TEST(ParityMacro, FoldsTheTwoLowBytes) {
  struct CASE {
    uint32_t n, folded;
    int8_t parity;
  };
  // The macro xors the second byte into the lowest and takes the parity of that byte. For
  // 0x12345678, 0x78 ^ 0x56 = 0x2E, which has four one bits, so the parity is 0. The upper 16 bits
  // have no influence, as 65536 shows with parity 0.
  const CASE cases[] = {
      {3, 3, 0},          {256, 257, 1},      {65536, 65536, 0},  {0x80, 0x80, 1},
      {0x0101, 0x0100, 0}, {0xFF00, 0xFFFF, 0}, {0x12345678, 0x1234562E, 0}, {0xFFFF0001, 0xFFFF0001, 1},
  };
  for (const auto& c : cases) {
    memory::KV_INTEGER_8_ARRAY p;
    p.make(std::array{1});
    // Neither 0 nor 1, so a macro that failed to store the parity would be noticed.
    p.set_item(-1);
    memory::KV_NATURAL_32_ARRAY n;
    n.make(std::array{1});
    n.set_item(c.n);
    arithmetic::ZEPHAR_ASSEMBLER::ulong_parity(p, n);
    EXPECT_EQ(p.item(), c.parity) << c.n;
    EXPECT_EQ(n.item(), c.folded) << c.n;
  }
}

// Folded first by its caller, the macro gives the parity of all 32 bits.
TEST(ParityMacro, AfterTheCallersFoldGivesTheParityOfTheWord) {
  std::mt19937 random(7);
  memory::KV_INTEGER_8_ARRAY p;
  p.make(std::array{1});
  memory::KV_NATURAL_32_ARRAY n;
  n.make(std::array{1});
  for (int round = 0; round < 1000; ++round) {
    const uint32_t x = random();
    // The low half now holds the xor of both halves, which has the parity of the whole word. For x
    // = 0x00010000 this gives 0x00010001 and parity 1; unfolded, the macro would miss the bit and
    // give 0.
    n.set_item(x ^ (x >> 16));
    arithmetic::ZEPHAR_ASSEMBLER::ulong_parity(p, n);
    ASSERT_EQ(p.item(), std::popcount(x) & 1) << x;
  }
}

TEST(Builtins, LeadingAndTrailingZerosOfLimbsAndWords) {
  using arithmetic::S_BUILTIN_STATIC;
  // The argument's type selects the width: 1 has 63 leading zeros as a limb but 31 as a 32-bit
  // word. No case passes 0, for which the compiler's builtins define no result.
  EXPECT_EQ(S_BUILTIN_STATIC::builtin_clz(mp_limb_t{1}), 63);
  EXPECT_EQ(S_BUILTIN_STATIC::builtin_clz(TOP_BIT), 0);
  EXPECT_EQ(S_BUILTIN_STATIC::builtin_clz(mp_limb_t{0xFFFFFFFF}), 32);
  EXPECT_EQ(S_BUILTIN_STATIC::builtin_ctz(mp_limb_t{8}), 3);
  EXPECT_EQ(S_BUILTIN_STATIC::builtin_ctz(TOP_BIT), 63);
  EXPECT_EQ(S_BUILTIN_STATIC::builtin_ctz(mp_limb_t{0x100000000}), 32);
  EXPECT_EQ(S_BUILTIN_STATIC::builtin_clz(uint32_t{1}), 31);
  EXPECT_EQ(S_BUILTIN_STATIC::builtin_clz(uint32_t{0x80000000}), 0);
  EXPECT_EQ(S_BUILTIN_STATIC::builtin_ctz(uint32_t{8}), 3);
  EXPECT_EQ(S_BUILTIN_STATIC::builtin_ctz(uint32_t{0x80000000}), 31);
  // The second argument is a mere hint for branch prediction; the first comes back unchanged even
  // when the hint is wrong.
  EXPECT_EQ(S_BUILTIN_STATIC::builtin_expect(5, 0), 5);
  EXPECT_EQ(S_BUILTIN_STATIC::builtin_expect(0, 1), 0);
}

// ---------------------------------------------------------------- GMP's natural-number layer

TEST(NaturalNumberCalls, AdditionSubtractionAndShifts) {
  // Limb 0 is ONES + 1 = 0 with a carry, and limb 1 is 1 + 2 + 1 = 4.
  LIMBS u{ONES, 1}, v{1, 2}, r(2);
  EXPECT_EQ(P_GMP_STATIC::mpn_add_n(pointer_on(r), pointer_on(u), pointer_on(v), 2), 0u);
  EXPECT_EQ(r, (LIMBS{0, 4}));
  u = {ONES, ONES}, v = {1, 0};
  EXPECT_EQ(P_GMP_STATIC::mpn_add_n(pointer_on(r), pointer_on(u), pointer_on(v), 2), 1u);
  EXPECT_EQ(r, (LIMBS{0, 0}));
  u = {0, 0};
  EXPECT_EQ(P_GMP_STATIC::mpn_sub_n(pointer_on(r), pointer_on(u), pointer_on(v), 2), 1u);
  EXPECT_EQ(r, (LIMBS{ONES, ONES}));

  u = {TOP_BIT | 1, 1};
  // The top bit of limb 0 moves into limb 1: 2 * 1 + 1 = 3. The return value holds the bits
  // shifted out of the top limb, here none.
  EXPECT_EQ(P_GMP_STATIC::mpn_lshift(pointer_on(r), pointer_on(u), 2, 1), 0u);
  EXPECT_EQ(r, (LIMBS{2, 3}));
  u = {0, TOP_BIT};
  // Shifting by 63 pushes the upper 63 bits of limb 1 out. They come back in the low end of the
  // returned limb, so bit 63 appears there as bit 62.
  EXPECT_EQ(P_GMP_STATIC::mpn_lshift(pointer_on(r), pointer_on(u), 2, 63), TOP_BIT >> 1);
  EXPECT_EQ(r, (LIMBS{0, 0}));
  u = {1, 3};
  // A right shift returns the lost bits at the high end of a limb: the 1 dropped from limb 0 comes
  // back as TOP_BIT. The low bit of 3 becomes the top bit of limb 0.
  EXPECT_EQ(P_GMP_STATIC::mpn_rshift(pointer_on(r), pointer_on(u), 2, 1), TOP_BIT);
  EXPECT_EQ(r, (LIMBS{TOP_BIT, 1}));

  u = {9, 8, 7};
  LIMBS copy(3);
  P_GMP_STATIC::mpn_copyi(pointer_on(copy), pointer_on(u), 3);
  EXPECT_EQ(copy, u);
}

TEST(NaturalNumberCalls, ProductsAndSquares) {
  LIMBS u{ONES, ONES}, r(3, SENTINEL);
  // (2^128 - 1)(2^64 - 1) has the limbs 1, ONES, ONES - 1. mpn_mul_1 stores two of them and hands
  // back the third, so r[2] must keep the sentinel.
  EXPECT_EQ(P_GMP_STATIC::mpn_mul_1(pointer_on(r), pointer_on(u), 2, ONES), ONES - 1);
  EXPECT_EQ(LIMBS(r.begin(), r.begin() + 2), (LIMBS{1, ONES}));
  EXPECT_EQ(r[2], SENTINEL);

  LIMBS v{ONES};
  // The same product through mpn_mul, which also stores the top limb that it returns: the
  // destination needs room for 2 + 1 limbs.
  EXPECT_EQ(P_GMP_STATIC::mpn_mul(pointer_on(r), pointer_on(u), 2, pointer_on(v), 1), ONES - 1);
  EXPECT_EQ(r, (LIMBS{1, ONES, ONES - 1}));

  // A square takes twice the limbs of its operand: (2^64 - 1)^2 = 2^128 - 2^65 + 1, that is ONES -
  // 1 above 1.
  LIMBS square(2);
  P_GMP_STATIC::mpn_sqr(pointer_on(square), pointer_on(v), 1);
  EXPECT_EQ(square, (LIMBS{1, ONES - 1}));
}

TEST(NaturalNumberCalls, DivisionByOneLimbAndQuotients) {
  LIMBS n{ONES, ONES, ONES}, q(3);
  // The 0 asks for no fraction limbs, so q receives just the three integer limbs; the return value
  // is the remainder.
  EXPECT_EQ(P_GMP_STATIC::mpn_divrem_1(pointer_on(q), 0, pointer_on(n), 3, 10'000'000'000'000'000'000u),
            2355444464034512895u);  // (2^192 - 1) mod 10^19
  EXPECT_EQ(q, (LIMBS{0x5663d3c7a0d865ca, 0xd83c94fb6d2ac34a, 1}));

  // 3^100 / 7^30.
  LIMBS np{0xd6947d55cf3813d1, 0x673768565b41f775, 0x5a4653ca}, dp{0x15e1e1b36ff883d1, 0x12a4e4};
  // Three limbs divided by two give a quotient of at most 3 - 2 + 1 = 2 limbs. The scratch space
  // has one limb more than the dividend.
  LIMBS quotient(2, SENTINEL), scratch(4);
  P_GMP_IMPL_STATIC::mpn_div_q(pointer_on(quotient), pointer_on(np), 3, pointer_on(dp), 2, pointer_on(scratch));
  EXPECT_EQ(quotient, (LIMBS{0x8d2a346e19a449ec, 0x4d7}));
}

TEST(NaturalNumberCalls, DigitValuesOfGetStr) {
  memory::KV_NATURAL_8_ARRAY str;
  str.make(std::array{64});
  LIMBS u{0, 1};  // 2^64
  ASSERT_EQ(P_GMP_STATIC::mpn_get_str(str, 10, pointer_on(u), 2), 20u);
  std::string text;
  // mpn_get_str stores digit values, most significant first, not characters, so '0' has to be
  // added to each.
  for (int32_t i = 0; i < 20; ++i) text += static_cast<char>('0' + str.i_th(i));
  EXPECT_EQ(text, "18446744073709551616");

  // Set anew because a conversion to a base that is not a power of 2 may destroy its input limbs.
  u = {0xABC};
  ASSERT_EQ(P_GMP_STATIC::mpn_get_str(str, 16, pointer_on(u), 1), 3u);
  EXPECT_EQ(str.i_th(0), 10);
  EXPECT_EQ(str.i_th(1), 11);
  EXPECT_EQ(str.i_th(2), 12);
  EXPECT_EQ(u[0], 0xABCu);  // a power of 2 leaves the limbs alone
}

// ---------------------------------------------------------------- GMP's internals

TEST(GmpInternals, DivisionByZeroRaisesAndSetsGmpsFlag) {
  // The error word is global to the process, so flags left by earlier code would spoil the exact
  // comparisons below.
  clear_gmp_error_word();
  try {
    P_GMP_IMPL_STATIC::__gmp_divide_by_zero();
    // Reached if the call comes back normally, which must not pass for success.
    ADD_FAILURE() << "returned";
  } catch (const runtime::EXCEPTION& e) {
    EXPECT_EQ(e.code(), runtime::EXCEPTION_CODE::INTEGER_DIVISION);
    EXPECT_EQ(e.message(), "Integer division by Zero");
  }
  // Both accessors must see the same word, GMP's own.
  EXPECT_EQ(gmp_error_word(), 2);
  EXPECT_EQ(arithmetic::native::error_flags(), 2);

  // The flag is or-ed in: flags set before stay.
  arithmetic::native::or_error_flags(1);
  // The word holds 2 from the first call and 1 from the line above; or-ing 2 in again gives 3,
  // where an assignment would leave 2.
  EXPECT_THROW(P_GMP_IMPL_STATIC::__gmp_divide_by_zero(), runtime::EXCEPTION);
  EXPECT_EQ(gmp_error_word(), 3);
  // Leaves no flags behind for tests that run later in the same process.
  clear_gmp_error_word();
}

TEST(GmpInternals, DigitBaseTableViewsAreNewOnEveryCall) {
  const auto first = P_GMP_IMPL_STATIC::mp_bases();
  const auto second = P_GMP_IMPL_STATIC::mp_bases();
  // Two distinct view objects, yet the same address inside: the table itself is not copied.
  EXPECT_NE(first.ptr(), second.ptr());
  EXPECT_EQ(first->c_pointer(), second->c_pointer());
  EXPECT_EQ(first->c_pointer(), arithmetic::native::mp_bases());
  // One entry for each index from 0 to 256, so that a base can serve directly as the index.
  EXPECT_EQ(first->total_count(), 257);
  EXPECT_EQ(first->element_size(), arithmetic::PD_BASES::size);
  EXPECT_EQ(first->byte_count(), 257 * arithmetic::PD_BASES::size);
  EXPECT_FALSE(first->is_allocated_memory());  // a view: GMP's table is never freed
}

}  // namespace
