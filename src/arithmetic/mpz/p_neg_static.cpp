/*
 * Negation lies in the sign of the limb count alone; the limbs are copied just when w and u
 * differ.
 */
#include "arithmetic/mpz/p_neg_static.h"

#include <cstdlib>

#include "arithmetic/mpz/p_gmp_static.h"
#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz_ref.h"

namespace arithmetic {

void P_NEG_STATIC::mpz_neg(MPZ_REF& w, const MPZ_REF& u) {
  const mp_size_t usize = u.item().mp_size();
  if (!w.is_equal(u)) {
    const mp_size_t size = std::abs(usize);
    // Growing w may replace its block, so its limb pointer is fetched afterwards.
    P_REALLOC_STATIC::MPZ_REALLOC(w, size);
    P_GMP_STATIC::mpn_copyi(w.item().mp_d(), u.item().mp_d(), size);
  }
  w.item().set_mp_size(-usize);
}

}  // namespace arithmetic
