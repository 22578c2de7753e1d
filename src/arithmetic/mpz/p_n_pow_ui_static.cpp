#include "arithmetic/mpz/p_n_pow_ui_static.h"

#include <array>
#include <utility>

#include "arithmetic/mpz/p_gmp_static.h"
#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz_ref.h"
#include "arithmetic/tmp_scratch.h"
#include "runtime/creation.h"

namespace arithmetic {

namespace {
namespace detail {

// The base as the powering takes it: bsize limbs at bp (low zero limbs stripped); blimb is first
// the lowest limb shifted right by btwos, after the preparation the top limb.
struct BASE {
  LIMB_POINTER bp;
  mp_size_t bsize;
  mp_limb_t blimb;
  int32_t btwos;
};

// The low zeros of the result, which are restored instead of powered: whole limbs, then a shift.
struct ZEROS {
  uint64_t limbs;
  uint32_t leftover_shift;
};

// What the routine makes at entry on every call, also when it returns at once: the buffer of a
// shifted two-limb base and the arrays through which the exponent's parity is taken.
struct LOCALS {
  LOCALS() {
    two_limbs.make(std::array{2});
    parity_word.make(std::array{1});
    parity_bit.make(std::array{1});
  }
  LIMB_ARRAY two_limbs;
  memory::KV_NATURAL_32_ARRAY parity_word;
  memory::KV_INTEGER_8_ARRAY parity_bit;
};

// Strips b's low zero limbs and the low zero bits of its lowest limb (b nonzero); the zeros that
// they give the e-th power, counted exactly in 64 bits.
ZEROS strip_low_zeros(BASE& b, uint32_t e) {
  uint64_t zero_limbs = 0;
  b.blimb = b.bp.i_th(0);
  while (b.blimb == 0) {
    zero_limbs += e;
    --b.bsize;
    b.bp = b.bp.plus(1);
    b.blimb = b.bp.i_th(0);
  }
  b.btwos = S_BUILTIN_STATIC::builtin_ctz(b.blimb);
  b.blimb >>= b.btwos;
  const uint64_t zero_bits = static_cast<uint64_t>(e) * static_cast<uint64_t>(b.btwos);
  return {zero_limbs + zero_bits / LIMB_BITS, static_cast<uint32_t>(zero_bits % LIMB_BITS)};
}

// A two-limb base shifted right by btwos: into two_limbs, which bp then views, with blimb its top
// limb; or down to one limb (bsize 1, blimb the value) when the shift empties the top limb.
void shift_two_limbs(BASE& b, LIMB_ARRAY& two_limbs) {
  mp_limb_t bsecond = b.bp.i_th(1);
  if (b.btwos != 0) {
    b.blimb |= bsecond << (LIMB_BITS - b.btwos);
    bsecond >>= b.btwos;
  }
  if (bsecond == 0) {
    b.bsize = 1;
    return;
  }
  two_limbs.set_i_th(b.blimb, 0);
  two_limbs.set_i_th(bsecond, 1);
  b.bp = runtime::created<LIMB_POINTER>(&LIMB_POINTER::make_from_other, two_limbs);
  b.blimb = bsecond;
}

// Powers the one-limb base into rl while its square fits a limb; the exponent left for blimb,
// 0 when rl holds the whole power.
uint32_t power_in_limb(mp_limb_t& blimb, mp_limb_t& rl, uint32_t e) {
  while (blimb <= HALF_LIMB_MAX) {
    if ((e & 1) != 0) rl *= blimb;
    e >>= 1;
    if (e == 0) break;
    blimb *= blimb;
  }
  return e;
}

// Folds the leftover shift into rl when rl has room for it, which saves the final shift.
void fold_shift(mp_limb_t& rl, uint32_t& leftover_shift) {
  if (leftover_shift != 0 && rl != 1 && (rl >> (LIMB_BITS - leftover_shift)) == 0) {
    rl <<= leftover_shift;
    leftover_shift = 0;
  }
}

// A base of three limbs or more goes into scratch, shifted right by btwos, when the result shares
// its limbs or it has low zero bits; blimb := its top limb.
void copy_long_base(BASE& b, bool overlap, TMP_SCRATCH& scratch) {
  if (overlap || b.btwos != 0) {
    const LIMB_POINTER tp = scratch.TMP_ALLOC(limb_bytes(b.bsize));
    if (b.btwos == 0) {
      P_GMP_STATIC::mpn_copyi(tp, b.bp, b.bsize);
    } else {
      P_GMP_STATIC::mpn_rshift(tp, b.bp, b.bsize, static_cast<uint32_t>(b.btwos));
      if (tp.i_th(b.bsize - 1) == 0) --b.bsize;
    }
    b.bp = tp;
  }
  b.blimb = b.bp.i_th(b.bsize - 1);
}

// The limbs of the prepared base's e-th power, 5 to spare. Exact in 64 bits: the bit count is split
// at whole limbs, so that its product with e cannot wrap whatever the limb count.
uint64_t size_estimate(const BASE& b, uint32_t e) {
  const int32_t cnt = S_BUILTIN_STATIC::builtin_clz(b.blimb);
  const uint64_t bits = static_cast<uint64_t>(b.bsize) * LIMB_BITS - static_cast<uint64_t>(cnt);
  return (bits / LIMB_BITS) * e + (bits % LIMB_BITS) * e / LIMB_BITS + 5;
}

// Writes n zero limbs from rp on; the pointer past them.
LIMB_POINTER past_zero_limbs(LIMB_POINTER rp, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) rp.set_i_th(0, static_cast<int32_t>(i));
  return rp.plus(static_cast<int32_t>(n));
}

// The limbs of the second buffer. It holds at most the power before its last squaring, half the
// estimate, unless the last step multiplies by a base of two limbs or more into the other buffer.
uint64_t power_buffer_limbs(uint64_t ralloc, mp_size_t bsize, uint32_t e) {
  return bsize == 1 || (e & 1) == 0 ? ralloc / 2 : ralloc;
}

// The index of the bit below e's top set bit (e >= 1): -1 for e = 1.
int32_t below_top_bit(uint32_t e) { return 30 - S_BUILTIN_STATIC::builtin_clz(e); }

// rp[size] := cy; the size grows by one when cy is not 0.
mp_size_t with_carry(LIMB_POINTER& rp, mp_size_t size, mp_limb_t cy) {
  rp.set_i_th(cy, size);
  return size + (cy != 0 ? 1 : 0);
}

// {tp, 2 size} := {rp, size}², then rp and tp exchange: rp holds the square. Its size.
mp_size_t square_into_other(LIMB_POINTER& rp, LIMB_POINTER& tp, mp_size_t size) {
  P_GMP_STATIC::mpn_sqr(tp, rp, size);
  const mp_size_t doubled = 2 * size;
  std::swap(rp, tp);
  return doubled - (rp.i_th(doubled - 1) == 0 ? 1 : 0);
}

// rp := blimb^e × rl by squaring from e's top bit (e >= 1), rp and tp alternating; the start
// buffer is chosen so that the power ends where rp pointed at entry. The power's size.
mp_size_t square_and_multiply_limb(LIMB_POINTER& rp, LIMB_POINTER tp, mp_limb_t blimb, mp_limb_t rl, uint32_t e) {
  int32_t i = below_top_bit(e);
  if ((i & 1) == 0) std::swap(rp, tp);
  rp.set_i_th(blimb, 0);
  mp_size_t rsize = 1;
  for (; i >= 0; --i) {
    rsize = square_into_other(rp, tp, rsize);
    if (((e >> i) & 1) != 0) rsize = with_carry(rp, rsize, P_GMP_STATIC::mpn_mul_1(rp, rp, rsize, blimb));
  }
  if (rl != 1) rsize = with_carry(rp, rsize, P_GMP_STATIC::mpn_mul_1(rp, rp, rsize, rl));
  return rsize;
}

// 1 when e has an odd number of set bits, through the arrays that ulong_parity works on.
int32_t parity_of(uint32_t e, LOCALS& locals) {
  locals.parity_word.set_item(e ^ (e >> 16));
  ZEPHAR_ASSEMBLER::ulong_parity(locals.parity_bit, locals.parity_word);
  return locals.parity_bit.item();
}

// rp := {b.bp, b.bsize}^e (b.bsize >= 2, e >= 1) by squaring from e's top bit, rp and tp
// alternating on every squaring and multiplication; the start buffer is chosen so that the power
// ends where rp pointed at entry. The power's size.
mp_size_t square_and_multiply_limbs(LIMB_POINTER& rp, LIMB_POINTER tp, const BASE& b, uint32_t e, int32_t parity) {
  int32_t i = below_top_bit(e);
  if (((parity ^ i) & 1) != 0) std::swap(rp, tp);
  P_GMP_STATIC::mpn_copyi(rp, b.bp, b.bsize);
  mp_size_t rsize = b.bsize;
  for (; i >= 0; --i) {
    rsize = square_into_other(rp, tp, rsize);
    if (((e >> i) & 1) != 0) {
      const mp_limb_t cy = P_GMP_STATIC::mpn_mul(tp, rp, rsize, b.bp, b.bsize);
      rsize += b.bsize - (cy == 0 ? 1 : 0);
      std::swap(rp, tp);
    }
  }
  return rsize;
}

}  // namespace detail
}  // namespace

