#include "arithmetic/mpz/p_n_pow_ui_static.h"

#include <utility>

#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz_ref.h"

namespace arithmetic {

namespace {

// rp[size] := cy; the size grows by one when cy is not 0.
mp_size_t with_carry(LIMB_POINTER& rp, mp_size_t size, mp_limb_t cy) {
  rp.set_i_th(cy, size);
  return size + (cy != 0 ? 1 : 0);
}

// The size of a square of `size` limbs held at tp.
mp_size_t square_size(const LIMB_POINTER& tp, mp_size_t size) {
  const mp_size_t doubled = 2 * size;
  return doubled - (tp.i_th(doubled - 1) == 0 ? 1 : 0);
}

}  // namespace

void P_N_POW_UI_STATIC::mpz_n_pow_ui(MPZ_REF& r, LIMB_POINTER bp, mp_size_t bsize, uint32_t e) {
  TMP_SCRATCH scratch;
  LIMB_ARRAY two_limbs;
  two_limbs.make(memory::DIMENSIONS{2});
  memory::KV_NATURAL_32_ARRAY parity_word;
  parity_word.make(memory::DIMENSIONS{1});
  memory::KV_INTEGER_8_ARRAY parity_bit;
  parity_bit.make(memory::DIMENSIONS{1});

  if (e == 0) {
    r.item().mp_d().set_i_th(1, 0);
    r.item().set_mp_size(1);
    return;
  }
  if (bsize == 0) {
    r.item().set_mp_size(0);
    return;
  }
  const bool negative = bsize < 0 && (e & 1) != 0;
  if (bsize < 0) bsize = -bsize;
  const bool overlap = r.item().mp_d().is_equal(bp);

  // Low zero limbs and bits of the base are counted, not powered.
  uint64_t zero_limbs = 0;
  mp_limb_t blimb = bp.i_th(0);
  while (blimb == 0) {
    zero_limbs += e;
    --bsize;
    bp = bp.plus(1);
    blimb = bp.i_th(0);
  }
  const int32_t btwos = builtin_ctz(blimb);
  blimb >>= btwos;
  const uint64_t zero_bits = static_cast<uint64_t>(e) * static_cast<uint64_t>(btwos);
  zero_limbs += zero_bits / LIMB_BITS;
  uint32_t leftover_shift = static_cast<uint32_t>(zero_bits % LIMB_BITS);

  scratch.open();
  mp_limb_t rl = 1;
  if (bsize == 2) {
    mp_limb_t bsecond = bp.i_th(1);
    if (btwos != 0) {
      blimb |= bsecond << (LIMB_BITS - btwos);
      bsecond >>= btwos;
    }
    if (bsecond == 0) {
      bsize = 1;
    } else {
      two_limbs.set_i_th(blimb, 0);
      two_limbs.set_i_th(bsecond, 1);
      bp = memory::created<LIMB_POINTER>(&LIMB_POINTER::make_from_other, two_limbs);
      blimb = bsecond;
    }
  }
  if (bsize == 1) {
    // Power inside one limb while the square fits.
    while (blimb <= HALF_LIMB_MAX) {
      if ((e & 1) != 0) rl *= blimb;
      e >>= 1;
      if (e == 0) break;
      blimb *= blimb;
    }
    if (leftover_shift != 0 && rl != 1 && (rl >> (LIMB_BITS - leftover_shift)) == 0) {
      rl <<= leftover_shift;
      leftover_shift = 0;
    }
  } else if (bsize > 2) {
    if (overlap || btwos != 0) {
      const LIMB_POINTER tp = scratch.TMP_ALLOC(limb_bytes(bsize));
      if (btwos == 0) {
        P_GMP_STATIC::mpn_copyi(tp, bp, bsize);
      } else {
        P_GMP_STATIC::mpn_rshift(tp, bp, bsize, static_cast<uint32_t>(btwos));
        if (tp.i_th(bsize - 1) == 0) --bsize;
      }
      bp = tp;
    }
    blimb = bp.i_th(bsize - 1);
  }

  // The size estimate, exact in 64 bits: the bit count is split at whole limbs, so that its
  // product with e cannot wrap whatever the limb count.
  const int32_t cnt = builtin_clz(blimb);
  const uint64_t bits = static_cast<uint64_t>(bsize) * LIMB_BITS - static_cast<uint64_t>(cnt);
  const uint64_t ralloc = (bits / LIMB_BITS) * e + (bits % LIMB_BITS) * e / LIMB_BITS + 5;
  P_REALLOC_STATIC::check_limb_bound(ralloc + zero_limbs);
  P_REALLOC_STATIC::MPZ_REALLOC(r, static_cast<mp_size_t>(ralloc + zero_limbs));

  LIMB_POINTER rp = r.item().mp_d();
  for (uint64_t i = 0; i < zero_limbs; ++i) rp.set_i_th(0, static_cast<int32_t>(i));
  rp = rp.plus(static_cast<int32_t>(zero_limbs));

  mp_size_t rsize;
  if (e == 0) {
    rp.set_i_th(rl, 0);
    rsize = 1;
  } else {
    // Two buffers alternate so that the power ends in r's own limbs.
    uint64_t talloc = ralloc;
    if (bsize == 1 || (e & 1) == 0) talloc /= 2;
    LIMB_POINTER tp = scratch.TMP_ALLOC(limb_bytes(talloc));
    int32_t i = 30 - builtin_clz(e);
    if (bsize == 1) {
      if ((i & 1) == 0) std::swap(rp, tp);
      rp.set_i_th(blimb, 0);
      rsize = 1;
      for (; i >= 0; --i) {
        P_GMP_STATIC::mpn_sqr(tp, rp, rsize);
        rsize = square_size(tp, rsize);
        std::swap(rp, tp);
        if (((e >> i) & 1) != 0) rsize = with_carry(rp, rsize, P_GMP_STATIC::mpn_mul_1(rp, rp, rsize, blimb));
      }
      if (rl != 1) rsize = with_carry(rp, rsize, P_GMP_STATIC::mpn_mul_1(rp, rp, rsize, rl));
    } else {
      parity_word.set_item(e ^ (e >> 16));
      ulong_parity(parity_bit, parity_word);
      const int32_t parity = parity_bit.item();
      if (((parity ^ i) & 1) != 0) std::swap(rp, tp);
      P_GMP_STATIC::mpn_copyi(rp, bp, bsize);
      rsize = bsize;
      for (; i >= 0; --i) {
        P_GMP_STATIC::mpn_sqr(tp, rp, rsize);
        rsize = square_size(tp, rsize);
        std::swap(rp, tp);
        if (((e >> i) & 1) != 0) {
          const mp_limb_t cy = P_GMP_STATIC::mpn_mul(tp, rp, rsize, bp, bsize);
          rsize += bsize - (cy == 0 ? 1 : 0);
          std::swap(rp, tp);
        }
      }
    }
  }
  scratch.release();

  if (leftover_shift != 0) rsize = with_carry(rp, rsize, P_GMP_STATIC::mpn_lshift(rp, rp, rsize, leftover_shift));
  rsize += static_cast<mp_size_t>(zero_limbs);
  r.item().set_mp_size(negative ? -rsize : rsize);
}

}  // namespace arithmetic
