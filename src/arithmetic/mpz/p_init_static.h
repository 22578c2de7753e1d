// P_INIT_STATIC: mpz_init.
#pragma once

#include "memory/kv_utilities.h"

namespace arithmetic {

class MPZ_REF;

class P_INIT_STATIC : public memory::KV_UTILITIES {
 public:
  // x := 0 with one limb allocated. x's record is zero-filled and has no limbs yet.
  static void mpz_init(MPZ_REF& x);
};

}  // namespace arithmetic
