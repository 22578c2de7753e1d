// Edge cases of the integer layer's addition, multiplication, division, powers and text output:
// limb boundaries of this 64-bit build, signs, aliasing, what is allocated and freed, and the
// overflow report of powers too large to represent.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "arithmetic/mpz/p_aors_static.h"
#include "arithmetic/mpz/p_aors_ui_static.h"
#include "arithmetic/mpz/p_get_str_static.h"
#include "arithmetic/mpz/p_mul_i_static.h"
#include "arithmetic/mpz/p_mul_static.h"
#include "arithmetic/mpz/p_n_pow_ui_static.h"
#include "arithmetic/mpz/p_pow_ui_static.h"
#include "arithmetic/mpz/p_tdiv_q_static.h"
#include "arithmetic/mpz/p_tdiv_q_ui_static.h"
#include "mpz_test_support.h"
#include "runtime/creation.h"

namespace {

using namespace mpz_test;
using arithmetic::LIMB_POINTER;
using oracle::MEMORY_LOG;
using KIND = oracle::MEMORY_LOG::KIND;
using oracle::from_text;

using BINARY = void (*)(MPZ_REF&, const MPZ_REF&, const MPZ_REF&);
// One shared signature lets a table row carry its operation as a plain function pointer, so
// expect_binary can run addition, subtraction, multiplication and division through the same three
// aliasing patterns.
constexpr BINARY mpz_add = &arithmetic::P_AORS_STATIC::mpz_add;
constexpr BINARY mpz_sub = &arithmetic::P_AORS_STATIC::mpz_sub;
constexpr BINARY mpz_mul = &arithmetic::P_MUL_STATIC::mpz_mul;
constexpr BINARY mpz_tdiv_q = &arithmetic::P_TDIV_Q_STATIC::mpz_tdiv_q;
using WITH_NATURAL = void (*)(MPZ_REF&, const MPZ_REF&, uint32_t);
// mpz_tdiv_q_ui has no alias here because it also returns a remainder, which this void signature
// would drop; the division tests call it directly.
constexpr WITH_NATURAL mpz_add_ui = &arithmetic::P_AORS_UI_STATIC::mpz_add_ui;
constexpr WITH_NATURAL mpz_sub_ui = &arithmetic::P_AORS_UI_STATIC::mpz_sub_ui;
constexpr WITH_NATURAL mpz_mul_ui = &arithmetic::P_MUL_I_STATIC::mpz_mul_ui;

// x as hexadecimal text that GMP reads back.
std::string hex(const VALUE& x) {
  // The oracle puts a minus sign before the digits, so the 0x prefix has to go in between: -255
  // gives "-ff" and then "-0xff".
  const std::string digits = oracle::get_str(16, x);
  return digits[0] == '-' ? "-0x" + digits.substr(1) : "0x" + digits;
}

// 2^k + d as text, for the tables.
std::string two_to(uint32_t k, int64_t d = 0) {
  // The oracle takes an unsigned 32-bit addend, so the sign of d picks addition or subtraction and
  // |d| must fit in 32 bits. Keep 2^k above |d| as well: callers put "-" in front of the returned
  // text, which works only if it has no sign of its own.
  const VALUE sum = d >= 0 ? oracle::add_ui(oracle::two_to(k), static_cast<uint32_t>(d))
                           : oracle::sub_ui(oracle::two_to(k), static_cast<uint32_t>(-d));
  return hex(sum);
}

// Checks the representation first and the value second; an empty string from normal_form_fault
// means no fault. The expected text is parsed rather than compared as text, so rows may mix
// decimal and 0x forms.
void expect_holds(const MPZ_REF& x, const std::string& expected, const std::string& what) {
  EXPECT_EQ(normal_form_fault(x), "") << what;
  EXPECT_EQ(value_of(x), from_text(expected)) << what << ": expected " << expected << ", got "
                                              << oracle::describe(value_of(x));
}

// Runs w := u op v with w distinct, w = u and w = v, each on fresh variables.
void expect_binary(BINARY op, const char* name, const std::string& u, const std::string& v, const std::string& expected) {
  // The label is built from the operand texts, since after an in-place run the variables no longer
  // show what the inputs were.
  const std::string what = std::string(name) + " (" + u + ", " + v + ")";
  {
    // The result starts as a fresh zero with room for one limb, so a longer result also exercises
    // the growth of w.
    Ref<MPZ_REF> w = MPZ_REF::new_zero(), x = variable(u), y = variable(v);
    op(*w, *x, *y);
    expect_holds(*w, expected, what + " into a distinct variable");
    expect_holds(*x, u, what + ": u");
    expect_holds(*y, v, what + ": v");
  }
  {
    // With w = u the first operand is overwritten, so v is the only input left to check. An
    // operation that stored result limbs before it had finished reading u would fail here and not
    // in the distinct run.
    Ref<MPZ_REF> x = variable(u), y = variable(v);
    op(*x, *x, *y);
    expect_holds(*x, expected, what + " into u");
    expect_holds(*y, v, what + ": v");
  }
  {
    // The mirror case matters on its own: the operations may swap or copy their operands by size,
    // so correct handling of w = u says nothing about w = v.
    Ref<MPZ_REF> x = variable(u), y = variable(v);
    op(*y, *x, *y);
    expect_holds(*y, expected, what + " into v");
    expect_holds(*x, u, what + ": u");
  }
}

// Runs op into a separate variable and then in place on the same x. The order matters: the check
// that x still holds u has to come before the in-place call, which takes x as its input and
// overwrites it.
void expect_with_natural(WITH_NATURAL op, const char* name, const std::string& u, uint32_t n,
                         const std::string& expected) {
  const std::string what = std::string(name) + " (" + u + ", " + std::to_string(n) + ")";
  Ref<MPZ_REF> w = MPZ_REF::new_zero(), x = variable(u);
  op(*w, *x, n);
  expect_holds(*w, expected, what);
  expect_holds(*x, u, what + ": u");
  op(*x, *x, n);
  expect_holds(*x, expected, what + " in place");
}

// Narrowed to the signed 32-bit type of the limb counts, so the case tables can write LIMB_BOUND -
// 3 or LIMB_BOUND + 1 without mixing types.
constexpr int32_t LIMB_BOUND = static_cast<int32_t>(arithmetic::LIMB_BOUND);

// The record of x without its limbs: what a refused operation on a sparse value must leave.
struct RECORD {
  int32_t alloc;
  int32_t size;
  // Kept as an address and compared as one: a block that was freed and replaced shows up even if
  // the new one holds the same limbs.
  void* d;

