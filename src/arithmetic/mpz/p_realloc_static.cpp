/*
 * Growth requests pass through MPZ_REALLOC, which skips blocks already large enough, to
 * _mpz_realloc, which checks the limb bound before it replaces the block. A count above the bound
 * ends in an exception that carries an explanation in plain words.
 */
#include "arithmetic/mpz/p_realloc_static.h"

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/mpz_ref.h"
#include "runtime/creation.h"

namespace arithmetic {

namespace {

// `n` with its digits in groups of three: 4,294,967,232.
std::string grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  // Working from the right keeps the positions still to come valid: the ten digits of 4294967232
  // get commas at 7, 4 and 1. The index is signed because it ends at zero or below.
  for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<std::size_t>(i), ",");
  }
  return digits;
}

// The overflow in plain words, for the report the user sees.
std::string too_large_explanation() {
  const uint64_t bits = uint64_t{LIMB_BOUND} * LIMB_BITS;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.2f", static_cast<double>(bits) * std::log10(2.0) / 1e9);
  return "The result is too large to compute: a number can have at most " + grouped(bits) + " bits, about " +
         digits + " billion decimal digits.";
}

}  // namespace

memory::KV_VOID_POINTER P_REALLOC_STATIC::_mpz_realloc(MPZ_REF& m, mp_size_t new_alloc) {
  if (new_alloc < 1) new_alloc = 1;
  // The check precedes every write to m, so an overflow leaves m as it was.
  check_limb_bound(static_cast<uint64_t>(new_alloc));
  const LIMB_POINTER p = P_GMP_IMPL_STATIC::reallocate_limbs(m.item().mp_d(), m.item().mp_alloc(), new_alloc);
  m.item().set_mp_d(p);
  m.item().set_mp_alloc(new_alloc);
  // A value longer than the new block has lost its upper limbs, so it becomes 0.
  if (std::abs(m.item().mp_size()) > new_alloc) m.item().set_mp_size(0);
  return runtime::created<memory::KV_VOID_POINTER>(&memory::KV_VOID_POINTER::make_from_other, p);
}

void P_REALLOC_STATIC::MPZ_REALLOC(MPZ_REF& z, mp_size_t n) {
  if (z.item().mp_alloc() < n) _mpz_realloc(z, n);
}

void P_REALLOC_STATIC::check_limb_bound(uint64_t n) {
  if (n > LIMB_BOUND) report_overflow();
}

void P_REALLOC_STATIC::report_overflow() {
  std::fputs("gmp: overflow in mpz type\n", stderr);
  std::fflush(stderr);
  try {
    // The abort arrives as an exception; it is caught just to attach the explanation, then goes on
    // to the caller.
    abort();
  } catch (runtime::EXCEPTION& e) {
    e.set_explanation(too_large_explanation());
    throw;
  }
}

}  // namespace arithmetic
