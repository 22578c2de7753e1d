/*
 * Adds or subtracts a 32-bit number by choosing between adding magnitudes and subtracting the
 * smaller from the larger.
 */
#include "arithmetic/mpz/p_aors_ui_static.h"

#include <cstdlib>

#include "arithmetic/mpz/p_gmp_static.h"
#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz_ref.h"

namespace arithmetic {

void P_AORS_UI_STATIC::mpz_add_ui(MPZ_REF& w, const MPZ_REF& u, uint32_t v) { aors_ui(w, u, v, false); }

void P_AORS_UI_STATIC::mpz_sub_ui(MPZ_REF& w, const MPZ_REF& u, uint32_t v) { aors_ui(w, u, v, true); }

void P_AORS_UI_STATIC::aors_ui(MPZ_REF& w, const MPZ_REF& u, uint32_t v, bool subtract) {
  // The sign that the added or subtracted number gives the result.
  const mp_size_t sign = subtract ? -1 : 1;
  const mp_size_t usize = u.item().mp_size();
  const mp_size_t au = std::abs(usize);
  P_REALLOC_STATIC::MPZ_REALLOC(w, au + 1);
  const LIMB_POINTER up = u.item().mp_d();
  LIMB_POINTER wp = w.item().mp_d();
  mp_size_t size;
  if (au == 0) {
    // The limb is written even for 0, but size 0 then leaves it out of the value.
    wp.set_i_th(v, 0);
    size = v != 0 ? sign : 0;
  } else if ((usize > 0) != subtract) {
    // The magnitudes add up: -5 - 3 stores 8 with sign -1.
    const mp_limb_t cy = P_GMP_STATIC::mpn_add_1(wp, up, au, v);
    wp.set_i_th(cy, au);
    size = sign * (au + static_cast<mp_size_t>(cy));
  } else if (au == 1 && up.i_th(0) < v) {
    // The result crosses zero: 5 - 8 stores 3 with sign -1.
    wp.set_i_th(v - up.i_th(0), 0);
    size = sign;
  } else {
    P_GMP_STATIC::mpn_sub_1(wp, up, au, v);
    // Taking away less than one limb's range can clear at most the top limb: 2^64 - 1 drops from
    // two limbs to one, and 5 - 5 to none.
    const mp_size_t n = au - (wp.i_th(au - 1) == 0 ? 1 : 0);
    size = -sign * n;
  }
  w.item().set_mp_size(size);
}

}  // namespace arithmetic