  // Compares the three fields and reads no limbs, which keeps the check cheap for a value that
  // claims tens of millions of them.
  friend bool operator==(const RECORD&, const RECORD&) = default;
};

// mp_size carries the sign of the value, as in GMP, so a changed sign makes two records differ
// just as a changed length does.
RECORD record_of(const MPZ_REF& x) {
  const arithmetic::PD_MPZ_STRUCT record = x.item();
  return {record.mp_alloc(), record.mp_size(), record.mp_d().c_pointer()};
}

// How an operation near the limb bound ended: the text on standard error, and whether the overflow
// exception or a request refused by the memory log ended it.
struct BOUND_OUTCOME {
  std::string error_text;
  // At most one of the two flags is set, because the operation can end with only one exception.
  // Both stay false when it returns normally.
  bool overflow = false;
  bool refused = false;
};

// Capturing starts before the operation and is read after the handlers, so text printed just
// before a throw still reaches the outcome. Exceptions of other types are not absorbed and go on
// to the test.
BOUND_OUTCOME outcome_of(const std::function<void()>& operation) {
  BOUND_OUTCOME outcome;
  testing::internal::CaptureStderr();
  try {
    operation();
  } catch (const runtime::EXCEPTION&) {
    outcome.overflow = true;
  } catch (const std::bad_alloc&) {
    outcome.refused = true;
  }
  outcome.error_text = testing::internal::GetCapturedStderr();
  return outcome;
}

// The overflow report, once, and nothing asked of the memory functions.
void expect_refused(const BOUND_OUTCOME& outcome, const MEMORY_LOG& log, const std::string& what) {
  // The whole text is compared, so a report printed twice fails as well as a missing one.
  EXPECT_EQ(outcome.error_text, "gmp: overflow in mpz type\n") << what;
  EXPECT_TRUE(outcome.overflow) << what;
  EXPECT_FALSE(outcome.refused) << what << ": a memory request came before the bound";
  EXPECT_TRUE(log.events().empty()) << what << ": " << log.events().size() << " memory requests";
}

// ---------------------------------------------------------------------------------------------
// Addition and subtraction

struct BINARY_CASE {
  // Each row names its operation, since additions and subtractions share one table. The name goes
  // into failure messages, and the last three texts are whatever from_text reads, decimal or
  // hexadecimal.
  BINARY op;
  const char* name;
  std::string u;
  std::string v;
  std::string expected;
};

// Rows are chosen by the path they force. For example -2^128 + (2^128 - 1) pairs a three-limb
// operand with a two-limb one, borrows through both low limbs and leaves -1 in a single limb, so
// two high limbs must be dropped from the size.
TEST(MpzAddSub, Table) {
  const std::string max_limb = "0xFFFFFFFFFFFFFFFF";
  const std::vector<BINARY_CASE> cases = {
      {mpz_add, "add", "0", "0", "0"},
      {mpz_sub, "sub", "0", "0", "0"},
      {mpz_add, "add", "-5", "5", "0"},
      {mpz_add, "add", "5", "-7", "-2"},
      {mpz_add, "add", "-7", "5", "-2"},
      {mpz_add, "add", "7", "-5", "2"},
      {mpz_sub, "sub", "-5", "-7", "2"},
      {mpz_sub, "sub", "5", "7", "-2"},
      {mpz_add, "add", "0", "-9", "-9"},
      {mpz_sub, "sub", "0", "-9", "9"},
      {mpz_sub, "sub", "-9", "0", "-9"},
      // A carry into a new limb, and through every limb into a new one.
      {mpz_add, "add", max_limb, "1", two_to(64)},
      {mpz_add, "add", "1", max_limb, two_to(64)},
      {mpz_add, "add", two_to(192, -1), "1", two_to(192)},
      {mpz_sub, "sub", "-" + two_to(192, -1), "1", "-" + two_to(192)},
      // Borrows across limbs and the normalisation that drops high limbs.
      {mpz_add, "add", "-" + two_to(128), two_to(128, -1), "-1"},
      {mpz_add, "add", two_to(128, -1), "-" + two_to(128), "-1"},
      {mpz_sub, "sub", two_to(128), "1", two_to(128, -1)},
      {mpz_sub, "sub", "1", two_to(128), "-" + two_to(128, -1)},
      {mpz_sub, "sub", two_to(64), max_limb, "1"},
      {mpz_sub, "sub", two_to(64, 5), two_to(64, 3), "2"},
      {mpz_sub, "sub", two_to(64, 3), two_to(64, 5), "-2"},
      {mpz_add, "add", "-" + two_to(64), two_to(64), "0"},
      {mpz_sub, "sub", two_to(200, 77), two_to(200, 77), "0"},
      {mpz_sub, "sub", "-" + two_to(200, 77), "-" + two_to(200, 77), "0"},
      {mpz_add, "add", two_to(200), two_to(64), hex(oracle::add(oracle::two_to(200), oracle::two_to(64)))},
  };
  for (const BINARY_CASE& c : cases) expect_binary(c.op, c.name, c.u, c.v, c.expected);
}

TEST(MpzAddSub, OneVariableForEveryArgument) {
  // The values cover an empty number, one limb, a negative of three limbs, and 2^64 - 1, whose
  // double 2^65 - 2 carries into a second limb while source and destination are the same block.
  for (const std::string& x : {std::string("0"), std::string("12345"), "-" + two_to(130, 9), two_to(64, -1)}) {
    Ref<MPZ_REF> a = variable(x);
    mpz_sub(*a, *a, *a);
    expect_holds(*a, "0", "x - x in place for x = " + x);
    Ref<MPZ_REF> b = variable(x);
    mpz_add(*b, *b, *b);
    expect_holds(*b, hex(oracle::mul_ui(from_text(x), 2)), "x + x in place for x = " + x);
    // w starts at 99, so a subtraction that returned early without storing the zero would be
    // noticed.
    Ref<MPZ_REF> c = variable(x), w = variable("99");
    mpz_sub(*w, *c, *c);
    expect_holds(*w, "0", "x - x into another variable for x = " + x);
  }
}

TEST(MpzAddSub, ResultIsGrownToTheLargerOperandPlusOneLimb) {
  // The request is for |u| + 1 limbs whatever the result's size: 1 - 1 asks for 2.
  Ref<MPZ_REF> w = MPZ_REF::new_zero(), one = variable("1");
  // The result is 0 and needs no limb, yet room for 1 + 1 = 2 is expected: the request is made
  // from the operand sizes before the result is known.
  mpz_sub(*w, *one, *one);
  EXPECT_EQ(alloc_of(*w), 2);
  Ref<MPZ_REF> w3 = MPZ_REF::new_zero(), big = variable(two_to(150)), small = variable("-3");
  // 2^150 takes 151 bits, hence three limbs, and 3 + 1 = 4. It is passed second to show that the
  // larger operand counts whichever position it has.
  mpz_add(*w3, *small, *big);
  EXPECT_EQ(alloc_of(*w3), 4);
  Ref<MPZ_REF> w0 = MPZ_REF::new_zero(), zero = variable("0");
  // Zero has no limbs, so the request is for 0 + 1 = 1, which a new zero already has room for.
  mpz_add(*w0, *zero, *zero);
  EXPECT_EQ(alloc_of(*w0), 1);
}

TEST(MpzAddSub, NaturalOperandTable) {
  struct CASE {
    WITH_NATURAL op;
    const char* name;
    std::string u;
    uint32_t n;
    std::string expected;
  };
  // The sign of u decides whether the magnitudes are added or subtracted. 1 - 4294967295 must turn
  // the subtraction round and give -4294967294, while 4294967295 + 4294967295 = 8589934590 passes
  // 32 bits but stays inside one limb. Adding 4294967295 to 2^128 - 1 carries through two full
  // limbs into a third.
  const std::vector<CASE> cases = {
      {mpz_add_ui, "add_ui", "-1", 1, "0"},
      {mpz_sub_ui, "sub_ui", "1", 1, "0"},
      {mpz_sub_ui, "sub_ui", "0", 5, "-5"},
      {mpz_sub_ui, "sub_ui", "3", 5, "-2"},
      {mpz_add_ui, "add_ui", "-3", 5, "2"},
      {mpz_add_ui, "add_ui", "0", 0, "0"},
      {mpz_sub_ui, "sub_ui", "0", 0, "0"},
      {mpz_add_ui, "add_ui", "0", 7, "7"},
      {mpz_add_ui, "add_ui", "-7", 0, "-7"},
      {mpz_sub_ui, "sub_ui", "-7", 0, "-7"},
      {mpz_sub_ui, "sub_ui", two_to(64), 1, two_to(64, -1)},
      {mpz_sub_ui, "sub_ui", two_to(128), 1, two_to(128, -1)},
      {mpz_add_ui, "add_ui", two_to(64, -1), 1, two_to(64)},
      {mpz_add_ui, "add_ui", two_to(128, -1), 0xFFFFFFFFu, two_to(128, 0xFFFFFFFEll)},
      {mpz_add_ui, "add_ui", "-" + two_to(64), 1, "-" + two_to(64, -1)},
      {mpz_sub_ui, "sub_ui", "-" + two_to(64, -1), 1, "-" + two_to(64)},
      {mpz_sub_ui, "sub_ui", "4294967295", 0xFFFFFFFFu, "0"},
      {mpz_add_ui, "add_ui", "-4294967295", 0xFFFFFFFFu, "0"},
      {mpz_add_ui, "add_ui", "-1", 0xFFFFFFFFu, "4294967294"},
      {mpz_sub_ui, "sub_ui", "1", 0xFFFFFFFFu, "-4294967294"},
      {mpz_add_ui, "add_ui", "4294967295", 0xFFFFFFFFu, "8589934590"},
  };
  for (const CASE& c : cases) expect_with_natural(c.op, c.name, c.u, c.n, c.expected);
}

// ---------------------------------------------------------------------------------------------
// Multiplication

TEST(MpzMul, Table) {
  // Both factors have two limbs (101 and 70 bits), so these rows take the general path and not the
  // one-limb one. The oracle computes the product once, and the rows set its sign by hand.
  const std::string a = two_to(100, 3), b = two_to(70, -5);
  const std::string ab = hex(oracle::mul(from_text(a), from_text(b)));
  const std::vector<BINARY_CASE> cases = {
      {mpz_mul, "mul", "0", a, "0"},
      {mpz_mul, "mul", a, "0", "0"},
      {mpz_mul, "mul", "-" + a, "0", "0"},
      {mpz_mul, "mul", "0", "-" + a, "0"},
      {mpz_mul, "mul", "7", a, hex(oracle::mul_ui(from_text(a), 7))},
      {mpz_mul, "mul", a, "-7", "-" + hex(oracle::mul_ui(from_text(a), 7))},
      {mpz_mul, "mul", two_to(64), two_to(64), two_to(128)},
      // (2^64 - 1)^2 = 2^128 - 2^65 + 1: low limb 1, high limb 2^64 - 2.
      {mpz_mul, "mul", two_to(64, -1), two_to(64, -1), "0xFFFFFFFFFFFFFFFE0000000000000001"},
      // (2^64 + 1)^2 = 2^128 + 2^65 + 1: four limbs reserved, three used.
      {mpz_mul, "mul", two_to(64, 1), two_to(64, 1), "0x100000000000000020000000000000001"},
      {mpz_mul, "mul", a, b, ab},
      {mpz_mul, "mul", "-" + a, "-" + b, ab},
      {mpz_mul, "mul", "-" + a, b, "-" + ab},
      {mpz_mul, "mul", a, "-" + b, "-" + ab},
      {mpz_mul, "mul", "-1", "-1", "1"},
  };
  for (const BINARY_CASE& c : cases) expect_binary(c.op, c.name, c.u, c.v, c.expected);
}

TEST(MpzMul, ZeroProductTouchesNoMemory) {
  Ref<MPZ_REF> x = variable(two_to(300, 1)), zero = variable("0"), w = MPZ_REF::new_zero();
  // Taken before the log starts, so that reading the variables cannot add events. They supply the
  // block sizes and the address that must survive the two calls.
  const SNAPSHOT w_before = snapshot(*w), x_before = snapshot(*x);
  MEMORY_LOG log;
  mpz_mul(*w, *zero, *x);
  // Multiplying in place by zero must change just the size: x keeps its five-limb block for later
  // use and does not give it back.
  mpz_mul(*x, *x, *zero);
  EXPECT_TRUE(log.events().empty());
  EXPECT_EQ(value_of(*w), VALUE{});
  EXPECT_EQ(alloc_of(*w), w_before.alloc);
  EXPECT_EQ(value_of(*x), VALUE{});
  EXPECT_EQ(alloc_of(*x), x_before.alloc);
  EXPECT_EQ(limbs_of(*x), x_before.d);
}

TEST(MpzMul, GrowthOfTheOneLimbAndGeneralPaths) {
  // One-limb operand: |u| + 1 limbs; general: |u| + |v| limbs in a fresh block.
  Ref<MPZ_REF> u = variable(two_to(150, 1)), seven = variable("7"), v = variable(two_to(64, 1));
  Ref<MPZ_REF> w1 = MPZ_REF::new_zero(), w2 = MPZ_REF::new_zero();
  // The one-limb factor comes first here, so the operands have to be ordered by size before the
  // path is chosen. u has three limbs, hence 3 + 1 = 4.
  mpz_mul(*w1, *seven, *u);
  EXPECT_EQ(alloc_of(*w1), 4);
  // 3 + 2 = 5 limbs are reserved although the product, a little above 2^214, fills only four. The
  // allocation is therefore not a measure of the size of the result.
  mpz_mul(*w2, *u, *v);
  EXPECT_EQ(alloc_of(*w2), 5);
  expect_holds(*w2, hex(oracle::mul(from_text(two_to(150, 1)), from_text(two_to(64, 1)))),
               "(2^150 + 1)(2^64 + 1)");
}

// The memory events of one multiplication, and its result.
struct MUL_OBSERVATION {
  std::vector<MEMORY_LOG::EVENT> events;
  void* old_block;
  void* new_block;
};

TEST(MpzMul, SquaringInPlaceWithRoomReusesTheBlock) {
  const VALUE x = from_text(two_to(190, -12345));  // three limbs
  // The second argument is spare room beyond the value's own limbs: 3 + 3 = 6 is exactly the
  // length of the 380-bit square. With less, the product would go to a fresh block and the scratch
  // copy would not be exercised.
  Ref<MPZ_REF> a = variable(x, 3);                 // room for the six-limb square
  void* block = limbs_of(*a);
  MEMORY_LOG log;
  // Source and destination are one block, so the limbs must be copied aside before the product is
  // written over them. An empty log shows that a copy this small costs no call to the memory
  // functions.
  mpz_mul(*a, *a, *a);
  EXPECT_TRUE(log.events().empty()) << "the scratch copy comes from the call's own memory";
  EXPECT_EQ(limbs_of(*a), block);
  EXPECT_EQ(value_of(*a), oracle::mul(x, x));
  EXPECT_EQ(normal_form_fault(*a), "");
}

TEST(MpzMul, InPlaceWithoutRoomFreesTheOldBlockAfterTheProduct) {
  // x := x × x and x := x × y: a fresh block of |x| + |y| limbs, the old one freed afterwards.
  for (const bool square : {true, false}) {
    // Both rounds multiply three limbs by three, so the block sizes agree: 6 limbs, 48 bytes. The
    // second factor of the other round is negative, which checks the sign on this path too.
    const VALUE x = from_text(two_to(190, -12345));
    const VALUE y = square ? x : from_text("-" + two_to(130, 99));
    Ref<MPZ_REF> a = variable(x), b = variable(y);
    void* old_block = limbs_of(*a);
    const int32_t old_alloc = alloc_of(*a);
    const auto wsize = static_cast<int32_t>(x.limbs.size() + y.limbs.size());
    MEMORY_LOG log;
    mpz_mul(*a, *a, square ? *a : *b);
    // An assertion rather than an expectation, because the checks below index both events.
    ASSERT_EQ(log.events().size(), 2u);
    // The order is the point: the old block still holds an operand while the product is formed, so
    // freeing it before the allocation would leave the multiplication reading released memory.
    EXPECT_EQ(log.events()[0].kind, KIND::ALLOCATE);
    EXPECT_EQ(log.events()[0].new_size, static_cast<size_t>(wsize) * 8);
    EXPECT_EQ(log.events()[1].kind, KIND::FREE);
    EXPECT_EQ(log.events()[1].block, old_block);
    // The free must name the size the block was allocated with, in bytes at 8 per limb; GMP passes
    // this size to its memory functions.
    EXPECT_EQ(log.events()[1].old_size, static_cast<size_t>(old_alloc) * 8);
    EXPECT_EQ(limbs_of(*a), log.events()[0].result);
    EXPECT_EQ(alloc_of(*a), wsize);
    EXPECT_EQ(value_of(*a), oracle::mul(x, y));
    EXPECT_EQ(normal_form_fault(*a), "");
  }
}

// The opposite order to the in-place case: w shares no limbs with the operands and its old value
// is not needed, so its block can go before the new one is requested. The two blocks then never
// exist at the same time.
TEST(MpzMul, DistinctResultWithoutRoomFreesItsBlockFirst) {
  const VALUE x = from_text(two_to(190, 1)), y = from_text(two_to(129, 1));
  Ref<MPZ_REF> a = variable(x), b = variable(y), w = variable("5");
  void* old_block = limbs_of(*w);
  MEMORY_LOG log;
  mpz_mul(*w, *a, *b);
  ASSERT_EQ(log.events().size(), 2u);
  EXPECT_EQ(log.events()[0].kind, KIND::FREE);
  EXPECT_EQ(log.events()[0].block, old_block);
  EXPECT_EQ(log.events()[0].old_size, 8u);
  EXPECT_EQ(log.events()[1].kind, KIND::ALLOCATE);
  // Three limbs by three ask for six, although this product, just above 2^319, has 320 bits and
  // fills five.
  EXPECT_EQ(log.events()[1].new_size, 6u * 8);
  EXPECT_EQ(value_of(*w), oracle::mul(x, y));
}

TEST(MpzMul, ResultSharingOnlyTheSecondOperandWithRoom) {
  const VALUE x = from_text(two_to(190, 1)), y = from_text("-" + two_to(129, 7));
  // Ten spare limbs on top of three leave ample room for the six-limb product, so b keeps its
  // block and the second operand has to be copied aside before it is overwritten.
  Ref<MPZ_REF> a = variable(x), b = variable(y, 10);
  void* block = limbs_of(*b);
  mpz_mul(*b, *a, *b);
  EXPECT_EQ(limbs_of(*b), block);
  EXPECT_EQ(value_of(*b), oracle::mul(x, y));
  EXPECT_EQ(value_of(*a), x);
}

TEST(MpzMul, NaturalOperandTable) {
  struct CASE {
    std::string u;
    uint32_t n;
    std::string expected;
  };
  // (2^64 - 1)(2^32 - 1) = 2^96 - 2^64 - 2^32 + 1 makes the largest carry limb a 32-bit factor can
  // give. The row -3 times 0 checks that a zero result does not keep the sign.
  const std::vector<CASE> cases = {
      {"5", 0, "0"},
      {"0", 5, "0"},
      {"-3", 5, "-15"},
      {"-3", 0, "0"},
      {two_to(64, -1), 0xFFFFFFFFu, "0xFFFFFFFEFFFFFFFF00000001"},
      {"-" + two_to(64), 2, "-" + two_to(65)},
      {two_to(200, -1), 1, two_to(200, -1)},
  };
  for (const CASE& c : cases) expect_with_natural(mpz_mul_ui, "mul_ui", c.u, c.n, c.expected);
  // A zero product asks for no limbs.
  Ref<MPZ_REF> w = MPZ_REF::new_zero(), big = variable(two_to(300));
  // Without the early exit the five-limb operand would ask for a larger block; w must keep the
  // single limb it began with.
  mpz_mul_ui(*w, *big, 0);
  EXPECT_EQ(alloc_of(*w), 1);
}

TEST(MpzMul, ProductsBeyondTheLimbBoundAreRefused) {
  // Operands whose records claim millions of limbs. A product of more than 67,108,863 limbs is
  // refused before w's block is freed or a fresh one allocated, whatever the aliasing; a product of
  // exactly that many limbs is asked for (and refused by the log, which serves nothing here).
  enum class ALIAS { NONE, W_IS_U, W_IS_V, SQUARE, SQUARE_IN_PLACE };
  const auto name_of = [](ALIAS alias) {
    switch (alias) {
      case ALIAS::NONE: return "w := u * v";
      case ALIAS::W_IS_U: return "u := u * v";
      case ALIAS::W_IS_V: return "v := u * v";
      case ALIAS::SQUARE: return "w := u * u";
      case ALIAS::SQUARE_IN_PLACE: return "u := u * u";
    }
    return "";
  };
  struct CASE {
    int32_t u_limbs;
    int32_t v_limbs;
    bool negative;  // u negative
    ALIAS alias;
    // Tells which half of the checks applies: refused at the bound, or passed on to the
    // allocation.
    bool beyond;
  };
  // Pairs sit right at the edge: (LIMB_BOUND - 3) + 4 is one limb too many, (LIMB_BOUND - 4) + 4
  // is exactly the bound, and 2^25 + 2^25 = 67,108,864 is again one over. Short operands appear on
  // either side, so the check cannot depend on the order.
  const std::vector<CASE> cases = {
      {LIMB_BOUND - 3, 4, false, ALIAS::NONE, true},
      {LIMB_BOUND - 3, 4, true, ALIAS::W_IS_U, true},
      {4, LIMB_BOUND - 3, false, ALIAS::W_IS_V, true},
      {4, LIMB_BOUND - 3, true, ALIAS::W_IS_U, true},
      {1 << 25, 1 << 25, false, ALIAS::NONE, true},
      {1 << 25, 1 << 25, true, ALIAS::SQUARE, true},
      {1 << 25, 1 << 25, false, ALIAS::SQUARE_IN_PLACE, true},
      {100000000, 100000000, true, ALIAS::NONE, true},
      {LIMB_BOUND - 4, 4, false, ALIAS::W_IS_U, false},
  };
  for (const CASE& c : cases) {
    const std::string what =
        std::string(name_of(c.alias)) + " of " + std::to_string(c.u_limbs) + " by " + std::to_string(c.v_limbs) + " limbs";
    const bool square = c.alias == ALIAS::SQUARE || c.alias == ALIAS::SQUARE_IN_PLACE;
    SPARSE_VARIABLE u(c.u_limbs, c.negative);
    // For a square v must be the very same variable as u, not an equal one, so no second variable
    // is made and the reference below goes to u.
    const std::unique_ptr<SPARSE_VARIABLE> v_own = square ? nullptr : std::make_unique<SPARSE_VARIABLE>(c.v_limbs, false);
    MPZ_REF& v = square ? *u : **v_own;
    // Made in each round even if w is u or v. It is then a bystander, and the snapshot below still
    // shows it unchanged.
    Ref<MPZ_REF> w_own = variable(from_text(two_to(100, 5)));
    MPZ_REF& w = c.alias == ALIAS::W_IS_U || c.alias == ALIAS::SQUARE_IN_PLACE ? *u
                 : c.alias == ALIAS::W_IS_V                                    ? v
                                                                               : *w_own;
    // The sparse operands are compared by record alone, while the small w_own gets a full snapshot
    // with its limbs.
    const RECORD u_before = record_of(*u), v_before = record_of(v), w_before = record_of(w);
    const SNAPSHOT w_own_before = snapshot(*w_own);
    MEMORY_LOG log;
    // Refusing requests keeps the case at the bound from really taking 67,108,863 × 8 =
    // 536,870,904 bytes and multiplying into them.
    log.refuse_all();
    const BOUND_OUTCOME outcome = outcome_of([&] { mpz_mul(w, *u, v); });
    if (c.beyond) {
      expect_refused(outcome, log, what);
      EXPECT_EQ(record_of(*u), u_before) << what;
      EXPECT_EQ(record_of(v), v_before) << what;
      EXPECT_EQ(record_of(w), w_before) << what;
      EXPECT_EQ(snapshot(*w_own), w_own_before) << what;
    } else {
      EXPECT_EQ(outcome.error_text, "") << what;
      EXPECT_TRUE(outcome.refused) << what;
      // A single event, and an allocation: since w is u here, the fresh block is requested before
      // the old one is freed, so the refusal stops the call with the operand still in place.
      ASSERT_EQ(log.events().size(), 1u) << what;
      EXPECT_EQ(log.events()[0].kind, KIND::ALLOCATE) << what;
      EXPECT_EQ(log.events()[0].new_size, static_cast<size_t>(LIMB_BOUND) * 8) << what;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Division

TEST(MpzTdivQ, Table) {
  const std::string big = two_to(300, 12345), divisor = two_to(130, -1);
  // One quotient serves all four sign combinations because truncation toward zero is symmetric:
  // changing the sign of an operand changes the sign of q and not its magnitude.
  const std::string q = hex(oracle::tdiv_q(from_text(big), from_text(divisor)));
  // The quotient has at most nl - dl + 1 limbs. 2^128 over 2^64 is three limbs by two, so two
  // limbs, and both are used; over 2^65 the result 2^63 leaves the top one zero and it must be
  // dropped. Rows with a dividend smaller than the divisor give 0, also for a negative dividend.
  const std::vector<BINARY_CASE> cases = {
      {mpz_tdiv_q, "tdiv_q", "7", "2", "3"},
      {mpz_tdiv_q, "tdiv_q", "-7", "2", "-3"},
      {mpz_tdiv_q, "tdiv_q", "7", "-2", "-3"},
      {mpz_tdiv_q, "tdiv_q", "-7", "-2", "3"},
      {mpz_tdiv_q, "tdiv_q", "5", "7", "0"},
      {mpz_tdiv_q, "tdiv_q", "-5", "7", "0"},
      {mpz_tdiv_q, "tdiv_q", "0", "7", "0"},
      {mpz_tdiv_q, "tdiv_q", "0", "-" + big, "0"},
      {mpz_tdiv_q, "tdiv_q", "5", two_to(64), "0"},
      // Quotient limbs at the limb edges: ql = 2 with top limb 1, ql = 2 with top limb 0, ql = 1.
      {mpz_tdiv_q, "tdiv_q", two_to(128), two_to(64), two_to(64)},
      {mpz_tdiv_q, "tdiv_q", two_to(128), two_to(65), two_to(63)},
      {mpz_tdiv_q, "tdiv_q", two_to(128, -1), two_to(64), two_to(64, -1)},
      {mpz_tdiv_q, "tdiv_q", "-" + two_to(128), two_to(64), "-" + two_to(64)},
      {mpz_tdiv_q, "tdiv_q", two_to(64, -1), two_to(64, -1), "1"},
      {mpz_tdiv_q, "tdiv_q", big, divisor, q},
      {mpz_tdiv_q, "tdiv_q", "-" + big, divisor, "-" + q},
      {mpz_tdiv_q, "tdiv_q", big, "-" + divisor, "-" + q},
      {mpz_tdiv_q, "tdiv_q", big, big, "1"},
      {mpz_tdiv_q, "tdiv_q", big, "-" + big, "-1"},
  };
  for (const BINARY_CASE& c : cases) expect_binary(c.op, c.name, c.u, c.v, c.expected);
}

TEST(MpzTdivQ, ShortDividendAsksForNoLimbs) {
  // One limb by two limbs: 0 without a growth request.
  Ref<MPZ_REF> q = MPZ_REF::new_zero(), n = variable("123456789"), d = variable(two_to(64, 3));
  MEMORY_LOG log;
  mpz_tdiv_q(*q, *n, *d);
  EXPECT_TRUE(log.events().empty());
  EXPECT_EQ(alloc_of(*q), 1);
  EXPECT_EQ(value_of(*q), VALUE{});
}

TEST(MpzTdivQ, OneVariableAsQuotientAndBothOperands) {
  // With quotient, dividend and divisor in one block, both operands must be saved before the first
  // quotient limb is stored. The sizes go from one limb up to eight, and negative values must
  // still give +1.
  for (const std::string& x : {std::string("1"), std::string("-77"), two_to(64, -1), "-" + two_to(500, 3)}) {
    Ref<MPZ_REF> a = variable(x);
    mpz_tdiv_q(*a, *a, *a);
    expect_holds(*a, "1", "x := x / x for x = " + x);
    Ref<MPZ_REF> b = variable(x), w = MPZ_REF::new_zero();
    mpz_tdiv_q(*w, *b, *b);
    expect_holds(*w, "1", "w := x / x for x = " + x);
  }
}

TEST(MpzTdivQ, DivisionByZeroRaisesAndLeavesTheQuotient) {
  for (const std::string& n : {std::string("0"), std::string("17"), "-" + two_to(200)}) {
    Ref<MPZ_REF> q = variable("4242"), x = variable(n), zero = variable("0");
    const SNAPSHOT before = snapshot(*q), x_before = snapshot(*x);
    // Written out rather than left to EXPECT_THROW because the code and message of the exception
    // are checked as well. A dividend of 0 is included: 0 / 0 raises just as 17 / 0 does.
    try {
      mpz_tdiv_q(*q, *x, *zero);
      ADD_FAILURE() << n << " / 0 did not raise";
    } catch (const runtime::EXCEPTION& e) {
      EXPECT_EQ(e.code(), runtime::EXCEPTION_CODE::INTEGER_DIVISION);
      EXPECT_EQ(e.message(), "Integer division by Zero");
    }
    EXPECT_EQ(snapshot(*q), before);
    // Here x is both dividend and quotient, so the divisor has to be tested before anything is
    // stored; otherwise the failed call would destroy its own operand.
    EXPECT_THROW(mpz_tdiv_q(*x, *x, *zero), runtime::EXCEPTION);
    EXPECT_EQ(snapshot(*x), x_before);
    EXPECT_THROW(mpz_tdiv_q(*zero, *zero, *zero), runtime::EXCEPTION);
    EXPECT_THROW(arithmetic::P_TDIV_Q_UI_STATIC::mpz_tdiv_q_ui(*q, *x, 0), runtime::EXCEPTION);
    EXPECT_EQ(snapshot(*q), before);
  }
}

TEST(MpzTdivQ, NaturalDivisorTable) {
  struct CASE {
    std::string n;
    uint32_t d;
    std::string q;
    // The magnitude of the remainder, without a sign: -7 / 2 truncates to -3, which leaves -1, and
    // the call returns 1.
    uint32_t r;
  };
  // The divisor 2^32 - 1 gives limb-sized identities: (2^32 + 1)(2^32 - 1) = 2^64 - 1, so 2^64 - 1
  // divides evenly by it into 4294967297 and 2^64 leaves 1.
  const std::vector<CASE> cases = {
      {"-7", 2, "-3", 1},
      {"7", 2, "3", 1},
      {"0", 5, "0", 0},
      {"5", 7, "0", 5},
      {"-5", 7, "0", 5},
      {two_to(64), 1, two_to(64), 0},
      {two_to(64), 0xFFFFFFFFu, "4294967297", 1},
      {"-" + two_to(128, 5), 2, "-" + two_to(127, 2), 1},
      {two_to(64, -1), 0xFFFFFFFFu, "4294967297", 0},
      {"4294967294", 0xFFFFFFFFu, "0", 0xFFFFFFFEu},
  };
  for (const CASE& c : cases) {
    const std::string what = "tdiv_q_ui (" + c.n + ", " + std::to_string(c.d) + ")";
    Ref<MPZ_REF> q = MPZ_REF::new_zero(), n = variable(c.n);
    EXPECT_EQ(arithmetic::P_TDIV_Q_UI_STATIC::mpz_tdiv_q_ui(*q, *n, c.d), c.r) << what;
    expect_holds(*q, c.q, what);
    // n has to be checked before the next call, which reuses it as dividend and quotient at once.
    expect_holds(*n, c.n, what + ": n");
    EXPECT_EQ(arithmetic::P_TDIV_Q_UI_STATIC::mpz_tdiv_q_ui(*n, *n, c.d), c.r) << what << " in place";
    expect_holds(*n, c.q, what + " in place");
  }
}

// ---------------------------------------------------------------------------------------------
// Powers

void expect_power(const std::string& b, uint32_t e, const std::string& expected) {
  // The base is checked after the first call and then raised in place, so the second result also
  // depends on the first call having left it alone.
  const std::string what = "(" + b + ")^" + std::to_string(e);
  Ref<MPZ_REF> r = MPZ_REF::new_zero(), base = variable(b);
  arithmetic::P_POW_UI_STATIC::mpz_pow_ui(*r, *base, e);
  expect_holds(*r, expected, what);
  expect_holds(*base, b, what + ": b");
  arithmetic::P_POW_UI_STATIC::mpz_pow_ui(*base, *base, e);
  expect_holds(*base, expected, what + " in place");
}

TEST(MpzPowUi, Table) {
  // Two three-limb bases of different kinds: 2^150 + 12345 is odd, while 2^140 + 3·2^20 has twenty
  // low zero bits, which can be shifted out before the multiplications and put back at the end.
  const std::string three_limbs = two_to(150, 12345), low_zero_bits = two_to(140, 3 << 20);
  const auto power = [](const std::string& b, uint32_t e) { return hex(oracle::pow_ui(from_text(b), e)); };
  struct CASE {
    std::string b;
    uint32_t e;
    std::string expected;
  };
  // 3^40 is about 1.2·10^19 and still fits in one limb, 3^41 does not. 2^65 + 2 halves to 2^64 + 1
  // and keeps two limbs; 2^64 + 2 halves to 2^63 + 1 and drops to one. The exponents near 2^32 are
  // affordable only because the base is 1 or -1.
  const std::vector<CASE> cases = {
      {"0", 0, "1"},
      {"5", 0, "1"},
      {"-" + three_limbs, 0, "1"},
      {"0", 1, "0"},
      {"0", 2, "0"},
      {"0", 7, "0"},
      {"-" + three_limbs, 1, "-" + three_limbs},
      {two_to(64, 1), 2, power(two_to(64, 1), 2)},
      {"-2", 3, "-8"},
      {"-2", 4, "16"},
      {"-1", 0xFFFFFFFFu, "-1"},
      {"-1", 0xFFFFFFFEu, "1"},
      {"1", 0xFFFFFFFFu, "1"},
      {"3", 5, "243"},
      {"6", 3, "216"},
      {"2", 5, "32"},
      {"65536", 3, two_to(48)},
      {"70000", 3, "343000000000000"},
      {"4294967296", 3, two_to(96)},
      {two_to(64), 3, two_to(192)},
      {"-" + two_to(64), 3, "-" + two_to(192)},
      {two_to(64, -1), 3, power(two_to(64, -1), 3)},
      {"3", 41, power("3", 41)},
      {"3", 40, power("3", 40)},
      {"-7", 1001, power("-7", 1001)},
      {"65535", 9, power("65535", 9)},
      {"4294967295", 7, power("4294967295", 7)},
      // Two-limb bases: one that stays two limbs after its shift, one that becomes one limb.
      {two_to(65, 2), 5, power(two_to(65, 2), 5)},
      {two_to(64, 2), 5, power(two_to(64, 2), 5)},
      {"-" + two_to(127, 1), 6, power(two_to(127, 1), 6)},
      // Bases of three limbs and more, with and without low zero bits and limbs.
      {three_limbs, 3, power(three_limbs, 3)},
      {"-" + three_limbs, 7, "-" + power(three_limbs, 7)},
      {low_zero_bits, 4, power(low_zero_bits, 4)},
      {two_to(256, 1 << 30), 5, power(two_to(256, 1 << 30), 5)},
      {hex(oracle::mul(from_text(three_limbs), oracle::two_to(128))), 3,
       power(hex(oracle::mul(from_text(three_limbs), oracle::two_to(128))), 3)},
  };
  for (const CASE& c : cases) expect_power(c.b, c.e, c.expected);
}

// 243, 7776 and 32 would each fit in one limb. The room asked for comes from an estimate made
// before the power is computed, so it is the same for the three bases.
TEST(MpzPowUi, InLimbPowersAskForFiveLimbs) {
  for (const char* b : {"3", "6", "2"}) {
    Ref<MPZ_REF> r = MPZ_REF::new_zero(), base = variable(b);
    arithmetic::P_POW_UI_STATIC::mpz_pow_ui(*r, *base, 5);
    EXPECT_EQ(alloc_of(*r), 5) << b << "^5";
  }
}

TEST(MpzPowUi, NPowUiOnALimbVector) {
  // Exponent 0 is 1 even for an empty base; the sign of bsize is the base's sign.
  arithmetic::LIMB_ARRAY limbs;
  // Limb 0 is the least significant, so the vector reads 3 + 1·2^64. It is built by hand because
  // this entry point takes a pointer and a signed length instead of a variable.
  limbs.make(std::array{2});
  limbs.set_i_th(3, 0);
  limbs.set_i_th(1, 1);  // 2^64 + 3
  const auto bp = runtime::created<LIMB_POINTER>(&LIMB_POINTER::make_from_other, limbs);
  Ref<MPZ_REF> r = variable("-99");
  arithmetic::P_N_POW_UI_STATIC::mpz_n_pow_ui(*r, bp, 0, 0);
  expect_holds(*r, "1", "empty base ^ 0");
  arithmetic::P_N_POW_UI_STATIC::mpz_n_pow_ui(*r, bp, 0, 9);
  expect_holds(*r, "0", "empty base ^ 9");
  arithmetic::P_N_POW_UI_STATIC::mpz_n_pow_ui(*r, bp, -2, 3);
  expect_holds(*r, "-" + hex(oracle::pow_ui(from_text(two_to(64, 3)), 3)), "-(2^64 + 3) ^ 3");
  // Length -1 uses the low limb alone, which makes the base -3; the 1 stored in the next limb must
  // be ignored. The even exponent then turns the sign positive.
  arithmetic::P_N_POW_UI_STATIC::mpz_n_pow_ui(*r, bp, -1, 2);
  expect_holds(*r, "9", "-3 ^ 2");
  arithmetic::P_N_POW_UI_STATIC::mpz_n_pow_ui(*r, bp, 2, 1);
  expect_holds(*r, two_to(64, 3), "(2^64 + 3) ^ 1");
  // The caller's vector is input only, so both limbs must be as they were after five powers with
  // different lengths.
  EXPECT_EQ(limbs.i_th(0), 3u);
  EXPECT_EQ(limbs.i_th(1), 1u);
}

TEST(MpzPowUi, ResultsBeyondTheLimbBoundReportTheOverflow) {
  struct CASE {
    std::string b;
    uint32_t e;
  };
  // The bound is tight in the row for 2: 2^4294967295 has 2^32 bits, which is 67,108,864 limbs,
  // one over. The row for 2^31 needs 31·2^28 = 8,321,499,136 zero bits, or 130,023,424 limbs, and
  // that bit count no longer fits in 32 bits.
  const std::vector<CASE> cases = {
      {"4294967296", 2147483648u},  // zero limbs alone beyond the bound
      {"2147483648", 268435456u},   // e × low zero bits beyond 2^32
      {"3", 4294967295u},           // the size estimate's product beyond 2^32
      {"2", 4294967295u},           // zero limbs plus the estimate just beyond the bound
      {"-" + two_to(64, 1), 4294967295u},
  };
  for (const CASE& c : cases) {
    for (const bool in_place : {false, true}) {
      const std::string what = "(" + c.b + ")^" + std::to_string(c.e) + (in_place ? " in place" : "");
      Ref<MPZ_REF> b = variable(c.b);
      // In place the result is taken from b itself, so the snapshot also proves that a refused
      // power leaves its base intact. Otherwise r holds an unrelated value with two spare limbs.
      Ref<MPZ_REF> r = in_place ? b : variable(from_text(two_to(100, 5)), 2);
      const SNAPSHOT before = snapshot(*r);
      testing::internal::CaptureStderr();
      bool raised = false;
      try {
        arithmetic::P_POW_UI_STATIC::mpz_pow_ui(*r, *b, c.e);
      } catch (const runtime::EXCEPTION&) {
        raised = true;
      }
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "gmp: overflow in mpz type\n") << what;
      EXPECT_TRUE(raised) << what;
      EXPECT_EQ(snapshot(*r), before) << what;
    }
  }
}

TEST(MpzPowUi, EstimatesForLongLimbVectorsDoNotWrap) {
  // Limb vectors longer than any variable (odd, top bit set) whose bit count times e reaches 2^64:
  // the estimate stays exact, so the power is refused before r is grown.
  struct CASE {
    int32_t limbs;
    bool negative;
    uint32_t e;
  };
  // Held in 64 bits, a count of 2^64 would wrap to 0 and look like a tiny power. The last row has
  // no such wrap: three times the bound is simply too long.
  const std::vector<CASE> cases = {
      {1 << 27, false, 1u << 31},       // 2^33 bits times 2^31 is 2^64
      {1 << 27, true, 1u << 31},
      {1 << 28, false, 1u << 30},       // 2^34 bits times 2^30
      {1 << 27, true, (1u << 31) + 1},  // 2^64 + 2^33
      {LIMB_BOUND, false, 3},
  };
  for (const CASE& c : cases) {
    const std::string what = std::to_string(c.limbs) + " limbs to the power " + std::to_string(c.e);
    // A bare limb vector is used because these lengths lie beyond what a variable may hold; the
    // sign travels in the length argument.
    const SPARSE_LIMBS base(c.limbs);
    Ref<MPZ_REF> r = variable(from_text(two_to(100, 5)));
    const SNAPSHOT before = snapshot(*r);
    MEMORY_LOG log;
    log.refuse_all();
    const BOUND_OUTCOME outcome = outcome_of([&] {
      arithmetic::P_N_POW_UI_STATIC::mpz_n_pow_ui(*r, base.pointer(), c.negative ? -c.limbs : c.limbs, c.e);
    });
    expect_refused(outcome, log, what);
    EXPECT_EQ(snapshot(*r), before) << what;
  }
}

// ---------------------------------------------------------------------------------------------
// Scratch blocks of 65,536 bytes or more come from GMP's chain and are freed by the routine.

// The memory events of `operation` are balanced, and the first block allocated (the routine's
// scratch, taken before the natural-number layer allocates its own) has at least `bytes`.
void expect_chain_block(const std::function<void()>& operation, size_t bytes, const std::string& what) {
  // The log starts here, so the operands the caller prepared are not counted. The caller must also
  // give the result enough room if the first block is to be the scratch and not a new result
  // block.
  MEMORY_LOG log;
  operation();
  // Equal counts mean the scratch was handed back. Reallocations are left out of the balance,
  // since they neither add nor remove a block.
  EXPECT_EQ(log.count(KIND::ALLOCATE), log.count(KIND::FREE)) << what;
  const auto first = std::find_if(log.events().begin(), log.events().end(),
                                  [](const MEMORY_LOG::EVENT& event) { return event.kind == KIND::ALLOCATE; });
  // Must stop the check on failure, because the iterator is dereferenced next.
  ASSERT_NE(first, log.events().end()) << what << ": nothing allocated";
  // A lower bound is enough: a chained block may carry a header besides the bytes asked for.
  EXPECT_GE(first->new_size, bytes) << what;
}

TEST(MpzScratch, LargeScratchComesFromGmpsChain) {
  oracle::RANDOM random(11);
  {
    // x := x × x with room: the copy of x's 9,000 limbs.
    const VALUE x = random.shaped(9000);
    // 9,000 spare limbs make room for the 18,000-limb square. Without them the first allocation
    // would be the product's block, and the check would pass without having seen the scratch copy,
    // which takes 72,000 bytes.
    Ref<MPZ_REF> a = variable(x, 9000);
    expect_chain_block([&] { mpz_mul(*a, *a, *a); }, 9000 * 8, "x := x * x");
    EXPECT_EQ(value_of(*a), oracle::mul(x, x));
  }
  {
    // q := n / d, q = n: the copy of n's 10,000 limbs; d's copy too when q = d.
    const VALUE n = random.shaped(10000), d = random.shaped(9000);
    Ref<MPZ_REF> a = variable(n), b = variable(d);
    // The dividend's scratch is expected to have one limb more than n, so at least 80,008 bytes.
    expect_chain_block([&] { mpz_tdiv_q(*a, *a, *b); }, 10001 * 8, "n := n / d");
    EXPECT_EQ(value_of(*a), oracle::tdiv_q(n, d));
    Ref<MPZ_REF> c = variable(n), e = variable(d);
    // With the quotient in the divisor's variable, the limbs of d have to be copied before they
    // are overwritten; the least size asked for is d's 72,000 bytes.
    expect_chain_block([&] { mpz_tdiv_q(*e, *c, *e); }, 9000 * 8, "d := n / d");
    EXPECT_EQ(value_of(*e), oracle::tdiv_q(n, d));
  }
  {
    // The power buffer of 3^1,000,000 (about 24,800 limbs) and of a three-limb base's power.
    const VALUE three = from_text("-3"), base = from_text(two_to(150, 12345));
    Ref<MPZ_REF> r = MPZ_REF::new_zero(), b = variable(three);
    // The odd exponent makes the result negative. The limit checked is just the threshold of
    // 65,536 bytes, well below the nearly 200,000 bytes the result itself takes.
    expect_chain_block([&] { arithmetic::P_POW_UI_STATIC::mpz_pow_ui(*r, *b, 1000001); }, 65536, "(-3)^1000001");
    EXPECT_EQ(value_of(*r), oracle::pow_ui(three, 1000001));
    Ref<MPZ_REF> c = variable(base);
    // In place, so the base has to stay readable until the power is finished. The result has about
    // 1,500,000 bits, or some 23,440 limbs, far over the threshold.
    expect_chain_block([&] { arithmetic::P_POW_UI_STATIC::mpz_pow_ui(*c, *c, 10001); }, 65536, "b := b^10001");
    EXPECT_EQ(value_of(*c), oracle::pow_ui(base, 10001));
  }
}

// ---------------------------------------------------------------------------------------------
// Text output

// The text of x in `base` into a block of its own, with the block's size and the memory events.
struct OWN_BLOCK_TEXT {
  std::string text;
  size_t block_size;
  // A copy, so the events stay available after the log that recorded them is gone.
  std::vector<MEMORY_LOG::EVENT> events;
  bool is_null = false;  // the null pointer instead of a text
};

// Passes a null destination, which makes mpz_get_str allocate the block itself, and returns what
// was seen of that block after releasing it.
OWN_BLOCK_TEXT text_in_own_block(const std::string& x, int32_t base) {
  Ref<MPZ_REF> variable_x = variable(x);
  MEMORY_LOG log;
  const memory::KV_INTEGER_8_POINTER result = arithmetic::P_GET_STR_STATIC::mpz_get_str(
      runtime::created<memory::KV_INTEGER_8_POINTER>(&memory::KV_INTEGER_8_POINTER::make_null), base, *variable_x);
  if (result.is_null()) return {"", 0, log.events(), true};
  // Text, size and events are copied while the block is still allocated. The free that follows is
  // therefore missing from the events, which is why callers expect one or two of them.
  OWN_BLOCK_TEXT own{static_cast<const char*>(result.c_pointer()), log.block_size(result.c_pointer()), log.events()};
  oracle::gmp_free(result.c_pointer(), own.block_size);
  return own;
}

TEST(MpzGetStr, BlockSizes) {
  struct CASE {
    std::string x;
    int32_t base;
    std::string text;
    size_t allocated;  // the estimate's block
    bool reallocated;  // shrunk to the text's size
  };
  // 999 and 1000 both have 10 bits, so the decimal estimate is four digits for each: 4 + 1 = 5
  // bytes. 1000 fills that block, 999 leaves one byte over and is shrunk to 4. In bases that are
  // powers of 2 the count is exact: 2^64 has 65 bits, so 13 digits in base 32 and 14 bytes.
  const std::vector<CASE> cases = {
      {"0", 10, "0", 2, false},
      {"-42", 10, "-42", 4, false},
      {"999", 10, "999", 5, true},
      {"1000", 10, "1000", 5, false},
      {"-999", 10, "-999", 6, true},
      {"255", 16, "ff", 3, false},
      {"255", -16, "FF", 3, false},
      {"255", 0, "255", 4, false},
      {"255", 37, "6X", 3, false},
      {"255", 62, "47", 3, false},
      {"-255", 2, "-11111111", 10, false},
      {two_to(64, -1), 16, "ffffffffffffffff", 17, false},
      {two_to(64), -32, "G000000000000", 14, false},
  };
  for (const CASE& c : cases) {
    const std::string what = c.x + " in base " + std::to_string(c.base);
    const OWN_BLOCK_TEXT own = text_in_own_block(c.x, c.base);
    EXPECT_EQ(own.text, c.text) << what;
    // Whatever the estimate was, the block handed back must be exactly the text and its zero byte,
    // because the caller has to pass that size when freeing it.
    EXPECT_EQ(own.block_size, c.text.size() + 1) << what;
    ASSERT_EQ(own.events.size(), c.reallocated ? 2u : 1u) << what;
    EXPECT_EQ(own.events[0].kind, KIND::ALLOCATE) << what;
    EXPECT_EQ(own.events[0].new_size, c.allocated) << what;
    if (c.reallocated) {
      EXPECT_EQ(own.events[1].kind, KIND::REALLOCATE) << what;
      EXPECT_EQ(own.events[1].old_size, c.allocated) << what;
      EXPECT_EQ(own.events[1].new_size, c.text.size() + 1) << what;
    }
  }
}

TEST(MpzGetStr, BaseAbove62GivesNullAndAllocatesNothing) {
  Ref<MPZ_REF> x = variable("255");
  MEMORY_LOG log;
  for (const int32_t base : {63, 64, 100}) {
    const memory::KV_INTEGER_8_POINTER result = arithmetic::P_GET_STR_STATIC::mpz_get_str(
        runtime::created<memory::KV_INTEGER_8_POINTER>(&memory::KV_INTEGER_8_POINTER::make_null), base, *x);
    EXPECT_TRUE(result.is_null()) << base;
  }
  // One log spans the three calls, so this single check also covers a block that was allocated and
  // then freed on the way to the null result.
  EXPECT_TRUE(log.events().empty());
}

TEST(MpzGetStr, EveryBaseAgainstGmp) {
  const std::vector<std::string> values = {"0", "1", "-1", "255", "-" + two_to(64, -1), two_to(64),
                                           "-" + two_to(200, 123456789), two_to(333, -1)};
  // The braces make a list with the single element 0; parentheses would make an empty vector and
  // silently drop the default base.
  std::vector<int32_t> bases{0};
  for (int32_t base = 2; base <= 62; ++base) bases.push_back(base);
  for (int32_t base = -2; base >= -36; --base) bases.push_back(base);
  for (const std::string& x : values)
    for (const int32_t base : bases) {
      const OWN_BLOCK_TEXT own = text_in_own_block(x, base);
      // GMP's own text is the reference, which covers the digit alphabet too: lower case up to
      // base 36, upper case for negative bases, and both cases from 37 on.
      EXPECT_EQ(own.text, oracle::get_str(base, from_text(x))) << x << " in base " << base;
      EXPECT_EQ(own.block_size, own.text.size() + 1) << x << " in base " << base;
    }
}

TEST(MpzGetStr, BasesOutsideTheRangeFollowGmp) {
  // 0, 1 and -1 mean 10; a base above 62 or below -36 gives the null pointer, allocates nothing
  // and leaves a caller's buffer alone. Bases at the edges of the range for contrast.
  const std::vector<int32_t> bases = {-37, -62, -63, -1000, INT_MIN, INT_MIN + 1, 1, -1, 0,
                                      63,  1000, INT_MAX, -36, -2, 2, 36, 37, 62};
  const std::vector<std::string> values = {"0", "-255", two_to(64, -1), "-" + two_to(200, 123456789)};
  for (const std::string& x : values) {
    for (const int32_t base : bases) {
      const std::string what = x + " in base " + std::to_string(base);
      const std::optional<std::string> expected = oracle::get_str_or_null(base, from_text(x));
      const OWN_BLOCK_TEXT own = text_in_own_block(x, base);
      EXPECT_EQ(own.is_null, !expected) << what;
      if (expected) {
        EXPECT_EQ(own.text, *expected) << what;
        EXPECT_EQ(own.block_size, expected->size() + 1) << what;
      } else {
        EXPECT_TRUE(own.events.empty()) << what;
      }

      Ref<MPZ_REF> variable_x = variable(x);
      // The filler 0x7F is neither a digit, a sign nor the zero byte, so any stray write shows.
      // When no text is expected 80 bytes are set aside, enough for these values in decimal.
      std::vector<int8_t> buffer(expected ? expected->size() + 2 : 80, 0x7F);
      const auto res_str =
          runtime::created<memory::KV_INTEGER_8_POINTER>(&memory::KV_INTEGER_8_POINTER::make_from_pointer, buffer.data());
      const memory::KV_INTEGER_8_POINTER result = arithmetic::P_GET_STR_STATIC::mpz_get_str(res_str, base, *variable_x);
      if (expected) {
        EXPECT_EQ(result.c_pointer(), buffer.data()) << what;
        // Building the string from the bare pointer also checks the zero byte: without it the text
        // would run on into the filler.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), *expected) << what;
      } else {
        EXPECT_TRUE(result.is_null()) << what;
        // Counting the filler over the whole buffer shows that the base was rejected before the
        // first byte was written.
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x7F), static_cast<ptrdiff_t>(buffer.size())) << what;
      }
    }
  }
}

TEST(MpzGetStr, EstimatesOfHugeValuesDoNotWrap) {
  // Records that claim n limbs of 2^(64n - 1) + 1. The block asked for holds the digits (or one
  // more for a base that is not a power of 2), the sign and the zero byte, also where 64n reaches
  // 2^32 (beyond the limb bound). The log refuses the request, so nothing is converted.
  struct CASE {
    int32_t limbs;
    bool negative;
    int32_t base;
  };
  const std::vector<CASE> cases = {
      {LIMB_BOUND, false, 2},       {LIMB_BOUND, true, 10},       {LIMB_BOUND + 1, false, 10},
      {LIMB_BOUND + 1, true, 10},   {LIMB_BOUND + 1, false, 16},  {LIMB_BOUND + 1, true, -16},
      {LIMB_BOUND + 1, false, 2},   {LIMB_BOUND + 1, false, 3},   {LIMB_BOUND + 1, true, 62},
      {LIMB_BOUND + 1, false, -36}, {100000000, true, 10},        {100000000, false, 8},
  };
  for (const CASE& c : cases) {
    const std::string what = std::to_string(c.limbs) + " limbs in base " + std::to_string(c.base);
    const SPARSE_VARIABLE x(c.limbs, c.negative);
    // Widened before multiplying, since (LIMB_BOUND + 1) × 64 is 2^32 and would wrap to 0 in 32
    // bits.
    const uint64_t bits = static_cast<uint64_t>(c.limbs) * 64;
    const int32_t base = std::abs(c.base);
    uint64_t digits;  // of 2^(bits - 1) + 1
    // A power of 2 has a single bit set, so clearing its lowest bit leaves 0. For such bases the
    // digit count follows exactly from the bit count.
    const bool exact = (base & (base - 1)) == 0;
    if (exact) {
      const auto bits_per_digit = static_cast<uint64_t>(__builtin_ctz(static_cast<uint32_t>(base)));
      // Rounds up, as the leading digit may cover fewer bits: 2^32 bits in base 8 need
      // 1,431,655,766 digits, the first of which stands for one bit.
      digits = (bits + bits_per_digit - 1) / bits_per_digit;
    } else {
      // The number of digits is the whole part of the logarithm plus one. long double keeps enough
      // precision for counts above 10^9, where an error of one digit would break the bounds below.
      digits = static_cast<uint64_t>(static_cast<long double>(bits - 1) / std::log2(static_cast<long double>(base))) + 1;
    }
    // Room for the digits, the zero byte and, for a negative value, the sign.
    const uint64_t least = digits + 1 + (c.negative ? 1 : 0);
    MEMORY_LOG log;
    log.refuse_all();
    const BOUND_OUTCOME outcome = outcome_of([&] {
      (void)arithmetic::P_GET_STR_STATIC::mpz_get_str(
          runtime::created<memory::KV_INTEGER_8_POINTER>(&memory::KV_INTEGER_8_POINTER::make_null), c.base, *x);
    });
    // The refused request ends the call, so the limbs of the sparse value are not converted and a
    // block of up to 2^32 + 1 bytes is not really taken.
    EXPECT_TRUE(outcome.refused) << what;
    ASSERT_EQ(log.events().size(), 1u) << what;
    EXPECT_EQ(log.events()[0].kind, KIND::ALLOCATE) << what;
    EXPECT_GE(log.events()[0].new_size, least) << what;
    EXPECT_LE(log.events()[0].new_size, least + (exact ? 0 : 1)) << what;
  }
}

TEST(MpzGetStr, CallersBufferHoldsTheSignAndIsTheResult) {
  Ref<MPZ_REF> x = variable("-" + two_to(70, 1));
  const std::string expected = oracle::get_str(10, value_of(*x));
  // Exactly the text, sign included, plus its zero byte: the smallest buffer a caller may pass for
  // this value.
  std::vector<int8_t> buffer(expected.size() + 1, 0x7F);
  MEMORY_LOG log;
  const auto res_str =
      runtime::created<memory::KV_INTEGER_8_POINTER>(&memory::KV_INTEGER_8_POINTER::make_from_pointer, buffer.data());
  const memory::KV_INTEGER_8_POINTER result = arithmetic::P_GET_STR_STATIC::mpz_get_str(res_str, 10, *x);
  // The result must point at the sign and not at the first digit, so the caller gets back the
  // address it passed in.
  EXPECT_EQ(result.c_pointer(), buffer.data());
  EXPECT_EQ(buffer[0], '-');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), expected);
  EXPECT_TRUE(log.events().empty());
}

