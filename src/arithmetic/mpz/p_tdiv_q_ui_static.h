// P_TDIV_Q_UI_STATIC: mpz_tdiv_q_ui. q may be n.
#pragma once

#include <cstdint>

#include "arithmetic/limb.h"
#include "arithmetic/s_builtin_static.h"

namespace arithmetic {

class MPZ_REF;

class P_TDIV_Q_UI_STATIC : public S_BUILTIN_STATIC {
 public:
  // q := n / d truncated toward zero; the remainder of |n| / d. A zero d raises
  // "Integer division by Zero"; q is unchanged.
  static uint32_t mpz_tdiv_q_ui(MPZ_REF& q, const MPZ_REF& n, uint32_t d);
};

}  // namespace arithmetic
