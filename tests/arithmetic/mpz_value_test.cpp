// MPZ, the integer value the calculator computes with: fresh results, untouched operands, deep
// copies and the one shared copy, comparisons, the 32-bit conversions, division by zero, the
// decimal text, and the zero that moved-from values share, up to its release at exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "gmp_floor_support.h"
#include "mpz_test_support.h"
#include "support/raised.h"

namespace {

using namespace mpz_test;

// 60 digits need 197 bits, so this value fills four 64-bit limbs and is negative. Dropping its
// first character gives the positive value of the same magnitude.
const std::string big_text = "-123456789012345678901234567890123456789012345678901234567890";

TEST(MpzValue, DefaultIsZeroWithTextZero) {
  const MPZ zero;
  EXPECT_EQ(value_of(zero), VALUE{});
  EXPECT_EQ(zero.out(), "0");
  EXPECT_TRUE(zero.is_equal(MPZ()));
  // Zero uses no limb but must still have one allocated, which the value comparison above cannot
  // show.
  EXPECT_EQ(normal_form_fault(*zero.mpz()), "");
}

TEST(MpzValue, Text) {
  EXPECT_EQ(mpz_of("-7").out(), "-7");
  // Reached by arithmetic instead of parsing: 0 + 10, to the power 30, takes about 100 bits and so
  // spills into a second limb.
  EXPECT_EQ(MPZ().plus_natural(10).power(30).out(), "1" + std::string(30, '0'));
  EXPECT_EQ(mpz_of(big_text).out(), big_text);
  // 2^64 - 1, the largest value that fits in one limb.
  EXPECT_EQ(mpz_of("0xFFFFFFFFFFFFFFFF").out(), "18446744073709551615");
}

// Each operator with its reference, on operands a and b (n from b's low 32 bits, never 0).
struct OPERATOR {
  const char* name;
  // One signature for all operators lets a single loop drive them; an entry ignores the arguments
  // it has no use for.
  std::function<MPZ(const MPZ&, const MPZ&, uint32_t)> ours;
  // Works on the plain values of a and b, so it shares no variable with `ours`.
  std::function<VALUE(const VALUE&, const VALUE&, uint32_t)> reference;
};

std::vector<OPERATOR> operators() {
  return {
      {"plus", [](const MPZ& a, const MPZ& b, uint32_t) { return a.plus(b); },
       [](const VALUE& a, const VALUE& b, uint32_t) { return oracle::add(a, b); }},
      {"minus", [](const MPZ& a, const MPZ& b, uint32_t) { return a.minus(b); },
       [](const VALUE& a, const VALUE& b, uint32_t) { return oracle::sub(a, b); }},
      {"product", [](const MPZ& a, const MPZ& b, uint32_t) { return a.product(b); },
       [](const VALUE& a, const VALUE& b, uint32_t) { return oracle::mul(a, b); }},
      {"quotient", [](const MPZ& a, const MPZ& b, uint32_t) { return a.quotient(b); },
       [](const VALUE& a, const VALUE& b, uint32_t) { return oracle::tdiv_q(a, b); }},
      {"opposite", [](const MPZ& a, const MPZ&, uint32_t) { return a.opposite(); },
       [](const VALUE& a, const VALUE&, uint32_t) { return oracle::sub(VALUE{}, a); }},
      {"power", [](const MPZ& a, const MPZ&, uint32_t) { return a.power(5); },
       [](const VALUE& a, const VALUE&, uint32_t) { return oracle::pow_ui(a, 5); }},
      {"plus_natural", [](const MPZ& a, const MPZ&, uint32_t n) { return a.plus_natural(n); },
       [](const VALUE& a, const VALUE&, uint32_t n) { return oracle::add_ui(a, n); }},
      {"minus_natural", [](const MPZ& a, const MPZ&, uint32_t n) { return a.minus_natural(n); },
       [](const VALUE& a, const VALUE&, uint32_t n) { return oracle::sub_ui(a, n); }},
      {"product_natural", [](const MPZ& a, const MPZ&, uint32_t n) { return a.product_natural(n); },
       [](const VALUE& a, const VALUE&, uint32_t n) { return oracle::mul_ui(a, n); }},
      {"quotient_natural", [](const MPZ& a, const MPZ&, uint32_t n) { return a.quotient_natural(n); },
       [](const VALUE& a, const VALUE&, uint32_t n) {
         // The reference also reports a remainder, which is dropped because quotient_natural
         // returns the quotient alone.
         uint32_t remainder = 0;
         return oracle::tdiv_q_ui(a, n, remainder);
       }},
  };
}

TEST(MpzValue, OperatorsGiveFreshValuesAndLeaveOperandsUnchanged) {
  // No second operand is 0, since both sides divide by it. The pairs cover a zero result from two
  // variables (12 - 12), a quotient of 0 (1 by the four-limb value) and a borrow that shortens the
  // result: 2^64 - (2^32 - 1) goes from two limbs to one.
  const std::vector<std::pair<std::string, std::string>> operands = {
      {"0", "3"},   {"-7", "2"},  {"7", "-2"}, {big_text, "-98765432109876543210987"},
      {"12", "12"}, {"1", big_text}, {"0x10000000000000000", "0xFFFFFFFF"},
  };
  for (const auto& [a_text, b_text] : operands) {
    const MPZ a = mpz_of(a_text), b = mpz_of(b_text);
    // The snapshots hold the allocation and limb address besides the value, so an operand that was
    // merely reallocated is noticed too.
    const SNAPSHOT a_before = snapshot(*a.mpz()), b_before = snapshot(*b.mpz());
    // The low bits are those of the magnitude, so b = -2 gives n = 2. The lower bound of 1 keeps
    // quotient_natural away from a zero divisor whatever pair is added.
    const uint32_t n = std::max(b.to_natural_32(), 1u);
    for (const OPERATOR& op : operators()) {
      const std::string what = std::string(op.name) + " (" + a_text + ", " + b_text + ")";
      const MPZ result = op.ours(a, b, n);
      // Equal values would not reveal a result that shares an operand's variable; comparing
      // addresses does.
      EXPECT_NE(result.mpz().ptr(), a.mpz().ptr()) << what;
      EXPECT_NE(result.mpz().ptr(), b.mpz().ptr()) << what;
      // The reference reads a and b after the operation has run, so this comparison depends on the
      // snapshot checks below to show that they still hold their original values.
      EXPECT_EQ(value_of(result), op.reference(value_of(a), value_of(b), n)) << what;
      EXPECT_EQ(normal_form_fault(*result.mpz()), "") << what;
      EXPECT_EQ(snapshot(*a.mpz()), a_before) << what;
      EXPECT_EQ(snapshot(*b.mpz()), b_before) << what;
    }
    // The same value on both sides.
    const MPZ square = a.product(a);
    EXPECT_EQ(value_of(square), oracle::mul(value_of(a), value_of(a))) << a_text;
    // Both operands are one variable here, and the difference must still come out as a proper
    // zero.
    EXPECT_TRUE(a.minus(a).is_equal(MPZ())) << a_text;
    EXPECT_EQ(snapshot(*a.mpz()), a_before);
  }
}

TEST(MpzValue, SignsAndZerosOfResults) {
  const MPZ minus_seven = mpz_of("-7"), seven = mpz_of("7"), two = mpz_of("2"), minus_two = mpz_of("-2");
  // Division truncates toward zero: -7 / 2 is -3.5 and gives -3, where rounding down would give
  // -4.
  EXPECT_EQ(minus_seven.quotient(two).out(), "-3");
  EXPECT_EQ(seven.quotient(minus_two).out(), "-3");
  EXPECT_EQ(minus_seven.quotient_natural(2).out(), "-3");
  EXPECT_EQ(MPZ().minus_natural(5).out(), "-5");
  const MPZ zero_sum = mpz_of("-3").plus_natural(3);
  EXPECT_TRUE(zero_sum.is_equal(MPZ()));
  // Checks the representation as well as equality: after -3 + 3 the size must be 0, with no zero
  // limb left in use.
  EXPECT_EQ(value_of(zero_sum), VALUE{});
  // 0 to the power 0 is defined as 1 here.
  EXPECT_EQ(MPZ().power(0).out(), "1");
  EXPECT_EQ(minus_two.power(3).out(), "-8");
  EXPECT_EQ(MPZ().opposite().out(), "0");
  // Negating zero must leave size 0, as there is no negative zero.
  EXPECT_EQ(value_of(MPZ().opposite()), VALUE{});
  EXPECT_EQ(seven.opposite().out(), "-7");
}

TEST(MpzValue, CopyIsDeepAndSharedShares) {
  const MPZ a = mpz_of(big_text);
  const MPZ copied(a);
  EXPECT_NE(copied.mpz().ptr(), a.mpz().ptr());
  // Separate variables could still point at one limb block, so the blocks are compared as well.
  EXPECT_NE(limbs_of(*copied.mpz()), limbs_of(*a.mpz()));
  EXPECT_TRUE(copied.is_equal(a));

  // Starts as an existing zero so that assignment is exercised and not the copy constructor.
  MPZ assigned;
  assigned = a;
  EXPECT_NE(assigned.mpz().ptr(), a.mpz().ptr());
  EXPECT_TRUE(assigned.is_equal(a));

  MPZ explicit_copy = mpz_of("5");
  // Replaces a value that is already there, so nothing of the 5 may remain.
  explicit_copy.copy(a);
  EXPECT_NE(explicit_copy.mpz().ptr(), a.mpz().ptr());
  EXPECT_EQ(explicit_copy.out(), big_text);

  // A copy of itself keeps the value, in a variable of its own.
  MPZ self = mpz_of("-42");
  // Kept for its address alone; it is not dereferenced after the copy.
  const MPZ_REF* before = self.mpz().ptr();
  self.copy(self);
  EXPECT_EQ(self.out(), "-42");
  EXPECT_NE(self.mpz().ptr(), before);

  const MPZ shared = MPZ::shared(a);
  // Here the same variable is expected, the opposite of the copies above.
  EXPECT_EQ(shared.mpz().ptr(), a.mpz().ptr());
  EXPECT_TRUE(shared.is_equal(a));
}

TEST(MpzValue, Comparisons) {
  // Reaches 12 by two routes, parsing and 0 + 12, so that equality has to compare contents and not
  // addresses.
  const MPZ twelve = mpz_of("12"), other_twelve = MPZ().plus_natural(12);
  EXPECT_NE(twelve.mpz().ptr(), other_twelve.mpz().ptr());
  EXPECT_TRUE(twelve.is_equal(other_twelve));
  EXPECT_TRUE(twelve == other_twelve);
  EXPECT_TRUE(mpz_of("-1").is_less(MPZ()));
  EXPECT_FALSE(MPZ().is_less(MPZ()));

  // Sorted ascending: every pair compares as its positions do.
  const std::vector<MPZ> sorted = {mpz_of(big_text), mpz_of("-0x10000000000000000"), mpz_of("-0xFFFFFFFFFFFFFFFF"),
                                   mpz_of("-5"), MPZ(), mpz_of("5"), mpz_of("0xFFFFFFFFFFFFFFFF"),
                                   mpz_of("0x10000000000000000"), mpz_of(big_text.substr(1))};
  // Visits each pair in both orders, and each value against itself.
  for (size_t i = 0; i < sorted.size(); ++i)
    for (size_t j = 0; j < sorted.size(); ++j) {
      const MPZ& a = sorted[i];
      const MPZ& b = sorted[j];
      // Negative values order against their magnitude: -2^64 has two limbs and -(2^64 - 1) has
      // one, yet the longer one is the smaller.
      EXPECT_EQ(a.is_less(b), i < j) << i << " " << j;
      // The list holds no duplicates, so equal positions and equal values mean the same thing.
      EXPECT_EQ(a.is_equal(b), i == j) << i << " " << j;
      EXPECT_EQ(a < b, i < j);
      EXPECT_EQ(a <= b, i <= j);
      EXPECT_EQ(a > b, i > j);
      EXPECT_EQ(a >= b, i >= j);
    }
}

TEST(MpzValue, NaturalConversionIsThirtyTwoBits) {
  struct CASE {
    std::string x;
    // True for 0 to 2^32 - 1; a negative value does not fit, however small.
    bool fits;
    // The low 32 bits of the magnitude, not of a two's complement form: -1 gives 1, not
    // 4294967295.
    uint32_t low;
  };
  // The bounds lie on both sides of 2^32, and 2^64 + 9 has a second limb that must count for
  // fitting but not for the low bits.
  const std::vector<CASE> cases = {
      {"0", true, 0},
      {"1", true, 1},
      {"4294967295", true, 4294967295u},
      {"4294967296", false, 0},
      {"4294967303", false, 7},  // 2^32 + 7
      {"-1", false, 1},
      {"-5", false, 5},
      {"-4294967295", false, 4294967295u},
      {"0xFFFFFFFFFFFFFFFF", false, 4294967295u},
      {"0x10000000000000009", false, 9},
      {"-0x10000000000000009", false, 9},
  };
  for (const CASE& c : cases) {
    const MPZ x = mpz_of(c.x);
    EXPECT_EQ(x.fits_natural_32(), c.fits) << c.x;
    // Checked for values that do not fit as well, since the conversion truncates instead of
    // failing.
    EXPECT_EQ(x.to_natural_32(), c.low) << c.x;
  }
}

TEST(MpzValue, QuotientByZeroRaisesAndLeavesOperands) {
  const MPZ a = mpz_of(big_text), zero;
  const SNAPSHOT a_before = snapshot(*a.mpz()), zero_before = snapshot(*zero.mpz());
  // The divisions are wrapped in lambdas so that each one runs, and raises, inside the try block
  // below. Zero divided by zero must raise too.
  for (const auto& divide : std::vector<std::function<MPZ()>>{
           [&] { return a.quotient(zero); }, [&] { return a.quotient_natural(0); }, [&] { return zero.quotient(zero); }}) {
    try {
      (void)divide();
      // Reached when nothing was raised; it records the failure and lets the remaining divisions
      // run.
      ADD_FAILURE() << "division by zero did not raise";
    } catch (const runtime::EXCEPTION& e) {
      EXPECT_EQ(e.code(), runtime::EXCEPTION_CODE::INTEGER_DIVISION);
      // Pins the numeric code as well, so renumbering the enumeration would be noticed.
      EXPECT_EQ(static_cast<int>(e.code()), 5);
      EXPECT_EQ(e.message(), "Integer division by Zero");
    }
    // Checked after each division, so an operand damaged on the way to the exception is tied to
    // the call that did it.
    EXPECT_EQ(snapshot(*a.mpz()), a_before);
    EXPECT_EQ(snapshot(*zero.mpz()), zero_before);
  }
}


// A moved-from value is a valid value: it holds 0 and takes part in every operation.
TEST(MpzValue, AMovedFromValueHoldsZero) {
  const std::vector<std::pair<const char*, std::function<MPZ(MPZ&)>>> moves{
      {"construction", [](MPZ& a) { return MPZ(std::move(a)); }},
      {"assignment", [](MPZ& a) {
         MPZ b = mpz_of("5");
         b = std::move(a);
         return b;
       }},
  };
  for (const auto& [label, move] : moves) {
    SCOPED_TRACE(label);
    MPZ a = mpz_of(big_text);
    const MPZ b = move(a);
    EXPECT_EQ(b.out(), big_text);
    EXPECT_EQ(a.out(), "0");
    EXPECT_EQ(normal_form_fault(*a.mpz()), "");
    EXPECT_TRUE(a.is_equal(MPZ()));
    EXPECT_EQ(a.plus(b).out(), big_text);
    EXPECT_EQ(a.plus_natural(7).out(), "7");
    a = b;
    EXPECT_EQ(a.out(), big_text);
  }
}

// The variable is duplicated only by copying its value into a new one: the array copy that it
// inherits would copy the record, limb pointer and all, and is refused.
TEST(MpzValue, TheVariableRefusesTheInheritedDuplicate) {
  const MPZ x = mpz_of(big_text);
  const SNAPSHOT before = snapshot(*x.mpz());
  const runtime::EXCEPTION e = raised([&] { (void)runtime::duplicate(*x.mpz()); });
  EXPECT_EQ(e.message(), "MPZ_REF.copy: an integer variable is copied by value only");
  EXPECT_EQ(snapshot(*x.mpz()), before);
  EXPECT_EQ(x.out(), big_text);
}

// Watches the shared zero of moved-from values through GMP's memory functions to the end of a
// process. The report is registered before the zero is made, so at exit it runs after the zero's
// release.
namespace zero_watch {

using KIND = floor_test::MEMORY_CALL::KIND;

floor_test::COUNTING_MEMORY_FUNCTIONS* memory = nullptr;
void* zero_limbs = nullptr;

// Whether the memory functions handed the zero's limbs out (ALLOCATE) or took them back (FREE).
bool seen(KIND kind) {
  const std::vector<floor_test::MEMORY_CALL>& calls = memory->calls();
  return std::any_of(calls.begin(), calls.end(), [kind](const floor_test::MEMORY_CALL& call) {
    return call.kind == kind && (kind == KIND::FREE ? call.block : call.result) == zero_limbs;
  });
}

void report_at_exit() {
  const bool made = seen(KIND::ALLOCATE);
  const bool freed = seen(KIND::FREE);
  delete memory;
  std::fputs(!made ? "the zero was made before the watch\n"
                   : (freed ? "the zero's limbs are freed\n" : "the zero's limbs are kept\n"),
             stderr);
}

}  // namespace zero_watch

// At normal exit the zero that moved-from values share is released like every object still alive:
// its limbs go back through GMP's free function. In a process of its own, whose first value makes
// the zero.
TEST(MpzValueDeathTest, TheSharedZeroIsReleasedAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        zero_watch::memory = new floor_test::COUNTING_MEMORY_FUNCTIONS;
        std::atexit(zero_watch::report_at_exit);
        {
          MPZ a = mpz_of("12");
          const MPZ b = std::move(a);
          zero_watch::zero_limbs = limbs_of(*a.mpz());
        }
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^the zero's limbs are freed\n$");
}

}  // namespace
