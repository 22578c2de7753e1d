// Differential tests of the integer layer against GMP's own integer routines: random operands of
// mixed shapes and sizes, every aliasing of result and operands that a routine allows, checked in
// value and in normal form. MPZ_DIFFERENTIAL_CASES sets the cases per routine (100,000 by default,
// fewer under the sanitizer) and MPZ_DIFFERENTIAL_SEED the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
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
using arithmetic::LIMB_ARRAY;
using arithmetic::LIMB_POINTER;
using oracle::RANDOM;

constexpr int32_t max_limbs = 3000;

// Counts the cases and the failures of one routine; reports the first few failures in full.
class RUN {
 public:
  RUN(std::string routine, uint64_t seed) : routine_(std::move(routine)), seed_(seed) {}
  ~RUN() {
    EXPECT_EQ(failures_, 0u) << routine_ << ": " << failures_ << " of " << cases_ << " cases failed (seed " << seed_
                             << ")";
  }

  void count_case() { ++cases_; }
  void fail(const std::string& message) {
    if (++failures_ <= 10) ADD_FAILURE() << routine_ << " case " << cases_ << " (seed " << seed_ << "): " << message;
  }
  // Checks that x holds `expected` in normal form; `what` describes the case, made only on failure.
  void check(const MPZ_REF& x, const VALUE& expected, const std::function<std::string()>& what) {
    const std::string fault = normal_form_fault(x);
    const VALUE actual = value_of(x);
    if (fault.empty() && actual == expected) return;
    fail(what() + "\n  expected " + oracle::describe(expected) + "\n  got      " + oracle::describe(actual) +
         (fault.empty() ? "" : "\n  not normal: " + fault));
  }
  // Checks that an operand that is not the result still holds its value.
  void check_unchanged(const MPZ_REF& x, const VALUE& value, const char* name, const std::function<std::string()>& what) {
    if (value_of(x) != value) fail(what() + "\n  operand " + name + " changed");
  }

 private:
  std::string routine_;
  uint64_t seed_;
  uint32_t cases_ = 0;
  uint32_t failures_ = 0;
};

// Extra limbs of room for an operand that may also be the result: none mostly, sometimes enough
// for a product or a sum.
int32_t room(RANDOM& random, const VALUE& x) {
  return random.one_in(3) ? static_cast<int32_t>(random.below(2 * static_cast<uint32_t>(x.limbs.size()) + 4)) : 0;
}

// A result variable that is not an operand: fresh, holding an old value, or with room to spare.
Ref<MPZ_REF> result_variable(RANDOM& random, size_t operand_limbs) {
  const auto spare = static_cast<int32_t>(random.below(2 * static_cast<uint32_t>(operand_limbs) + 8));
  switch (random.below(4)) {
    case 0: return MPZ_REF::new_zero();
    case 1: return variable(random.value(static_cast<int32_t>(operand_limbs) + 2));
    case 2: return variable(random.value(static_cast<int32_t>(operand_limbs) + 2), spare);
    default: return variable(VALUE{}, spare);
  }
}

// ---------------------------------------------------------------------------------------------
// w := u op v

enum class ALIAS { NONE, W_IS_U, W_IS_V, U_IS_V, ALL };
constexpr std::array<ALIAS, 5> all_aliases = {ALIAS::NONE, ALIAS::W_IS_U, ALIAS::W_IS_V, ALIAS::U_IS_V, ALIAS::ALL};

const char* alias_name(ALIAS alias) {
  switch (alias) {
    case ALIAS::NONE: return "w, u, v distinct";
    case ALIAS::W_IS_U: return "w = u";
    case ALIAS::W_IS_V: return "w = v";
    case ALIAS::U_IS_V: return "u = v";
    case ALIAS::ALL: return "w = u = v";
  }
  return "";
}

using BINARY = void (*)(MPZ_REF&, const MPZ_REF&, const MPZ_REF&);
using REFERENCE_BINARY = VALUE (*)(const VALUE&, const VALUE&);
struct OPERANDS {
  VALUE u;
  VALUE v;
};
// Operands for one case; `same` when u and v are to be one variable (then only u counts).
using OPERAND_MAKER = OPERANDS (*)(RANDOM&, bool same);

