// P_GMP_IMPL_STATIC: what the integer layer reaches of GMP's internals: the quotient routine, the
// temporary allocator, the division-by-zero report, the digit-base table and the three memory
// functions, with the calls through them that allocate, grow and free limbs and text.
#pragma once

#include "arithmetic/mpz/p_gmp_static.h"
#include "arithmetic/records/pd_bases.h"
#include "arithmetic/records/pd_tmp_reentrant_t.h"
#include "memory/kv_class_array.h"
#include "memory/kv_pointer_array.h"
#include "memory/kv_routine.h"
#include "memory/kv_void_pointer.h"

namespace arithmetic {

// The chain head of a routine's large scratch blocks: one element, the chain's first header.
using TMP_CHAIN_HEAD = memory::KV_POINTER_ARRAY<PD_TMP_REENTRANT_T>;

class P_GMP_IMPL_STATIC : public memory::KV_UTILITIES {
 public:
  // The nn - dn + 1 limbs of {np, nn} / {dp, dn} to qp; tp is scratch of nn + 1 limbs and may be np.
  static void mpn_div_q(const LIMBS& qp, const LIMBS& np, mp_size_t nn, const LIMBS& dp, mp_size_t dn,
                        const LIMBS& tp);
  // n usable bytes from GMP's allocate function, linked as the first block of the chain at `markp`.
  static memory::KV_VOID_POINTER __gmp_tmp_reentrant_alloc(const TMP_CHAIN_HEAD& markp, uint64_t n);
  // Frees every block of the chain from `mark` on.
  static void __gmp_tmp_reentrant_free(const memory::KV_POINTER<PD_TMP_REENTRANT_T>& mark);
  // GMP's report of a division by zero: sets GMP's error flag and raises "Integer division by Zero".
  [[noreturn]] static void __gmp_divide_by_zero();
  // A new view of GMP's digit-base table.
  static Ref<memory::KV_CLASS_ARRAY<PD_BASES>> mp_bases();

  // New routine objects on the memory functions in force now.
  static memory::KV_ROUTINE __gmp_allocate_func();
  static memory::KV_ROUTINE __gmp_reallocate_func();
  static memory::KV_ROUTINE __gmp_free_func();

  // Calls through the memory functions, byte counts of this build's width.
  static memory::KV_VOID_POINTER allocate_bytes(uint64_t n);
  static memory::KV_VOID_POINTER reallocate_bytes(const memory::KV_POINTER_ANY& block, uint64_t old_n, uint64_t new_n);
  static void free_bytes(const memory::KV_POINTER_ANY& block, uint64_t n);
  static LIMB_POINTER allocate_limbs(mp_size_t n);
  static LIMB_POINTER reallocate_limbs(const LIMB_POINTER& block, mp_size_t old_n, mp_size_t new_n);
  static void free_limbs(const LIMB_POINTER& block, mp_size_t n);
};

}  // namespace arithmetic
