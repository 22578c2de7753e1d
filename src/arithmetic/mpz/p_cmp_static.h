// P_CMP_STATIC: mpz_cmp.
#pragma once

#include <cstdint>

#include "memory/kv_utilities.h"

namespace arithmetic {

class MPZ_REF;

class P_CMP_STATIC : public memory::KV_UTILITIES {
 public:
  // Negative, zero or positive as u < v, u = v or u > v (the size difference when the sizes differ).
  static int32_t mpz_cmp(const MPZ_REF& u, const MPZ_REF& v);
};

}  // namespace arithmetic