void run_binary(const char* routine, BINARY ours, REFERENCE_BINARY reference, OPERAND_MAKER make, uint64_t seed) {
  RUN run(routine, seed);
  RANDOM random(seed);
  const uint32_t cases = differential_cases();
  for (uint32_t i = 0; i < cases; ++i) {
    run.count_case();
    const ALIAS alias = all_aliases[i % all_aliases.size()];
    const bool same = alias == ALIAS::U_IS_V || alias == ALIAS::ALL;
    OPERANDS operands = make(random, same);
    if (same) operands.v = operands.u;
    const VALUE expected = reference(operands.u, operands.v);
    const auto what = [&] {
      return std::string(alias_name(alias)) + "\n  u = " + oracle::describe(operands.u) +
             "\n  v = " + oracle::describe(operands.v);
    };
    Ref<MPZ_REF> u = variable(operands.u, room(random, operands.u));
    Ref<MPZ_REF> v = same ? u : variable(operands.v, room(random, operands.v));
    switch (alias) {
      case ALIAS::NONE:
      case ALIAS::U_IS_V: {
        Ref<MPZ_REF> w = result_variable(random, operands.u.limbs.size() + operands.v.limbs.size());
        ours(*w, *u, *v);
        run.check(*w, expected, what);
        run.check_unchanged(*u, operands.u, "u", what);
        run.check_unchanged(*v, operands.v, "v", what);
        break;
      }
      case ALIAS::W_IS_U:
        ours(*u, *u, *v);
        run.check(*u, expected, what);
        run.check_unchanged(*v, operands.v, "v", what);
        break;
      case ALIAS::W_IS_V:
        ours(*v, *u, *v);
        run.check(*v, expected, what);
        run.check_unchanged(*u, operands.u, "u", what);
        break;
      case ALIAS::ALL:
        ours(*u, *u, *u);
        run.check(*u, expected, what);
        break;
    }
  }
}

OPERANDS independent_operands(RANDOM& random, bool same) {
  OPERANDS operands{random.value(max_limbs), {}};
  if (!same) {
    // Equal sizes and equal magnitudes now and then, where the subtraction's branches meet.
    switch (random.below(8)) {
      case 0: operands.v = random.shaped(static_cast<int32_t>(operands.u.limbs.size())); break;
      case 1:
        operands.v = operands.u;
        if (random.one_in(2)) operands.v.size = -operands.v.size;
        break;
      default: operands.v = random.value(max_limbs); break;
    }
  }
  return operands;
}

// A nonzero divisor and a dividend of about its size or larger, exact multiples now and then.
OPERANDS division_operands(RANDOM& random, bool same) {
  // Every shape of one limb or more is nonzero.
  const auto nonzero = [&](int32_t limbs) { return random.shaped(std::max(limbs, 1)); };
  if (same) return {nonzero(random.limb_count(max_limbs)), {}};
  OPERANDS operands;
  operands.v = nonzero(random.limb_count(max_limbs));
  const auto dl = static_cast<int32_t>(operands.v.limbs.size());
  switch (random.below(8)) {
    case 0: operands.u = random.value(max_limbs); break;
    case 1: {
      // d × q + a little: quotients near whole numbers.
      const VALUE q = random.value(std::max(0, max_limbs - dl));
      operands.u = oracle::add(oracle::mul(operands.v, q), random.shaped(static_cast<int32_t>(random.below(2))));
      break;
    }
    default: {
      const int32_t nl = std::max(0, dl - 2 + random.limb_count(std::min(40, max_limbs)));
      operands.u = random.shaped(std::min(nl, 2 * max_limbs));
      break;
    }
  }
  return operands;
}

TEST(MpzDifferential, Add) {
  run_binary("mpz_add", &arithmetic::P_AORS_STATIC::mpz_add, &oracle::add, &independent_operands,
             differential_seed() + 1);
}

