/*
 * Multiplies the magnitude by a single limb and restores the sign through the size.
 */
#include "arithmetic/mpz/p_mul_i_static.h"

#include <cstdlib>

#include "arithmetic/mpz/p_gmp_static.h"
#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz_ref.h"

namespace arithmetic {

void P_MUL_I_STATIC::mpz_mul_ui(MPZ_REF& w, const MPZ_REF& u, uint32_t v) {
  const mp_size_t usize = u.item().mp_size();
  if (usize == 0 || v == 0) {
    w.item().set_mp_size(0);
    return;
  }
  mp_size_t n = std::abs(usize);
  P_REALLOC_STATIC::MPZ_REALLOC(w, n + 1);
  // Limb pointers are fetched only after the reallocation, which may move w's block, and u's too
  // when they are the same.
  LIMB_POINTER wp = w.item().mp_d();
  const mp_limb_t cy = P_GMP_STATIC::mpn_mul_1(wp, u.item().mp_d(), n, v);
  wp.set_i_th(cy, n);
  if (cy != 0) ++n;
  w.item().set_mp_size(usize < 0 ? -n : n);
}

}  // namespace arithmetic
