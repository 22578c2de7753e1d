// P_N_POW_UI_STATIC: mpz_n_pow_ui, powering a limb vector by squaring from the exponent's top bit.
#pragma once

#include <cstdint>

#include "arithmetic/limb.h"
#include "arithmetic/s_builtin_static.h"
#include "arithmetic/zephar_assembler.h"

namespace arithmetic {

class MPZ_REF;

class P_N_POW_UI_STATIC : public S_BUILTIN_STATIC, public ZEPHAR_ASSEMBLER {
 public:
  // r := (sign of bsize) × {bp, |bsize|}^e; the top limb at bp is nonzero, bp may be r's limbs.
  // A result beyond the limb bound reports the overflow; r is unchanged.
  static void mpz_n_pow_ui(MPZ_REF& r, LIMB_POINTER bp, mp_size_t bsize, uint32_t e);
};

}  // namespace arithmetic