TEST(MpzDifferential, Sub) {
  run_binary("mpz_sub", &arithmetic::P_AORS_STATIC::mpz_sub, &oracle::sub, &independent_operands,
             differential_seed() + 2);
}

TEST(MpzDifferential, Mul) {
  run_binary("mpz_mul", &arithmetic::P_MUL_STATIC::mpz_mul, &oracle::mul, &independent_operands,
             differential_seed() + 3);
}

TEST(MpzDifferential, TdivQ) {
  run_binary("mpz_tdiv_q", &arithmetic::P_TDIV_Q_STATIC::mpz_tdiv_q, &oracle::tdiv_q, &division_operands,
             differential_seed() + 4);
}

// ---------------------------------------------------------------------------------------------
// w := u op n, n of 32 bits; w may be u.

using WITH_NATURAL = std::function<void(MPZ_REF&, const MPZ_REF&, uint32_t, uint32_t& returned)>;
using REFERENCE_WITH_NATURAL = std::function<VALUE(const VALUE&, uint32_t, uint32_t& returned)>;

void run_with_natural(const char* routine, const WITH_NATURAL& ours, const REFERENCE_WITH_NATURAL& reference,
                      bool nonzero_n, uint64_t seed) {
  RUN run(routine, seed);
  RANDOM random(seed);
  const uint32_t cases = differential_cases();
  for (uint32_t i = 0; i < cases; ++i) {
    run.count_case();
    const bool in_place = i % 2 == 1;
    const VALUE u_value = random.value(max_limbs);
    uint32_t n = random.natural_32();
    if (nonzero_n && n == 0) n = 1 + random.below(0xFFFFFFFFu);
    uint32_t expected_returned = 0;
    const VALUE expected = reference(u_value, n, expected_returned);
    const auto what = [&] {
      return std::string(in_place ? "w = u" : "w, u distinct") + "\n  u = " + oracle::describe(u_value) +
             "\n  n = " + std::to_string(n);
    };
    Ref<MPZ_REF> u = variable(u_value, room(random, u_value));
    uint32_t returned = 0;
    if (in_place) {
      ours(*u, *u, n, returned);
      run.check(*u, expected, what);
    } else {
      Ref<MPZ_REF> w = result_variable(random, u_value.limbs.size());
      ours(*w, *u, n, returned);
      run.check(*w, expected, what);
      run.check_unchanged(*u, u_value, "u", what);
    }
    if (returned != expected_returned)
      run.fail(what() + "\n  returned " + std::to_string(returned) + ", expected " + std::to_string(expected_returned));
  }
}

TEST(MpzDifferential, AddUi) {
  run_with_natural(
      "mpz_add_ui",
      [](MPZ_REF& w, const MPZ_REF& u, uint32_t n, uint32_t&) { arithmetic::P_AORS_UI_STATIC::mpz_add_ui(w, u, n); },
      [](const VALUE& u, uint32_t n, uint32_t&) { return oracle::add_ui(u, n); }, false, differential_seed() + 5);
}

TEST(MpzDifferential, SubUi) {
  run_with_natural(
      "mpz_sub_ui",
      [](MPZ_REF& w, const MPZ_REF& u, uint32_t n, uint32_t&) { arithmetic::P_AORS_UI_STATIC::mpz_sub_ui(w, u, n); },
      [](const VALUE& u, uint32_t n, uint32_t&) { return oracle::sub_ui(u, n); }, false, differential_seed() + 6);
}

TEST(MpzDifferential, MulUi) {
  run_with_natural(
      "mpz_mul_ui",
      [](MPZ_REF& w, const MPZ_REF& u, uint32_t n, uint32_t&) { arithmetic::P_MUL_I_STATIC::mpz_mul_ui(w, u, n); },
      [](const VALUE& u, uint32_t n, uint32_t&) { return oracle::mul_ui(u, n); }, false, differential_seed() + 7);
}

TEST(MpzDifferential, TdivQUiAndRemainder) {
  run_with_natural(
      "mpz_tdiv_q_ui",
      [](MPZ_REF& w, const MPZ_REF& u, uint32_t n, uint32_t& r) {
        r = arithmetic::P_TDIV_Q_UI_STATIC::mpz_tdiv_q_ui(w, u, n);
      },
      [](const VALUE& u, uint32_t n, uint32_t& r) { return oracle::tdiv_q_ui(u, n, r); }, true,
      differential_seed() + 8);
}