TEST(MpzGetStr, LargeScratchCopiesComeFromGmpsChain) {
  // The copy of x_size + 1 limbs comes from the call's own memory below 65,536 bytes (8,190 limbs
  // here) and from GMP's chain from there on (8,191 limbs): then it is the first block allocated,
  // before mpn_get_str's own, and the last freed. Bases that are powers of 2 take no copy, and
  // mpn_get_str allocates nothing for them.
  oracle::RANDOM random(7);
  // Recognises the copy by its size, with up to 64 bytes of slack for a block header. For 8,191
  // limbs that means 65,536 to 65,600 bytes.
  const auto is_copy_of = [](const MEMORY_LOG::EVENT& event, int32_t limbs) {
    const size_t bytes = (static_cast<size_t>(limbs) + 1) * 8;
    return event.kind == KIND::ALLOCATE && event.new_size >= bytes && event.new_size <= bytes + 64;
  };
  // The two lengths lie either side of the threshold: (8,190 + 1) × 8 = 65,528 bytes stays below
  // it, (8,191 + 1) × 8 = 65,536 reaches it.
  for (const int32_t limbs : {8190, 8191}) {
    for (const int32_t base : {10, 16}) {
      const std::string what = std::to_string(limbs) + " limbs in base " + std::to_string(base);
      const VALUE value = random.shaped(limbs, false);
      Ref<MPZ_REF> x = variable(value);
      // The two extra bytes are for a sign and the zero byte, as GMP asks of callers who size the
      // buffer from the digit count.
      std::vector<int8_t> buffer(oracle::sizeinbase(value, base) + 2);
      MEMORY_LOG log;
      arithmetic::P_GET_STR_STATIC::mpz_get_str(
          runtime::created<memory::KV_INTEGER_8_POINTER>(&memory::KV_INTEGER_8_POINTER::make_from_pointer, buffer.data()),
          base, *x);
      const auto& events = log.events();
      EXPECT_EQ(log.count(KIND::ALLOCATE), log.count(KIND::FREE)) << what;
      if (base == 16) {
        EXPECT_TRUE(events.empty()) << what;
      } else if (limbs == 8191) {
        ASSERT_FALSE(events.empty()) << what;
        EXPECT_TRUE(is_copy_of(events.front(), limbs)) << what << ": first allocation " << events.front().new_size;
        EXPECT_EQ(events.back().kind, KIND::FREE) << what;
        EXPECT_EQ(events.back().block, events.front().result) << what;
      } else {
        // Allocations may still occur below the threshold, as the conversion takes blocks of its
        // own; none of them may have the size of the copy.
        for (const auto& event : events) EXPECT_FALSE(is_copy_of(event, limbs)) << what;
      }
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), oracle::get_str(base, value)) << what;
      // The conversion in a base that is not a power of 2 destroys its input limbs, which is why
      // the copy exists; x must come out unchanged.
      EXPECT_EQ(value_of(*x), value) << what;
    }
  }
}

}  // namespace
