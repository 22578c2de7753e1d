// REAL_96: the 12 bytes of an x87 extended value, compared as numbers and printed with "%Lf".
#include "memory/real_96.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "runtime/tuple.h"

using memory::REAL_96;

namespace {

using BYTES = std::array<uint8_t, 12>;

// Significand (bytes 0 to 7), then sign and biased exponent (bytes 8 and 9), then two bytes
// outside the value.
BYTES encoding(uint64_t significand, uint16_t sign_and_exponent, uint16_t tail = 0) {
  // The integers are copied in the machine's own byte order, which gives the x87 layout on a
  // little-endian machine. The sign is the top bit of `sign_and_exponent`: 0xC000 is negative with
  // exponent 0x4000.
  BYTES b{};
  std::memcpy(b.data(), &significand, 8);
  std::memcpy(b.data() + 8, &sign_and_exponent, 2);
  std::memcpy(b.data() + 10, &tail, 2);
  return b;
}

// Writes straight into the new value's buffer. Returning it is sound because copies of a REAL_96
// share that buffer.
REAL_96 value_of(const BYTES& bytes) {
  REAL_96 r;
  std::memcpy(r.item_address(), bytes.data(), bytes.size());
  return r;
}

BYTES bytes_of(const REAL_96& r) {
  BYTES b;
  std::memcpy(b.data(), r.item_address(), b.size());
  return b;
}

// The top bit of the significand is the integer bit, so 0xC000... stands for binary 1.1, or 1.5.
// Exponent 0x3FFF is the bias itself, so the factor is 2^0.
const BYTES ONE_AND_A_HALF = encoding(0xC000000000000000u, 0x3FFF);
// 0x9000... is 1.125 and exponent 0x4000 is one above the bias: 1.125 * 2 = 2.25, with the sign
// bit set.
const BYTES MINUS_TWO_AND_A_QUARTER = encoding(0x9000000000000000u, 0xC000);
// 0x4041 - 0x3FFF = 66, so the significand, about 1.355, is multiplied by 2^66. The value 10^20 is
// exact in this format.
const BYTES TEN_TO_THE_TWENTY = encoding(0xAD78EBC5AC620000u, 0x4041);
const BYTES MINUS_ZERO = encoding(0, 0x8000);
// An exponent of all ones with a nonzero fraction is a NaN; the bit below the integer bit makes it
// a quiet one.
const BYTES QUIET_NAN = encoding(0xC000000000000000u, 0x7FFF);

TEST(Real96, NewValueIsTwelveZeroBytes) {
  const REAL_96 r;
  // Twelve zero bytes encode positive zero, so a new value can be printed and compared at once.
  EXPECT_EQ(bytes_of(r), BYTES{});
  EXPECT_EQ(r.data()->count(), 12);
  EXPECT_EQ(r.out(), "0.000000");
  EXPECT_EQ(r.out().size(), 8u);
  EXPECT_EQ(runtime::type_name_of<REAL_96>(), "REAL_96");
}

TEST(Real96, TextIsFixedPointWithSixDecimals) {
  struct CASE {
    BYTES bytes;
    std::string text;
  };
  const CASE cases[] = {
      {ONE_AND_A_HALF, "1.500000"},
      {MINUS_TWO_AND_A_QUARTER, "-2.250000"},
      {TEN_TO_THE_TWENTY, "100000000000000000000.000000"},
      {MINUS_ZERO, "-0.000000"},
      {encoding(0xC000000000000000u, 0x3FFF, 0xFFFF), "1.500000"},  // bytes 10 and 11 are not read
  };
  for (const CASE& c : cases) {
    const REAL_96 r = value_of(c.bytes);
    EXPECT_EQ(r.out(), c.text);
    EXPECT_EQ(bytes_of(r), c.bytes) << c.text;  // reading changes no byte
  }
}

TEST(Real96, TextLongerThanTheFormattingBufferIsWhole) {
  // 2^400, exactly: 121 digits before the point.
  const REAL_96 r = value_of(encoding(0x8000000000000000u, 0x3FFF + 400));
  EXPECT_EQ(r.out(),
            "2582249878086908589655919172003011874329705792829223512830659"
            "356540647622016841194629645353280137831435903171972747493376.000000");
}

// The two zeros differ in their sign bit but are equal as numbers, which a comparison of the bytes
// would get wrong.
TEST(Real96, ComparesAsIeeeNumbers) {
  const REAL_96 zero;
  const REAL_96 minus_zero = value_of(MINUS_ZERO);
  EXPECT_TRUE(zero.is_equal(minus_zero));
  EXPECT_FALSE(zero.is_less(minus_zero));
  EXPECT_FALSE(minus_zero.is_less(zero));

  const REAL_96 small = value_of(MINUS_TWO_AND_A_QUARTER);
  const REAL_96 large = value_of(ONE_AND_A_HALF);
  EXPECT_TRUE(small.is_less(large));
  EXPECT_FALSE(large.is_less(small));
  EXPECT_FALSE(small.is_equal(large));
  EXPECT_TRUE(small < large);
  EXPECT_TRUE(large > zero);
  EXPECT_TRUE(small <= small);
  EXPECT_TRUE(large >= small);
  EXPECT_TRUE(large == value_of(ONE_AND_A_HALF));
}

// Even the same object is not equal to itself when it holds a NaN, so is_equal must not take a
// shortcut for identical buffers.
TEST(Real96, NanIsUnorderedAndEqualToNothing) {
  const REAL_96 nan = value_of(QUIET_NAN);
  // Holds 1.5; an ordinary number is what the test needs here.
  const REAL_96 one = value_of(ONE_AND_A_HALF);
  EXPECT_FALSE(nan.is_equal(nan));
  EXPECT_FALSE(nan.is_equal(value_of(QUIET_NAN)));
  EXPECT_FALSE(nan.is_less(nan));
  EXPECT_FALSE(nan.is_less(one));
  EXPECT_FALSE(one.is_less(nan));
  EXPECT_FALSE(nan.is_equal(one));
  EXPECT_FALSE(nan < one);
  EXPECT_FALSE(nan > one);
}

TEST(Real96, BytesTenAndElevenPlayNoPartInComparisons) {
  const REAL_96 a = value_of(encoding(0xC000000000000000u, 0x3FFF, 0x0000));
  const REAL_96 b = value_of(encoding(0xC000000000000000u, 0x3FFF, 0xBEEF));
  EXPECT_TRUE(a.is_equal(b));
  EXPECT_FALSE(a.is_less(b));
  EXPECT_FALSE(b.is_less(a));
}

// Copies refer to one buffer, so a write through any of them changes the others. Code that needs
// an independent value has to copy the bytes into a new REAL_96, as value_of does.
TEST(Real96, CopySharesTheTwelveBytes) {
  const REAL_96 original = value_of(ONE_AND_A_HALF);
  REAL_96 copy = original;
  EXPECT_EQ(copy.item_address(), original.item_address());
  std::memcpy(copy.item_address(), MINUS_TWO_AND_A_QUARTER.data(), 12);
  EXPECT_EQ(original.out(), "-2.250000");
  // The original now holds -2.25, which is less than 1.5; before the write through the copy the
  // two were equal.
  EXPECT_TRUE(original.is_less(value_of(ONE_AND_A_HALF)));
  // Assignment shares too.
  REAL_96 assigned;
  assigned = original;
  EXPECT_EQ(assigned.item_address(), original.item_address());
  // A new value has a buffer of its own.
  EXPECT_NE(REAL_96().item_address(), REAL_96().item_address());
}

TEST(Real96, NativeLongDoubleTakesTheTenValueBytes) {
  // Starts with a tail of 0xABCD so that a write of more than ten bytes would show. A native long
  // double may be stored in more than ten bytes, and its padding must not reach the tail.
  REAL_96 r = value_of(encoding(0, 0, 0xABCD));
  r.set_from_native(-2.25L);
  EXPECT_EQ(bytes_of(r), encoding(0x9000000000000000u, 0xC000, 0xABCD));  // bytes 10 and 11 are kept
  EXPECT_EQ(value_of(ONE_AND_A_HALF).to_native(), 1.5L);
  EXPECT_EQ(value_of(encoding(0xC000000000000000u, 0x3FFF, 0xFFFF)).to_native(), 1.5L);
}

// Tuples hold REAL_96 values boxed; they compare by the values, each with a buffer of its own.
TEST(Real96, BoxedInTuplesComparesAsNumbers) {
  const struct {
    BYTES a;
    BYTES b;
    bool equal;
  } cases[] = {
      {ONE_AND_A_HALF, ONE_AND_A_HALF, true},
      {ONE_AND_A_HALF, encoding(0xC000000000000000u, 0x3FFF, 0xBEEF), true},  // bytes 10 and 11 differ
      {encoding(0, 0), MINUS_ZERO, true},
      {ONE_AND_A_HALF, MINUS_TWO_AND_A_QUARTER, false},
      {QUIET_NAN, QUIET_NAN, false},
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    // The second item is 7 on both sides, so the REAL_96 items decide the result. With a NaN the
    // two tuples are unequal although their bytes are the same.
    const auto a = runtime::TUPLE::of(value_of(cases[k].a), int32_t{7});
    const auto b = runtime::TUPLE::of(value_of(cases[k].b), int32_t{7});
    EXPECT_EQ(a->is_equal(*b), cases[k].equal) << "case " << k;
  }
}

}  // namespace
