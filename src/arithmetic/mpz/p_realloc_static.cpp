#include "arithmetic/mpz/p_realloc_static.h"

#include <cstdio>
#include <cstdlib>

#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "arithmetic/mpz_ref.h"

namespace arithmetic {

memory::KV_VOID_POINTER P_REALLOC_STATIC::_mpz_realloc(MPZ_REF& m, mp_size_t new_alloc) {
  if (new_alloc < 1) new_alloc = 1;
  check_limb_bound(static_cast<uint64_t>(new_alloc));
  const LIMB_POINTER p = P_GMP_IMPL_STATIC::reallocate_limbs(m.item().mp_d(), m.item().mp_alloc(), new_alloc);
  m.item().set_mp_d(p);
  m.item().set_mp_alloc(new_alloc);
  if (std::abs(m.item().mp_size()) > new_alloc) m.item().set_mp_size(0);
  return memory::created<memory::KV_VOID_POINTER>(&memory::KV_VOID_POINTER::make_from_other, p);
}

void P_REALLOC_STATIC::MPZ_REALLOC(MPZ_REF& z, mp_size_t n) {
  if (z.item().mp_alloc() < n) _mpz_realloc(z, n);
}

void P_REALLOC_STATIC::check_limb_bound(uint64_t n) {
  if (n > LIMB_BOUND) report_overflow();
}

void P_REALLOC_STATIC::report_overflow() {
  std::fputs("gmp: overflow in mpz type\n", stderr);
  std::fflush(stderr);
  abort();
}

}  // namespace arithmetic
