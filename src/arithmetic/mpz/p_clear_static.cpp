/*
 * Gives an integer's limbs back through GMP's free function, counted by allocation rather than by
 * size.
 */
#include "arithmetic/mpz/p_clear_static.h"

#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/mpz_ref.h"

namespace arithmetic {

void P_CLEAR_STATIC::mpz_clear(MPZ_REF& x) { P_GMP_IMPL_STATIC::free_limbs(x.item().mp_d(), x.item().mp_alloc()); }

}  // namespace arithmetic
