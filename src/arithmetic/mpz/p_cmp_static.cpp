/*
 * Orders two signed integers by their signed sizes first, and by limbs from the top down only when
 * the sizes agree.
 */
#include "arithmetic/mpz/p_cmp_static.h"

#include <cstdlib>

#include "arithmetic/mpz_ref.h"

namespace arithmetic {

int32_t P_CMP_STATIC::mpz_cmp(const MPZ_REF& u, const MPZ_REF& v) {
  const mp_size_t usize = u.item().mp_size();
  const mp_size_t vsize = v.item().mp_size();
  const int32_t d = usize - vsize;
  if (d != 0) return d;
  const LIMB_POINTER up = u.item().mp_d();
  const LIMB_POINTER vp = v.item().mp_d();
  int32_t cmp = 0;
  for (mp_size_t i = std::abs(usize) - 1; i >= 0; --i) {
    const mp_limb_t a = up.i_th(i);
    const mp_limb_t b = vp.i_th(i);
    if (a != b) {
      cmp = a > b ? 1 : -1;
      break;
    }
  }
  // For two negatives the larger magnitude is the smaller number: -5 against -3 finds cmp = 1 and
  // returns -1.
  return usize >= 0 ? cmp : -cmp;
}

}  // namespace arithmetic
