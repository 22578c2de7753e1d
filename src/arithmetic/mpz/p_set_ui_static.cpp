/*
 * Limb 0 is written even for zero, where size 0 leaves it out of the value.
 */
#include "arithmetic/mpz/p_set_ui_static.h"

#include "arithmetic/mpz_ref.h"

namespace arithmetic {

void P_SET_UI_STATIC::mpz_set_ui(MPZ_REF& w, uint32_t v) {
  w.item().mp_d().set_i_th(v, 0);
  w.item().set_mp_size(v != 0 ? 1 : 0);
}

}  // namespace arithmetic
