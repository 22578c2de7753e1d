// P_NEG_STATIC: mpz_neg.
#pragma once

#include <cstdint>

#include "memory/kv_utilities.h"

namespace arithmetic {

class MPZ_REF;

class P_NEG_STATIC : public memory::KV_UTILITIES {
 public:
  // w := -u. w may be u.
  static void mpz_neg(MPZ_REF& w, const MPZ_REF& u);
};

}  // namespace arithmetic
