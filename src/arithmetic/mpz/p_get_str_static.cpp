#include "arithmetic/mpz/p_get_str_static.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/mpz_ref.h"
#include "arithmetic/tmp_scratch.h"
#include "runtime/creation.h"

namespace arithmetic {

namespace {

memory::KV_INTEGER_8_POINTER characters_at(const memory::KV_POINTER_ANY& p) {
  return runtime::created<memory::KV_INTEGER_8_POINTER>(&memory::KV_INTEGER_8_POINTER::make_from_other, p);
}

// Digits needed for a value of `totbits` bits: the exact count or one more.
uint64_t digit_estimate(uint64_t totbits, int32_t base, bool pow2) {
  const PD_BASES entry = P_GMP_IMPL_STATIC::mp_bases()->i_th(base);
  if (pow2) {
    const uint64_t bits_per_digit = entry.big_base();
    return (totbits + bits_per_digit - 1) / bits_per_digit;
  }
  return static_cast<uint64_t>(static_cast<long double>(totbits) * entry.chars_per_bit_exactly()) + 1;
}

}  // namespace

memory::KV_INTEGER_8_POINTER P_GET_STR_STATIC::mpz_get_str(memory::KV_INTEGER_8_POINTER res_str, int32_t base,
                                                           const MPZ_REF& x) {
  TMP_SCRATCH scratch;
  mp_size_t x_size = x.item().mp_size();

  // Bases outside 2 to 62 and -2 to -36 are tested before the base is negated or indexes the table.
  Ref<memory::KV_INTEGER_8_ARRAY> alphabet = string_literal("0123456789abcdefghijklmnopqrstuvwxyz");
  if (base > 62 || base < -36)
    return runtime::created<memory::KV_INTEGER_8_POINTER>(&memory::KV_INTEGER_8_POINTER::make_from_pointer, nullptr);
  if (base < -1) {
    alphabet = string_literal("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    base = -base;
  } else if (base < 2) {
    base = 10;
  } else if (base > 36) {
    alphabet = string_literal("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  }
  const bool pow2 = (base & (base - 1)) == 0;

  // Bit counts, digit counts and sizes are 64-bit: near the limb bound they pass 2^32.
  uint64_t alloc_size = 0;
  if (res_str.is_null()) {
    const mp_size_t n = std::abs(x_size);
    uint64_t digits = 1;
    if (n != 0) {
      const uint64_t totbits = static_cast<uint64_t>(LIMB_BITS) * static_cast<uint64_t>(n) -
                               static_cast<uint64_t>(builtin_clz(x.item().mp_d().i_th(n - 1)));
      digits = digit_estimate(totbits, base, pow2);
    }
    alloc_size = digits + 1 + (x_size < 0 ? 1 : 0);
    res_str = characters_at(P_GMP_IMPL_STATIC::allocate_bytes(alloc_size));
  }
  const memory::KV_INTEGER_8_POINTER return_str = res_str;

  if (x_size < 0) {
    res_str.set_i_th('-', 0);
    res_str = res_str.plus(1);
    x_size = -x_size;
  }
  scratch.open();
  LIMB_POINTER xp = x.item().mp_d();
  if (!pow2) {
    // mpn_get_str overwrites its input for such bases; one limb more keeps the request non-empty.
    xp = scratch.TMP_ALLOC(limb_bytes(x_size) + LIMB_BYTES);
    P_GMP_STATIC::mpn_copyi(xp, x.item().mp_d(), x_size);
  }
  uint64_t str_size = P_GMP_STATIC::mpn_get_str(
      runtime::created<memory::KV_NATURAL_8_POINTER>(&memory::KV_NATURAL_8_POINTER::make_from_other, res_str), base,
      xp, x_size);

  memory::KV_INTEGER_8_POINTER str = res_str;
  if (res_str.i_th(0) == 0 && str_size != 1) {
    --str_size;
    str = res_str.plus(1);
  }
  // Digit values become characters in stretches whose indices fit the memory model's 32 bits (a
  // text in base 2 or 3 near the limb bound is longer); each digit is read before the place that it
  // moved from is written.
  memory::KV_INTEGER_8_POINTER to = res_str;
  for (uint64_t left = str_size; left != 0;) {
    const auto stretch = static_cast<int32_t>(std::min<uint64_t>(left, INT32_MAX));
    for (int32_t i = 0; i < stretch; ++i) to.set_i_th(alphabet->i_th(str.i_th(i)), i);
    to = to.plus(stretch);
    str = str.plus(stretch);
    left -= static_cast<uint64_t>(stretch);
  }
  to.set_item(0);
  scratch.release();

  if (alloc_size != 0) {
    const uint64_t actual_size = static_cast<uint64_t>(res_str.minus_pointer(return_str)) + str_size + 1;
    if (actual_size != alloc_size)
      return characters_at(P_GMP_IMPL_STATIC::reallocate_bytes(return_str, alloc_size, actual_size));
  }
  return return_str;
}

}  // namespace arithmetic
