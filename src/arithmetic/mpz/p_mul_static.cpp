#include "arithmetic/mpz/p_mul_static.h"

#include <cstdlib>
#include <utility>

#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz_ref.h"

namespace arithmetic {

void P_MUL_STATIC::mpz_mul(MPZ_REF& w, const MPZ_REF& u_in, const MPZ_REF& v_in) {
  TMP_SCRATCH scratch;
  const MPZ_REF* u = &u_in;
  const MPZ_REF* v = &v_in;
  const mp_size_t usize = u->item().mp_size();
  const mp_size_t vsize = v->item().mp_size();
  const mp_size_t sign = usize ^ vsize;
  mp_size_t au = std::abs(usize);
  mp_size_t av = std::abs(vsize);
  if (au < av) {
    std::swap(u, v);
    std::swap(au, av);
  }
  if (av == 0) {
    w.item().set_mp_size(0);
    return;
  }
  if (av == 1) {
    P_REALLOC_STATIC::MPZ_REALLOC(w, au + 1);
    LIMB_POINTER wp = w.item().mp_d();
    const mp_limb_t cy = P_GMP_STATIC::mpn_mul_1(wp, u->item().mp_d(), au, v->item().mp_d().i_th(0));
    wp.set_i_th(cy, au);
    const mp_size_t n = au + (cy != 0 ? 1 : 0);
    w.item().set_mp_size(sign < 0 ? -n : n);
    return;
  }

  scratch.open();
  LIMB_POINTER deferred = memory::created<LIMB_POINTER>(&LIMB_POINTER::make_from_pointer, nullptr);
  mp_size_t deferred_count = 0;
  LIMB_POINTER up = u->item().mp_d();
  LIMB_POINTER vp = v->item().mp_d();
  LIMB_POINTER wp = w.item().mp_d();
  mp_size_t wsize = au + av;
  if (w.item().mp_alloc() < wsize) {
    // The result does not fit: it gets a fresh block; an operand living in the old one keeps it
    // until the product is done. The bound comes first, so that a refused product leaves w as it was.
    P_REALLOC_STATIC::check_limb_bound(static_cast<uint64_t>(wsize));
    if (wp.is_equal(up) || wp.is_equal(vp)) {
      deferred = wp;
      deferred_count = w.item().mp_alloc();
    } else {
      P_GMP_IMPL_STATIC::free_limbs(wp, w.item().mp_alloc());
    }
    w.item().set_mp_alloc(wsize);
    wp = P_GMP_IMPL_STATIC::allocate_limbs(wsize);
    w.item().set_mp_d(wp);
  } else if (wp.is_equal(up)) {
    // The result reuses its block: operands living in it are copied out first.
    up = scratch.TMP_ALLOC(limb_bytes(au));
    if (wp.is_equal(vp)) vp = up;
    P_GMP_STATIC::mpn_copyi(up, wp, au);
  } else if (wp.is_equal(vp)) {
    vp = scratch.TMP_ALLOC(limb_bytes(av));
    P_GMP_STATIC::mpn_copyi(vp, wp, av);
  }
  mp_limb_t cy;
  if (up.is_equal(vp)) {
    P_GMP_STATIC::mpn_sqr(wp, up, au);
    cy = wp.i_th(wsize - 1);
  } else {
    cy = P_GMP_STATIC::mpn_mul(wp, up, au, vp, av);
  }
  if (cy == 0) --wsize;
  w.item().set_mp_size(sign < 0 ? -wsize : wsize);
  if (!deferred.is_null()) P_GMP_IMPL_STATIC::free_limbs(deferred, deferred_count);
  scratch.release();
}

}  // namespace arithmetic
