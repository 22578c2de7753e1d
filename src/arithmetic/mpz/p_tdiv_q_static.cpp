/*
 * Divides the magnitudes with mpn_div_q and takes the sign from the two signed sizes; operands
 * that share q's limbs are first copied to scratch.
 */
#include "arithmetic/mpz/p_tdiv_q_static.h"

#include <cstdlib>

#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz_ref.h"
#include "arithmetic/tmp_scratch.h"

namespace arithmetic {

void P_TDIV_Q_STATIC::mpz_tdiv_q(MPZ_REF& q, const MPZ_REF& n, const MPZ_REF& d) {
  TMP_SCRATCH scratch;
  const mp_size_t ns = n.item().mp_size();
  const mp_size_t ds = d.item().mp_size();
  const mp_size_t nl = std::abs(ns);
  const mp_size_t dl = std::abs(ds);
  // Five limbs by two give at most four quotient limbs, the top one possibly zero.
  mp_size_t ql = nl - dl + 1;
  if (dl == 0) P_GMP_IMPL_STATIC::__gmp_divide_by_zero();
  if (ql <= 0) {
    q.item().set_mp_size(0);
    return;
  }
  P_REALLOC_STATIC::MPZ_REALLOC(q, ql);
  scratch.open();
  // The pointers are read after the growth, which may have moved a block that q shares with n or
  // d.
  const LIMB_POINTER qp = q.item().mp_d();
  const LIMB_POINTER np = n.item().mp_d();
  LIMB_POINTER dp = d.item().mp_d();
  if (dp.is_equal(qp)) {
    const LIMB_POINTER tp = scratch.TMP_ALLOC(limb_bytes(dl));
    P_GMP_STATIC::mpn_copyi(tp, dp, dl);
    dp = tp;
  }
  // When n shares q's limbs, this block also holds the copy of n.
  const LIMB_POINTER sp = scratch.TMP_ALLOC(limb_bytes(nl + 1));
  if (np.is_equal(qp)) {
    P_GMP_STATIC::mpn_copyi(sp, np, nl);
    P_GMP_IMPL_STATIC::mpn_div_q(qp, sp, nl, dp, dl, sp);
  } else {
    P_GMP_IMPL_STATIC::mpn_div_q(qp, np, nl, dp, dl, sp);
  }
  if (qp.i_th(ql - 1) == 0) --ql;
  // The XOR is negative just when the signs differ, as for sizes 3 and -2.
  q.item().set_mp_size((ns ^ ds) >= 0 ? ql : -ql);
  scratch.release();
}

}  // namespace arithmetic
