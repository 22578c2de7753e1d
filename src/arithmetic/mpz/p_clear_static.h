// P_CLEAR_STATIC: mpz_clear.
#pragma once

#include "memory/kv_utilities.h"

namespace arithmetic {

class MPZ_REF;

class P_CLEAR_STATIC : public memory::KV_UTILITIES {
 public:
  // Frees x's limbs; the record is left as it is for its owner to free.
  static void mpz_clear(MPZ_REF& x);
};

}  // namespace arithmetic
