/*
 * Passes limb, scratch and text blocks to GMP's internals as raw addresses and wraps the blocks
 * that come back as typed pointers. The limb calls convert limb counts to bytes and go through the
 * byte calls, which fetch the memory function in force anew each time. Nothing here records a
 * block's size, so the caller must keep the count and hand it back when the block is grown or
 * freed.
 */
#include "arithmetic/mpz/p_gmp_impl_static.h"

#include <array>

#include "arithmetic/gmp_natives.h"
#include "runtime/creation.h"

namespace arithmetic {

namespace {

// Only the address goes on to the native routine, so each length has to travel as its own
// argument.
mp_limb_t* limbs(const LIMBS& p) { return static_cast<mp_limb_t*>(p.c_pointer()); }

memory::KV_ROUTINE routine_on(void* function) {
  return runtime::created<memory::KV_ROUTINE>(&memory::KV_ROUTINE::make_from_pointer, function);
}

memory::KV_VOID_POINTER as_void_pointer(const memory::KV_POINTER_ANY& p) {
  return runtime::created<memory::KV_VOID_POINTER>(&memory::KV_VOID_POINTER::make_from_other, p);
}

LIMB_POINTER as_limbs(const memory::KV_POINTER_ANY& p) {
  return runtime::created<LIMB_POINTER>(&LIMB_POINTER::make_from_other, p);
}

}  // namespace

void P_GMP_IMPL_STATIC::mpn_div_q(const LIMBS& qp, const LIMBS& np, mp_size_t nn, const LIMBS& dp, mp_size_t dn,
                                  const LIMBS& tp) {
  native::mpn_div_q(limbs(qp), limbs(np), nn, limbs(dp), dn, limbs(tp));
}

memory::KV_VOID_POINTER P_GMP_IMPL_STATIC::__gmp_tmp_reentrant_alloc(const TMP_CHAIN_HEAD& markp, uint64_t n) {
  // The native routine gets the address of the chain's head cell, not the header in it, because it
  // stores the new first block there.
  void* block = native::tmp_reentrant_alloc(static_cast<void**>(markp.c_pointer()), n);
  return runtime::created<memory::KV_VOID_POINTER>(&memory::KV_VOID_POINTER::make_from_pointer, block);
}

void P_GMP_IMPL_STATIC::__gmp_tmp_reentrant_free(const memory::KV_POINTER<PD_TMP_REENTRANT_T>& mark) {
  native::tmp_reentrant_free(mark.c_pointer());
}

void P_GMP_IMPL_STATIC::__gmp_divide_by_zero() {
  // The flag has to be set first, as the raise does not come back.
  native::or_error_flags(native::GMP_ERROR_DIVISION_BY_ZERO);
  runtime::raise_integer_division();
}

Ref<memory::KV_CLASS_ARRAY<PD_BASES>> P_GMP_IMPL_STATIC::mp_bases() {
  // With 257 entries the indices run from 0 to 256, so a base is its own index.
  return runtime::create<memory::KV_CLASS_ARRAY<PD_BASES>>(
      &memory::KV_CLASS_ARRAY<PD_BASES>::make_from_pointer_and_dimensions, native::mp_bases(), std::array{257});
}

memory::KV_ROUTINE P_GMP_IMPL_STATIC::__gmp_allocate_func() { return routine_on(native::allocate_func()); }

memory::KV_ROUTINE P_GMP_IMPL_STATIC::__gmp_reallocate_func() { return routine_on(native::reallocate_func()); }

memory::KV_ROUTINE P_GMP_IMPL_STATIC::__gmp_free_func() { return routine_on(native::free_func()); }

memory::KV_VOID_POINTER P_GMP_IMPL_STATIC::allocate_bytes(uint64_t n) {
  return __gmp_allocate_func().call_function_with(n);
}

memory::KV_VOID_POINTER P_GMP_IMPL_STATIC::reallocate_bytes(const memory::KV_POINTER_ANY& block, uint64_t old_n,
                                                            uint64_t new_n) {
  // GMP's reallocation interface takes the old size as well as the new one, in bytes.
  return __gmp_reallocate_func().call_function_with(as_void_pointer(block), old_n, new_n);
}

void P_GMP_IMPL_STATIC::free_bytes(const memory::KV_POINTER_ANY& block, uint64_t n) {
  __gmp_free_func().call_procedure_with(as_void_pointer(block), n);
}

LIMB_POINTER P_GMP_IMPL_STATIC::allocate_limbs(mp_size_t n) {
  return as_limbs(allocate_bytes(limb_bytes(n)));
}

LIMB_POINTER P_GMP_IMPL_STATIC::reallocate_limbs(const LIMB_POINTER& block, mp_size_t old_n, mp_size_t new_n) {
  // old_n is the count the block was allocated with, not the number of limbs in use.
  return as_limbs(reallocate_bytes(block, limb_bytes(old_n), limb_bytes(new_n)));
}

void P_GMP_IMPL_STATIC::free_limbs(const LIMB_POINTER& block, mp_size_t n) {
  free_bytes(block, limb_bytes(n));
}

}  // namespace arithmetic