// ---------------------------------------------------------------------------------------------
// Powers: small bases (odd, with low zero limbs and bits, one to a few limbs) and exponents that
// keep the result to a few thousand bits mostly, up to 200,000 bits now and then. Exponents 0 to 2
// go through assignment and multiplication in mpz_pow_ui; mpz_n_pow_ui is also called directly, on
// a base in a limb array of its own, for every exponent.

VALUE power_base(RANDOM& random) {
  const uint32_t r = random.below(10);
  if (r < 3) {
    // A small one-limb base, powered inside the limb for a while.
    VALUE b{1, {1 + random.below(100000)}};
    if (random.one_in(2)) b.size = -1;
    return b;
  }
  if (r < 7) return random.shaped(static_cast<int32_t>(random.below(3)));
  if (r < 9) return random.shaped(3 + static_cast<int32_t>(random.below(4)));
  return random.shaped(static_cast<int32_t>(random.below(21)));
}

uint32_t power_exponent(RANDOM& random, const VALUE& b) {
  const uint64_t bits = oracle::bit_length(b);
  if (bits <= 1) return random.natural_32();  // 0, 1 and -1 to any power
  if (random.one_in(3)) return random.below(6);
  const uint64_t budget = random.one_in(50) ? 200000 : random.one_in(5) ? 20000 : 3000;
  return random.below(static_cast<uint32_t>(budget / bits) + 1);
}

TEST(MpzDifferential, PowUi) {
  const uint64_t seed = differential_seed() + 9;
  RUN run("mpz_pow_ui", seed);
  RANDOM random(seed);
  const uint32_t cases = differential_cases();
  for (uint32_t i = 0; i < cases; ++i) {
    run.count_case();
    const VALUE b_value = power_base(random);
    const uint32_t e = power_exponent(random, b_value);
    const VALUE expected = oracle::pow_ui(b_value, e);
    const int mode = static_cast<int>(i % 3);
    const auto what = [&] {
      static constexpr std::array<const char*, 3> modes = {"r, b distinct", "r = b", "mpz_n_pow_ui on a limb array"};
      return std::string(modes[static_cast<size_t>(mode)]) + "\n  b = " + oracle::describe(b_value) +
             "\n  e = " + std::to_string(e);
    };
    Ref<MPZ_REF> b = variable(b_value, room(random, b_value));
    if (mode == 1) {
      arithmetic::P_POW_UI_STATIC::mpz_pow_ui(*b, *b, e);
      run.check(*b, expected, what);
      continue;
    }
    Ref<MPZ_REF> r = result_variable(random, b_value.limbs.size());
    if (mode == 0) {
      arithmetic::P_POW_UI_STATIC::mpz_pow_ui(*r, *b, e);
    } else {
      if (b_value.size == 0) continue;  // mpz_n_pow_ui wants a nonzero top limb
      LIMB_ARRAY limbs;
      limbs.make(std::array{static_cast<int32_t>(b_value.limbs.size())});
      for (size_t k = 0; k < b_value.limbs.size(); ++k) limbs.set_i_th(b_value.limbs[k], static_cast<int32_t>(k));
      arithmetic::P_N_POW_UI_STATIC::mpz_n_pow_ui(
          *r, runtime::created<LIMB_POINTER>(&LIMB_POINTER::make_from_other, limbs), b_value.size, e);
    }
    run.check(*r, expected, what);
    run.check_unchanged(*b, b_value, "b", what);
  }
}

// ---------------------------------------------------------------------------------------------
// Text in every base, into a block of its own (whose size must be the text's, found by logging
// GMP's memory functions) and into a caller's buffer of GMP's documented size.

std::vector<int32_t> all_bases() {
  std::vector<int32_t> bases{0};
  for (int32_t base = 2; base <= 62; ++base) bases.push_back(base);
  for (int32_t base = -2; base >= -36; --base) bases.push_back(base);
  return bases;
}

