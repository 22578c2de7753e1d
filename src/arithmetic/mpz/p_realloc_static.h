// P_REALLOC_STATIC: _mpz_realloc and the growth request that calls it.
#pragma once

#include "arithmetic/limb.h"
#include "arithmetic/s_builtin_static.h"
#include "arithmetic/s_stdlib_static.h"
#include "memory/kv_void_pointer.h"

namespace arithmetic {

class MPZ_REF;

class P_REALLOC_STATIC : public S_BUILTIN_STATIC, public S_STDLIB_STATIC {
 public:
  // Gives m a block of new_alloc limbs (at least 1), keeping the value when it fits and making it 0
  // when it does not. Above the limb bound it writes "gmp: overflow in mpz type\n" on standard error
  // and ends the operation; m is unchanged.
  static memory::KV_VOID_POINTER _mpz_realloc(MPZ_REF& m, mp_size_t new_alloc);
  // The growth request: _mpz_realloc (z, n) when z has fewer than n limbs.
  static void MPZ_REALLOC(MPZ_REF& z, mp_size_t n);
  // The limb bound of every block: the overflow report when n limbs exceed it.
  static void check_limb_bound(uint64_t n);
  // The overflow report, then the end of the operation.
  [[noreturn]] static void report_overflow();
};

}  // namespace arithmetic
