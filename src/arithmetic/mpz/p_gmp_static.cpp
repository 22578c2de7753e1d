/*
 * Does comparison and the carry and borrow chains of addition and subtraction limb by limb, and
 * passes the heavier work to GMP's native layer as raw addresses. Limb 0 is the lowest, so carries
 * run upward while comparison runs downward. Adding or subtracting two numbers leaves the low
 * limbs they share to the native call, then takes the carry through the rest of the longer one.
 */
#include "arithmetic/mpz/p_gmp_static.h"

#include "arithmetic/gmp_natives.h"
#include "arithmetic/mpz_ref.h"

namespace arithmetic {

namespace {
mp_limb_t* limbs(const LIMBS& p) { return static_cast<mp_limb_t*>(p.c_pointer()); }
}  // namespace

int32_t P_GMP_STATIC::mpn_cmp(const LIMB_POINTER& xp, const LIMB_POINTER& yp, mp_size_t n) {
  // The highest differing limb decides; n = 0 skips the loop and counts as equal.
  for (mp_size_t i = n - 1; i >= 0; --i) {
    const mp_limb_t x = xp.i_th(i);
    const mp_limb_t y = yp.i_th(i);
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}

mp_limb_t P_GMP_STATIC::mpn_add_1(LIMB_POINTER rp, const LIMB_POINTER& up, mp_size_t n, mp_limb_t v) {
  mp_limb_t r = up.i_th(0) + v;
  rp.set_i_th(r, 0);
  mp_size_t i = 1;
  // A wrapped sum is smaller than either addend: a limb of all ones plus v = 3 gives 2, and 2 < 3
  // reveals the carry.
  if (r < v) {
    for (;;) {
      if (i >= n) return 1;
      r = up.i_th(i) + 1;
      rp.set_i_th(r, i);
      ++i;
      // Only a limb of all ones turns to 0 when 1 is added; any other value absorbs the carry.
      if (r != 0) break;
    }
  }
  if (!rp.is_equal(up))
    for (mp_size_t j = i; j < n; ++j) rp.set_i_th(up.i_th(j), j);
  return 0;
}

mp_limb_t P_GMP_STATIC::mpn_sub_1(LIMB_POINTER rp, const LIMB_POINTER& up, mp_size_t n, mp_limb_t v) {
  mp_limb_t x = up.i_th(0);
  rp.set_i_th(x - v, 0);
  mp_size_t i = 1;
  // x holds the limb from before the write, so the test is still right when rp is up.
  if (x < v) {
    for (;;) {
      if (i >= n) return 1;
      x = up.i_th(i);
      rp.set_i_th(x - 1, i);
      ++i;
      if (x != 0) break;
    }
  }
  if (!rp.is_equal(up))
    for (mp_size_t j = i; j < n; ++j) rp.set_i_th(up.i_th(j), j);
  return 0;
}

mp_limb_t P_GMP_STATIC::mpn_add(LIMB_POINTER wp, const LIMB_POINTER& xp, mp_size_t xsize, const LIMB_POINTER& yp,
                                mp_size_t ysize) {
  mp_size_t i = ysize;
  // With ysize = 0 the native call is skipped, i stays 0 and the result is plain xp.
  if (ysize != 0 && mpn_add_n(wp, xp, yp, ysize) != 0) {
    mp_limb_t x;
    do {
      if (i >= xsize) return 1;
      x = xp.i_th(i) + 1;
      wp.set_i_th(x, i);
      ++i;
    } while (x == 0);
  }
  // i is the first limb not yet written: ysize without a carry, further up after one.
  if (!wp.is_equal(xp))
    for (mp_size_t j = i; j < xsize; ++j) wp.set_i_th(xp.i_th(j), j);
  return 0;
}

mp_limb_t P_GMP_STATIC::mpn_sub(LIMB_POINTER wp, const LIMB_POINTER& xp, mp_size_t xsize, const LIMB_POINTER& yp,
                                mp_size_t ysize) {
  mp_size_t i = ysize;
  if (ysize != 0 && mpn_sub_n(wp, xp, yp, ysize) != 0) {
    mp_limb_t x;
    do {
      if (i >= xsize) return 1;
      // x is the limb before the decrement: 0 wraps to all ones and hands the borrow on.
      x = xp.i_th(i);
      wp.set_i_th(x - 1, i);
      ++i;
    } while (x == 0);
  }
  if (!wp.is_equal(xp))
    for (mp_size_t j = i; j < xsize; ++j) wp.set_i_th(xp.i_th(j), j);
  return 0;
}

mp_limb_t P_GMP_STATIC::mpz_get_ui(const MPZ_REF& z) {
  const PD_MPZ_STRUCT record = z.item();
  // The limb is read before the size is tested, so z needs an allocated limb even when it is zero.
  const mp_limb_t low = record.mp_d().i_th(0);
  return record.mp_size() == 0 ? 0 : low;
}

bool P_GMP_STATIC::mpz_fits_ulong_p(const MPZ_REF& z) {
  const PD_MPZ_STRUCT record = z.item();
  const mp_size_t size = record.mp_size();
  const LIMB_POINTER d = record.mp_d();
  if (size == 0) return true;
  // A negative z has a negative size, so size == 1 rules it out too.
  return size == 1 && d.i_th(0) <= 0xFFFFFFFFu;
}

mp_limb_t P_GMP_STATIC::mpn_add_n(const LIMBS& rp, const LIMBS& up, const LIMBS& vp, mp_size_t n) {
  return native::mpn_add_n(limbs(rp), limbs(up), limbs(vp), n);
}

mp_limb_t P_GMP_STATIC::mpn_sub_n(const LIMBS& rp, const LIMBS& up, const LIMBS& vp, mp_size_t n) {
  return native::mpn_sub_n(limbs(rp), limbs(up), limbs(vp), n);
}

mp_limb_t P_GMP_STATIC::mpn_mul_1(const LIMBS& rp, const LIMBS& up, mp_size_t n, mp_limb_t v) {
  return native::mpn_mul_1(limbs(rp), limbs(up), n, v);
}

mp_limb_t P_GMP_STATIC::mpn_mul(const LIMBS& rp, const LIMBS& up, mp_size_t un, const LIMBS& vp, mp_size_t vn) {
  return native::mpn_mul(limbs(rp), limbs(up), un, limbs(vp), vn);
}

void P_GMP_STATIC::mpn_sqr(const LIMBS& rp, const LIMBS& up, mp_size_t n) { native::mpn_sqr(limbs(rp), limbs(up), n); }

mp_limb_t P_GMP_STATIC::mpn_lshift(const LIMBS& rp, const LIMBS& up, mp_size_t n, uint32_t cnt) {
  // The bits pushed out of the top limb come back at the low end of the result, ready to be stored
  // as the next limb.
  return native::mpn_lshift(limbs(rp), limbs(up), n, cnt);
}

mp_limb_t P_GMP_STATIC::mpn_rshift(const LIMBS& rp, const LIMBS& up, mp_size_t n, uint32_t cnt) {
  return native::mpn_rshift(limbs(rp), limbs(up), n, cnt);
}

void P_GMP_STATIC::mpn_copyi(const LIMBS& rp, const LIMBS& up, mp_size_t n) {
  native::mpn_copyi(limbs(rp), limbs(up), n);
}

mp_limb_t P_GMP_STATIC::mpn_divrem_1(const LIMBS& qp, mp_size_t qxn, const LIMBS& np, mp_size_t nn, mp_limb_t d) {
  return native::mpn_divrem_1(limbs(qp), qxn, limbs(np), nn, d);
}

uint64_t P_GMP_STATIC::mpn_get_str(const memory::KV_POINTER<uint8_t>& str, int32_t base, const LIMBS& up,
                                   mp_size_t un) {
  // The digit count returned may include a leading zero, which mpz_get_str drops.
  return native::mpn_get_str(static_cast<unsigned char*>(str.c_pointer()), base, limbs(up), un);
}

}  // namespace arithmetic