TEST(MpzDifferential, GetStr) {
  const uint64_t seed = differential_seed() + 10;
  RUN run("mpz_get_str", seed);
  RANDOM random(seed);
  const std::vector<int32_t> bases = all_bases();
  const uint32_t cases = differential_cases();
  oracle::MEMORY_LOG log;
  for (uint32_t i = 0; i < cases; ++i) {
    run.count_case();
    const int32_t base = bases[i % bases.size()];
    const bool own_block = (i / bases.size()) % 2 == 0;
    const VALUE x_value = random.value(max_limbs);
    const std::string expected = oracle::get_str(base, x_value);
    const auto what = [&] {
      return std::string(own_block ? "null res_str" : "caller's buffer") + ", base " + std::to_string(base) +
             "\n  x = " + oracle::describe(x_value);
    };
    Ref<MPZ_REF> x = variable(x_value, room(random, x_value));
    std::string text;
    if (own_block) {
      log.clear();
      const memory::KV_INTEGER_8_POINTER result = arithmetic::P_GET_STR_STATIC::mpz_get_str(
          runtime::created<memory::KV_INTEGER_8_POINTER>(&memory::KV_INTEGER_8_POINTER::make_null), base, *x);
      text = static_cast<const char*>(result.c_pointer());
      const size_t block = log.block_size(result.c_pointer());
      // One block of the estimate (the text's size or one more), shrunk to the text's size.
      size_t estimate = 0;
      for (const auto& event : log.events())
        if (event.kind == oracle::MEMORY_LOG::KIND::ALLOCATE && estimate == 0) estimate = event.new_size;
      const size_t reallocations = log.count(oracle::MEMORY_LOG::KIND::REALLOCATE);
      const bool estimate_ok = estimate == text.size() + 1 ? reallocations == 0
                               : estimate == text.size() + 2 ? reallocations == 1
                                                             : false;
      if (block != text.size() + 1 || !estimate_ok ||
          log.count(oracle::MEMORY_LOG::KIND::ALLOCATE) != log.count(oracle::MEMORY_LOG::KIND::FREE) + 1)
        run.fail(what() + "\n  block of " + std::to_string(block) + " bytes for a text of " +
                 std::to_string(text.size()) + ", first allocation " + std::to_string(estimate) + ", " +
                 std::to_string(reallocations) + " reallocations");
      oracle::gmp_free(result.c_pointer(), block);
    } else {
      // GMP's documented size: the digits, the sign and the zero byte; past the text, untouched.
      const size_t size = oracle::sizeinbase(x_value, base == 0 ? 10 : std::abs(base)) + 2;
      constexpr int8_t untouched = 0x7F;
      const std::unique_ptr<int8_t[]> buffer(new int8_t[size]);
      std::fill(buffer.get(), buffer.get() + size, untouched);
      const memory::KV_INTEGER_8_POINTER result = arithmetic::P_GET_STR_STATIC::mpz_get_str(
          runtime::created<memory::KV_INTEGER_8_POINTER>(&memory::KV_INTEGER_8_POINTER::make_from_pointer, buffer.get()),
          base, *x);
      if (result.c_pointer() != buffer.get()) run.fail(what() + "\n  the result is not the caller's buffer");
      text.assign(reinterpret_cast<const char*>(buffer.get()), strnlen(reinterpret_cast<const char*>(buffer.get()), size));
      for (size_t k = text.size() + 1; k < size; ++k)
        if (buffer[k] != untouched) {
          run.fail(what() + "\n  byte " + std::to_string(k) + " past the text was written");
          break;
        }
    }
    if (text != expected) {
      const auto head = [](const std::string& s) { return s.size() > 80 ? s.substr(0, 80) + "..." : s; };
      run.fail(what() + "\n  expected " + head(expected) + " (" + std::to_string(expected.size()) + " characters)\n  got      " +
               head(text) + " (" + std::to_string(text.size()) + " characters)");
    }
    run.check_unchanged(*x, x_value, "x", what);
  }
}

}  // namespace
