// P_SET_SI_STATIC: the holder of GMP's set_si.c; the integer layer needs none of its routines.
#pragma once

#include "memory/kv_utilities.h"

namespace arithmetic {

class P_SET_SI_STATIC : public memory::KV_UTILITIES {};

}  // namespace arithmetic
