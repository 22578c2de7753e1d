// Helpers of the floor tests: integer variables with given limbs, and their limbs and sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz_ref.h"
#include "runtime/creation.h"

namespace floor_test {

using arithmetic::LIMB_POINTER;
using arithmetic::MPZ_REF;
using arithmetic::mp_limb_t;
using LIMBS = std::vector<mp_limb_t>;

inline constexpr mp_limb_t ONES = ~mp_limb_t{0};
inline constexpr mp_limb_t TOP_BIT = mp_limb_t{1} << 63;

// A new variable holding sign × {limbs} (limbs least significant first, top limb nonzero).
inline runtime::Ref<MPZ_REF> variable(const LIMBS& limbs, bool negative = false) {
  runtime::Ref<MPZ_REF> x = MPZ_REF::new_zero();
  const auto n = static_cast<int32_t>(limbs.size());
  if (n > 1) arithmetic::P_REALLOC_STATIC::_mpz_realloc(*x, n);
  LIMB_POINTER d = x->item().mp_d();
  for (int32_t i = 0; i < n; ++i) d.set_i_th(limbs[static_cast<size_t>(i)], i);
  x->item().set_mp_size(negative ? -n : n);
  return x;
}

// The |size| limbs in use.
inline LIMBS limbs_of(const MPZ_REF& x) {
  const int32_t size = x.item().mp_size();
  const int32_t n = size < 0 ? -size : size;
  const LIMB_POINTER d = x.item().mp_d();
  LIMBS result;
  for (int32_t i = 0; i < n; ++i) result.push_back(d.i_th(i));
  return result;
}

inline int32_t size_of(const MPZ_REF& x) { return x.item().mp_size(); }
inline int32_t alloc_of(const MPZ_REF& x) { return x.item().mp_alloc(); }
inline void* block_of(const MPZ_REF& x) { return x.item().mp_d().c_pointer(); }

// A limb pointer on the first limb of a vector.
inline LIMB_POINTER pointer_on(const mp_limb_t* limbs) {
  return runtime::created<LIMB_POINTER>(&LIMB_POINTER::make_from_pointer, const_cast<mp_limb_t*>(limbs));
}
inline LIMB_POINTER pointer_on(const LIMBS& limbs) { return pointer_on(limbs.data()); }

}  // namespace floor_test
