// P_AORS_STATIC: mpz_add and mpz_sub, one algorithm with the second operand's sign given.
// Any of the variables may be the same variable.
#pragma once

#include "memory/kv_utilities.h"

namespace arithmetic {

class MPZ_REF;

class P_AORS_STATIC : public memory::KV_UTILITIES {
 public:
  // w := u + v.
  static void mpz_add(MPZ_REF& w, const MPZ_REF& u, const MPZ_REF& v);
  // w := u - v.
  static void mpz_sub(MPZ_REF& w, const MPZ_REF& u, const MPZ_REF& v);

 private:
  static void aors(MPZ_REF& w, const MPZ_REF& u, const MPZ_REF& v, bool subtract);
};

}  // namespace arithmetic
