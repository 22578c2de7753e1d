// P_TDIV_Q_STATIC: mpz_tdiv_q. Any of the variables may be the same variable.
#pragma once

#include "arithmetic/s_builtin_static.h"

namespace arithmetic {

class MPZ_REF;

class P_TDIV_Q_STATIC : public S_BUILTIN_STATIC {
 public:
  // q := n / d truncated toward zero. A zero d raises "Integer division by Zero"; q is unchanged.
  static void mpz_tdiv_q(MPZ_REF& q, const MPZ_REF& n, const MPZ_REF& d);
};

}  // namespace arithmetic
