// P_SET_STATIC: mpz_set.
#pragma once

#include <cstdint>

#include "memory/kv_utilities.h"

namespace arithmetic {

class MPZ_REF;

class P_SET_STATIC : public memory::KV_UTILITIES {
 public:
  // w := u. w may be u.
  static void mpz_set(MPZ_REF& w, const MPZ_REF& u);
};

}  // namespace arithmetic
