/*
 * Forwards the integer layer's low-level calls to libgmp, and stops the build if the two sides
 * disagree on the width of a limb or the layout of a record. The limb routines pass their
 * arguments straight through, so sizes, overlap and nonzero divisors are the caller's
 * responsibility. The remaining functions reach the library's internal routines, its error word,
 * its digit-base table and its current memory functions, with casts that keep GMP's types out of
 * the callers' signatures.
 */
#include "arithmetic/gmp_natives.h"

#include <gmp.h>

// The natives below carry GMP's names; GMP's header makes those names macros.
#undef mpn_add_n
#undef mpn_sub_n
#undef mpn_mul_1
#undef mpn_mul
#undef mpn_sqr
#undef mpn_lshift
#undef mpn_rshift
#undef mpn_copyi
#undef mpn_divrem_1
#undef mpn_get_str

#include <cstddef>
#include <type_traits>

#include "arithmetic/records/pd_bases.h"
#include "arithmetic/records/pd_mpz_struct.h"

// GMP internals exported by libgmp but declared in no installed header.
extern "C" {
struct tmp_reentrant_t;
void __gmpn_div_q(mp_ptr qp, mp_srcptr np, arithmetic::native::gmp_size_t nn, mp_srcptr dp,
                  arithmetic::native::gmp_size_t dn, mp_ptr scratch);
void* __gmp_tmp_reentrant_alloc(tmp_reentrant_t** markp, size_t n);
void __gmp_tmp_reentrant_free(tmp_reentrant_t* mark);
// The linker matches the table by name alone, so the order and types of these fields must be the
// library's. With 64-bit limbs, the int is followed by 4 bytes of padding, which puts `logb2` at
// 8, `big_base` at 24 and the entry's size at 40.
struct bases {
  int chars_per_limb;
  mp_limb_t logb2;
  mp_limb_t log2b;
  mp_limb_t big_base;
  mp_limb_t big_base_inverted;
};
// With 257 entries, a base from 0 to 256 is its own index.
extern const bases __gmpn_bases[257];
extern void* (*__gmp_allocate_func)(size_t);
extern void* (*__gmp_reallocate_func)(void*, size_t, size_t);
extern void (*__gmp_free_func)(void*, size_t);
}

namespace arithmetic {

// The layouts the integer layer reads and writes must be GMP's own.
static_assert(GMP_LIMB_BITS == LIMB_BITS);
// The limb pointers below are passed without a cast, so the compiler also requires the two limb
// types to be the same, beyond their size.
static_assert(sizeof(mp_limb_t) == sizeof(::mp_limb_t));
static_assert(std::is_same_v<native::gmp_size_t, ::mp_size_t>);
// The records are read by offset, so a mismatch would corrupt values silently at run time. With
// 4-byte ints and 8-byte pointers, the fields lie at 0, 4 and 8 in 16 bytes.
static_assert(sizeof(__mpz_struct) == PD_MPZ_STRUCT::size && alignof(__mpz_struct) == PD_MPZ_STRUCT::alignment);
static_assert(offsetof(__mpz_struct, _mp_alloc) == PD_MPZ_STRUCT::alloc_offset);
static_assert(offsetof(__mpz_struct, _mp_size) == PD_MPZ_STRUCT::size_offset);
static_assert(offsetof(__mpz_struct, _mp_d) == PD_MPZ_STRUCT::d_offset);
static_assert(sizeof(bases) == PD_BASES::size && alignof(bases) == PD_BASES::alignment);
static_assert(offsetof(bases, logb2) == PD_BASES::logb2_offset);
static_assert(offsetof(bases, big_base) == PD_BASES::big_base_offset);
// A rational is two integer records in a row, numerator then denominator.
static_assert(sizeof(__mpq_struct) == 2 * PD_MPZ_STRUCT::size);

namespace native {

// Returns the carry out of the top limb, 0 or 1; `rp` has no room for it, so the caller must store
// it.
mp_limb_t mpn_add_n(mp_limb_t* rp, const mp_limb_t* up, const mp_limb_t* vp, gmp_size_t n) {
  return __gmpn_add_n(rp, up, vp, n);
}
mp_limb_t mpn_sub_n(mp_limb_t* rp, const mp_limb_t* up, const mp_limb_t* vp, gmp_size_t n) {
  return __gmpn_sub_n(rp, up, vp, n);
}
mp_limb_t mpn_mul_1(mp_limb_t* rp, const mp_limb_t* up, gmp_size_t n, mp_limb_t v) {
  return __gmpn_mul_1(rp, up, n, v);
}
mp_limb_t mpn_mul(mp_limb_t* rp, const mp_limb_t* up, gmp_size_t un, const mp_limb_t* vp, gmp_size_t vn) {
  return __gmpn_mul(rp, up, un, vp, vn);
}
void mpn_sqr(mp_limb_t* rp, const mp_limb_t* up, gmp_size_t n) { __gmpn_sqr(rp, up, n); }
mp_limb_t mpn_lshift(mp_limb_t* rp, const mp_limb_t* up, gmp_size_t n, unsigned cnt) {
  return __gmpn_lshift(rp, up, n, cnt);
}
mp_limb_t mpn_rshift(mp_limb_t* rp, const mp_limb_t* up, gmp_size_t n, unsigned cnt) {
  return __gmpn_rshift(rp, up, n, cnt);
}
void mpn_copyi(mp_limb_t* rp, const mp_limb_t* up, gmp_size_t n) { __gmpn_copyi(rp, up, n); }
// Returns the remainder; the quotient takes `nn + qxn` limbs, the last `qxn` of them fraction
// limbs.
mp_limb_t mpn_divrem_1(mp_limb_t* qp, gmp_size_t qxn, const mp_limb_t* np, gmp_size_t nn, mp_limb_t d) {
  return __gmpn_divrem_1(qp, qxn, np, nn, d);
}
// `up` is not const because the conversion may overwrite the number: pass a copy if it is still
// needed.
size_t mpn_get_str(unsigned char* str, int base, mp_limb_t* up, gmp_size_t un) {
  return __gmpn_get_str(str, base, up, un);
}

void mpn_div_q(mp_limb_t* qp, const mp_limb_t* np, gmp_size_t nn, const mp_limb_t* dp, gmp_size_t dn, mp_limb_t* tp) {
  __gmpn_div_q(qp, np, nn, dp, dn, tp);
}
// `markp` heads the chain of blocks allocated so far; the matching free takes that mark and
// releases them together.
void* tmp_reentrant_alloc(void** markp, size_t n) {
  return __gmp_tmp_reentrant_alloc(reinterpret_cast<tmp_reentrant_t**>(markp), n);
}
void tmp_reentrant_free(void* mark) { __gmp_tmp_reentrant_free(static_cast<tmp_reentrant_t*>(mark)); }
void or_error_flags(int flags) { gmp_errno |= flags; }
int error_flags() { return gmp_errno; }
// The const is dropped only to fit the return type; the table must not be written.
void* mp_bases() { return const_cast<bases*>(__gmpn_bases); }
// Reads the pointer at each call, so a later change of GMP's memory functions is seen.
void* allocate_func() { return reinterpret_cast<void*>(__gmp_allocate_func); }
void* reallocate_func() { return reinterpret_cast<void*>(__gmp_reallocate_func); }
void* free_func() { return reinterpret_cast<void*>(__gmp_free_func); }

}  // namespace native
}  // namespace arithmetic
