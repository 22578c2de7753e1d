// P_SET_UI_STATIC: mpz_set_ui.
#pragma once

#include <cstdint>

#include "memory/kv_utilities.h"

namespace arithmetic {

class MPZ_REF;

class P_SET_UI_STATIC : public memory::KV_UTILITIES {
 public:
  // w := v. w has at least one limb, as every variable has.
  static void mpz_set_ui(MPZ_REF& w, uint32_t v);
};

}  // namespace arithmetic
