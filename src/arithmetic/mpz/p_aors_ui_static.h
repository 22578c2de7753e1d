// P_AORS_UI_STATIC: mpz_add_ui and mpz_sub_ui, mirror images of each other.
// w may be u.
#pragma once

#include <cstdint>

#include "memory/kv_utilities.h"

namespace arithmetic {

class MPZ_REF;

class P_AORS_UI_STATIC : public memory::KV_UTILITIES {
 public:
  // w := u + v.
  static void mpz_add_ui(MPZ_REF& w, const MPZ_REF& u, uint32_t v);
  // w := u - v.
  static void mpz_sub_ui(MPZ_REF& w, const MPZ_REF& u, uint32_t v);

 private:
  static void aors_ui(MPZ_REF& w, const MPZ_REF& u, uint32_t v, bool subtract);
};

}  // namespace arithmetic
