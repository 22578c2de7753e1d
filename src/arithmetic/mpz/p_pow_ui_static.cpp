/*
 * Exponents 0, 1 and 2 reduce to a set, a copy and one multiplication; larger ones go to the
 * general power routine on b's raw limbs.
 */
#include "arithmetic/mpz/p_pow_ui_static.h"

#include "arithmetic/mpz/p_mul_static.h"
#include "arithmetic/mpz/p_n_pow_ui_static.h"
#include "arithmetic/mpz/p_set_static.h"
#include "arithmetic/mpz/p_set_ui_static.h"
#include "arithmetic/mpz_ref.h"

namespace arithmetic {

void P_POW_UI_STATIC::mpz_pow_ui(MPZ_REF& r, const MPZ_REF& b, uint32_t e) {
  switch (e) {
    // The base is not looked at here, so 0^0 gives 1.
    case 0: P_SET_UI_STATIC::mpz_set_ui(r, 1); break;
    case 1: P_SET_STATIC::mpz_set(r, b); break;
    case 2: P_MUL_STATIC::mpz_mul(r, b, b); break;
    default: P_N_POW_UI_STATIC::mpz_n_pow_ui(r, b.item().mp_d(), b.item().mp_size(), e); break;
  }
}

}  // namespace arithmetic
