/*
 * Adds or subtracts signed integers by working on magnitudes and then setting the sign. Both entry
 * points lead to one routine, which orders the operands by limb count and adds or subtracts their
 * limbs according to the signs.
 */
#include "arithmetic/mpz/p_aors_static.h"

#include <cstdlib>
#include <utility>

#include "arithmetic/mpz/p_gmp_static.h"
#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz_ref.h"

namespace arithmetic {

namespace {
// The limb count of {rp, n} without its high zero limbs.
mp_size_t normalised(const LIMB_POINTER& rp, mp_size_t n) {
  while (n > 0 && rp.i_th(n - 1) == 0) --n;
  // Zero when every limb is zero, which is how the value 0 is stored.
  return n;
}
}  // namespace

void P_AORS_STATIC::mpz_add(MPZ_REF& w, const MPZ_REF& u, const MPZ_REF& v) { aors(w, u, v, false); }

void P_AORS_STATIC::mpz_sub(MPZ_REF& w, const MPZ_REF& u, const MPZ_REF& v) { aors(w, u, v, true); }

void P_AORS_STATIC::aors(MPZ_REF& w, const MPZ_REF& u_in, const MPZ_REF& v_in, bool subtract) {
  const MPZ_REF* u = &u_in;
  const MPZ_REF* v = &v_in;
  mp_size_t usize = u->item().mp_size();
  // Negating the size turns u - v into u + (-v), so the swap below cannot change the result.
  mp_size_t vsize = subtract ? -v->item().mp_size() : v->item().mp_size();
  mp_size_t au = std::abs(usize);
  mp_size_t av = std::abs(vsize);
  if (au < av) {
    std::swap(u, v);
    std::swap(usize, vsize);
    std::swap(au, av);
  }
  // One limb more than the longer operand, for a carry. Limb pointers are taken only afterwards,
  // since `w` may be an operand whose limbs move.
  P_REALLOC_STATIC::MPZ_REALLOC(w, au + 1);
  const LIMB_POINTER up = u->item().mp_d();
  const LIMB_POINTER vp = v->item().mp_d();
  LIMB_POINTER wp = w.item().mp_d();
  mp_size_t size;
  // The sign bit of the xor is set when the signs differ.
  if ((usize ^ vsize) < 0) {
    if (au != av) {
      P_GMP_STATIC::mpn_sub(wp, up, au, vp, av);
      const mp_size_t n = normalised(wp, au);
      size = usize < 0 ? -n : n;
    } else if (P_GMP_STATIC::mpn_cmp(up, vp, au) < 0) {
      // For 5 + (-8), this stores 8 - 5 = 3 and gives it the sign of `v`: -3.
      P_GMP_STATIC::mpn_sub_n(wp, vp, up, au);
      const mp_size_t n = normalised(wp, au);
      size = usize < 0 ? n : -n;
    } else {
      P_GMP_STATIC::mpn_sub_n(wp, up, vp, au);
      const mp_size_t n = normalised(wp, au);
      size = usize < 0 ? -n : n;
    }
  } else {
    const mp_limb_t cy = P_GMP_STATIC::mpn_add(wp, up, au, vp, av);
    wp.set_i_th(cy, au);
    const mp_size_t n = au + static_cast<mp_size_t>(cy);
    size = usize < 0 ? -n : n;
  }
  w.item().set_mp_size(size);
}

}  // namespace arithmetic
