#include "arithmetic/mpz_ref.h"

#include <array>

namespace arithmetic {

void MPZ_REF::make() {
  KV_CLASS_ARRAY<PD_MPZ_STRUCT>::make(std::array{1});
  mpz_init(*this);
}

void MPZ_REF::copy(const ANY&) { runtime::raise("MPZ_REF.copy: an integer variable is copied by value only"); }

void MPZ_REF::dispose() {
  if (is_allocated_memory()) mpz_clear(*this);
}

}  // namespace arithmetic
