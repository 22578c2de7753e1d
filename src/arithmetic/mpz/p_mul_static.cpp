#include "arithmetic/mpz/p_mul_static.h"

#include <cstdlib>
#include <utility>

#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz_ref.h"
#include "arithmetic/tmp_scratch.h"
#include "runtime/creation.h"

namespace arithmetic {

namespace {
namespace detail {

// A block that an operand still reads: the result's old block, freed after the product.
struct DEFERRED_FREE {
  LIMB_POINTER block;
  mp_size_t count;
};

// w gets a fresh block of wsize limbs, its old contents not kept. The bound comes first, so that a
// refused product leaves w as it was. The old block is freed at once, or deferred when up or vp
// lives in it. The fresh block.
LIMB_POINTER fresh_block(MPZ_REF& w, mp_size_t wsize, const LIMB_POINTER& up, const LIMB_POINTER& vp,
                         DEFERRED_FREE& deferred) {
  P_REALLOC_STATIC::check_limb_bound(static_cast<uint64_t>(wsize));
  const LIMB_POINTER wp = w.item().mp_d();
  if (wp.is_equal(up) || wp.is_equal(vp)) {
    deferred = {wp, w.item().mp_alloc()};
  } else {
    P_GMP_IMPL_STATIC::free_limbs(wp, w.item().mp_alloc());
  }
  w.item().set_mp_alloc(wsize);
  const LIMB_POINTER fresh = P_GMP_IMPL_STATIC::allocate_limbs(wsize);
  w.item().set_mp_d(fresh);
  return fresh;
}

// The result keeps its block wp: an operand living in it is copied into scratch first, and up and
// vp name the copy (both of them when they are the same limbs).
void copy_out_of_result(const LIMB_POINTER& wp, LIMB_POINTER& up, mp_size_t au, LIMB_POINTER& vp, mp_size_t av,
                        TMP_SCRATCH& scratch) {
  if (wp.is_equal(up)) {
    up = scratch.TMP_ALLOC(limb_bytes(au));
    if (wp.is_equal(vp)) vp = up;
    P_GMP_STATIC::mpn_copyi(up, wp, au);
  } else if (wp.is_equal(vp)) {
    vp = scratch.TMP_ALLOC(limb_bytes(av));
    P_GMP_STATIC::mpn_copyi(vp, wp, av);
  }
}

// {wp, au + av} := {up, au} × {vp, av} (au >= av >= 2), squared when up and vp are the same
// limbs. The product's size without a zero top limb.
mp_size_t product(const LIMB_POINTER& wp, const LIMB_POINTER& up, mp_size_t au, const LIMB_POINTER& vp,
                  mp_size_t av) {
  const mp_size_t wsize = au + av;
  mp_limb_t cy;
  if (up.is_equal(vp)) {
    P_GMP_STATIC::mpn_sqr(wp, up, au);
    cy = wp.i_th(wsize - 1);
  } else {
    cy = P_GMP_STATIC::mpn_mul(wp, up, au, vp, av);
  }
  return cy == 0 ? wsize - 1 : wsize;
}

}  // namespace detail
}  // namespace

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
  detail::DEFERRED_FREE deferred{runtime::created<LIMB_POINTER>(&LIMB_POINTER::make_from_pointer, nullptr), 0};
  LIMB_POINTER up = u->item().mp_d();
  LIMB_POINTER vp = v->item().mp_d();
  LIMB_POINTER wp = w.item().mp_d();
  if (w.item().mp_alloc() < au + av) {
    wp = detail::fresh_block(w, au + av, up, vp, deferred);
  } else {
    detail::copy_out_of_result(wp, up, au, vp, av, scratch);
  }
  const mp_size_t wsize = detail::product(wp, up, au, vp, av);
  w.item().set_mp_size(sign < 0 ? -wsize : wsize);
  if (!deferred.block.is_null()) P_GMP_IMPL_STATIC::free_limbs(deferred.block, deferred.count);
  scratch.release();
}

}  // namespace arithmetic
