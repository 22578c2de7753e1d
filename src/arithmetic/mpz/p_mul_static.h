// P_MUL_STATIC: mpz_mul. Any of the variables may be the same variable.
#pragma once

#include "arithmetic/s_builtin_static.h"

namespace arithmetic {

class MPZ_REF;

class P_MUL_STATIC : public S_BUILTIN_STATIC {
 public:
  // w := u × v. Equal operand limbs of two limbs or more are squared.
  static void mpz_mul(MPZ_REF& w, const MPZ_REF& u, const MPZ_REF& v);
};

}  // namespace arithmetic
