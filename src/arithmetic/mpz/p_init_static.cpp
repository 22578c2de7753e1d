/*
 * Makes a zero: size 0 alone gives the value, so the allocated limb stays unwritten.
 */
#include "arithmetic/mpz/p_init_static.h"

#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/mpz_ref.h"

namespace arithmetic {

void P_INIT_STATIC::mpz_init(MPZ_REF& x) {
  x.item().set_mp_alloc(1);
  x.item().set_mp_d(P_GMP_IMPL_STATIC::allocate_limbs(1));
  x.item().set_mp_size(0);
}

}  // namespace arithmetic
