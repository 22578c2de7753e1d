// The native level of the GMP bindings: each routine takes native values in GMP's argument order
// and only calls the GMP routine of the same name. This is the only part of the product that sees
// GMP itself; gmp_natives.cpp is the one file that includes GMP's header.
#pragma once

#include <cstddef>

#include "arithmetic/limb.h"

namespace arithmetic::native {

// GMP's mp_size_t, 64 bits in this build, where the integer layer's own mp_size_t is 32: the
// counts widen to it here.
using gmp_size_t = long;

mp_limb_t mpn_add_n(mp_limb_t* rp, const mp_limb_t* up, const mp_limb_t* vp, gmp_size_t n);
mp_limb_t mpn_sub_n(mp_limb_t* rp, const mp_limb_t* up, const mp_limb_t* vp, gmp_size_t n);
mp_limb_t mpn_mul_1(mp_limb_t* rp, const mp_limb_t* up, gmp_size_t n, mp_limb_t v);
mp_limb_t mpn_mul(mp_limb_t* rp, const mp_limb_t* up, gmp_size_t un, const mp_limb_t* vp, gmp_size_t vn);
void mpn_sqr(mp_limb_t* rp, const mp_limb_t* up, gmp_size_t n);
mp_limb_t mpn_lshift(mp_limb_t* rp, const mp_limb_t* up, gmp_size_t n, unsigned cnt);
mp_limb_t mpn_rshift(mp_limb_t* rp, const mp_limb_t* up, gmp_size_t n, unsigned cnt);
void mpn_copyi(mp_limb_t* rp, const mp_limb_t* up, gmp_size_t n);
mp_limb_t mpn_divrem_1(mp_limb_t* qp, gmp_size_t qxn, const mp_limb_t* np, gmp_size_t nn, mp_limb_t d);
size_t mpn_get_str(unsigned char* str, int base, mp_limb_t* up, gmp_size_t un);

// GMP's internals, which its installed header does not declare.
void mpn_div_q(mp_limb_t* qp, const mp_limb_t* np, gmp_size_t nn, const mp_limb_t* dp, gmp_size_t dn, mp_limb_t* tp);
void* tmp_reentrant_alloc(void** markp, size_t n);
void tmp_reentrant_free(void* mark);
// GMP's error word, and or-ing flags into it.
void or_error_flags(int flags);
[[nodiscard]] int error_flags();
inline constexpr int GMP_ERROR_DIVISION_BY_ZERO = 2;
// The address of GMP's digit-base table (257 entries).
[[nodiscard]] void* mp_bases();
// The memory functions in force now, as native function addresses.
[[nodiscard]] void* allocate_func();
[[nodiscard]] void* reallocate_func();
[[nodiscard]] void* free_func();

}  // namespace arithmetic::native
