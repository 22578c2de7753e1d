#include "arithmetic/mpz_ref.h"

namespace arithmetic {

void MPZ_REF::make() {
  static const memory::DIMENSIONS one_record{1};
  KV_CLASS_ARRAY<PD_MPZ_STRUCT>::make(one_record);
  mpz_init(*this);
}

void MPZ_REF::dispose() {
  if (is_allocated_memory()) mpz_clear(*this);
}

}  // namespace arithmetic
