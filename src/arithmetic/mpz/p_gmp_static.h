// P_GMP_STATIC: the routines of GMP's public header: the inline limb routines that the integer
// layer carries itself and the calls into GMP's natural-number layer.
// Limb pointers may be limb arrays too; sizes, overlaps and nonzero divisors are the caller's duty.
#pragma once

#include "arithmetic/limb.h"
#include "arithmetic/s_builtin_static.h"

namespace arithmetic {

class MPZ_REF;
// A limb pointer or a limb array, as the natural-number layer takes it.
using LIMBS = memory::KV_POINTER<mp_limb_t>;

class P_GMP_STATIC : public S_BUILTIN_STATIC {
 public:
  // 1, -1 or 0 as {xp, n} is greater than, less than or equal to {yp, n}.
  static int32_t mpn_cmp(const LIMB_POINTER& xp, const LIMB_POINTER& yp, mp_size_t n);
  // {rp, n} := {up, n} + v, n >= 1; the carry out. Limbs that do not change are copied only
  // when rp is not up.
  static mp_limb_t mpn_add_1(LIMB_POINTER rp, const LIMB_POINTER& up, mp_size_t n, mp_limb_t v);
  // {rp, n} := {up, n} - v, n >= 1; the borrow out.
  static mp_limb_t mpn_sub_1(LIMB_POINTER rp, const LIMB_POINTER& up, mp_size_t n, mp_limb_t v);
  // {wp, xsize} := {xp, xsize} + {yp, ysize}, xsize >= ysize >= 0; the carry out.
  static mp_limb_t mpn_add(LIMB_POINTER wp, const LIMB_POINTER& xp, mp_size_t xsize, const LIMB_POINTER& yp,
                           mp_size_t ysize);
  // {wp, xsize} := {xp, xsize} - {yp, ysize}, xsize >= ysize >= 0; the borrow out.
  static mp_limb_t mpn_sub(LIMB_POINTER wp, const LIMB_POINTER& xp, mp_size_t xsize, const LIMB_POINTER& yp,
                           mp_size_t ysize);
  // The lowest limb of |z|, 0 for zero.
  static mp_limb_t mpz_get_ui(const MPZ_REF& z);
  // |z| fits in 32 bits and z is not negative: true exactly for 0 to 4,294,967,295.
  static bool mpz_fits_ulong_p(const MPZ_REF& z);

  // Calls into the natural-number layer.
  static mp_limb_t mpn_add_n(const LIMBS& rp, const LIMBS& up, const LIMBS& vp, mp_size_t n);
  static mp_limb_t mpn_sub_n(const LIMBS& rp, const LIMBS& up, const LIMBS& vp, mp_size_t n);
  static mp_limb_t mpn_mul_1(const LIMBS& rp, const LIMBS& up, mp_size_t n, mp_limb_t v);
  // un >= vn >= 1; writes un + vn limbs and gives the top one.
  static mp_limb_t mpn_mul(const LIMBS& rp, const LIMBS& up, mp_size_t un, const LIMBS& vp, mp_size_t vn);
  static void mpn_sqr(const LIMBS& rp, const LIMBS& up, mp_size_t n);
  // cnt from 1 to LIMB_BITS - 1.
  static mp_limb_t mpn_lshift(const LIMBS& rp, const LIMBS& up, mp_size_t n, uint32_t cnt);
  static mp_limb_t mpn_rshift(const LIMBS& rp, const LIMBS& up, mp_size_t n, uint32_t cnt);
  static void mpn_copyi(const LIMBS& rp, const LIMBS& up, mp_size_t n);
  // d nonzero; the quotient goes to qp, the remainder is the result.
  static mp_limb_t mpn_divrem_1(const LIMBS& qp, mp_size_t qxn, const LIMBS& np, mp_size_t nn, mp_limb_t d);
  // Digit values, most significant first, of the un limbs at up (top limb nonzero; overwritten
  // unless base is a power of 2).
  static uint64_t mpn_get_str(const memory::KV_POINTER<uint8_t>& str, int32_t base, const LIMBS& up, mp_size_t un);
};

}  // namespace arithmetic
