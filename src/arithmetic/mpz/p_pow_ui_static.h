// P_POW_UI_STATIC: mpz_pow_ui. r may be b.
#pragma once

#include <cstdint>

#include "memory/kv_utilities.h"

namespace arithmetic {

class MPZ_REF;

class P_POW_UI_STATIC : public memory::KV_UTILITIES {
 public:
  // r := b^e; 0^0 is 1. A result beyond the limb bound reports the overflow; r is unchanged.
  static void mpz_pow_ui(MPZ_REF& r, const MPZ_REF& b, uint32_t e);
};

}  // namespace arithmetic