void P_N_POW_UI_STATIC::mpz_n_pow_ui(MPZ_REF& r, LIMB_POINTER bp, mp_size_t bsize, uint32_t e) {
  TMP_SCRATCH scratch;
  detail::LOCALS locals;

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

  detail::BASE base{bp, bsize, 0, 0};
  detail::ZEROS zeros = detail::strip_low_zeros(base, e);
  scratch.open();
  mp_limb_t rl = 1;
  if (base.bsize == 2) detail::shift_two_limbs(base, locals.two_limbs);
  if (base.bsize == 1) {
    e = detail::power_in_limb(base.blimb, rl, e);
    detail::fold_shift(rl, zeros.leftover_shift);
  } else if (base.bsize > 2) {
    detail::copy_long_base(base, overlap, scratch);
  }

  const uint64_t ralloc = detail::size_estimate(base, e);
  P_REALLOC_STATIC::check_limb_bound(ralloc + zeros.limbs);
  P_REALLOC_STATIC::MPZ_REALLOC(r, static_cast<mp_size_t>(ralloc + zeros.limbs));
  LIMB_POINTER rp = detail::past_zero_limbs(r.item().mp_d(), zeros.limbs);

  mp_size_t rsize;
  if (e == 0) {
    rp.set_i_th(rl, 0);
    rsize = 1;
  } else {
    // Two buffers alternate so that the power ends in r's own limbs.
    const LIMB_POINTER tp = scratch.TMP_ALLOC(limb_bytes(detail::power_buffer_limbs(ralloc, base.bsize, e)));
    if (base.bsize == 1) {
      rsize = detail::square_and_multiply_limb(rp, tp, base.blimb, rl, e);
    } else {
      rsize = detail::square_and_multiply_limbs(rp, tp, base, e, detail::parity_of(e, locals));
    }
  }
  scratch.release();

  if (zeros.leftover_shift != 0)
    rsize = detail::with_carry(rp, rsize, P_GMP_STATIC::mpn_lshift(rp, rp, rsize, zeros.leftover_shift));
  rsize += static_cast<mp_size_t>(zeros.limbs);
  r.item().set_mp_size(negative ? -rsize : rsize);
}

}  // namespace arithmetic
