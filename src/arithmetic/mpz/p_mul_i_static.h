// P_MUL_I_STATIC: mpz_mul_ui. w may be u.
#pragma once

#include <cstdint>

#include "arithmetic/s_builtin_static.h"

namespace arithmetic {

class MPZ_REF;

class P_MUL_I_STATIC : public S_BUILTIN_STATIC {
 public:
  // w := u × v.
  static void mpz_mul_ui(MPZ_REF& w, const MPZ_REF& u, uint32_t v);
};

}  // namespace arithmetic
