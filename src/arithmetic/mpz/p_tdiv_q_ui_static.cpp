/*
 * Divides the magnitude by one limb and puts n's sign on the quotient; the returned remainder
 * carries no sign, so -7 by 2 stores -3 and returns 1.
 */
#include "arithmetic/mpz/p_tdiv_q_ui_static.h"

#include <cstdlib>

#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz_ref.h"

namespace arithmetic {

uint32_t P_TDIV_Q_UI_STATIC::mpz_tdiv_q_ui(MPZ_REF& q, const MPZ_REF& n, uint32_t d) {
  if (d == 0) P_GMP_IMPL_STATIC::__gmp_divide_by_zero();
  const mp_size_t ns = n.item().mp_size();
  // Zero has no top limb, so it must leave before index nn - 1 is used.
  if (ns == 0) {
    q.item().set_mp_size(0);
    return 0;
  }
  const mp_size_t nn = std::abs(ns);
  P_REALLOC_STATIC::MPZ_REALLOC(q, nn);
  const LIMB_POINTER qp = q.item().mp_d();
  const mp_limb_t r = P_GMP_STATIC::mpn_divrem_1(qp, 0, n.item().mp_d(), nn, d);
  const mp_size_t qn = qp.i_th(nn - 1) == 0 ? nn - 1 : nn;
  q.item().set_mp_size(ns > 0 ? qn : -qn);
  return static_cast<uint32_t>(r);
}

}  // namespace arithmetic
