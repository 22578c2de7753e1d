// P_SET_STR_STATIC: the holder of GMP's set_str.c; the integer layer needs none of its routines.
#pragma once

#include "arithmetic/s_builtin_static.h"
#include "arithmetic/s_header_holders.h"

namespace arithmetic {

class P_SET_STR_STATIC : public S_CTYPE_STATIC, public S_STRING_STATIC, public S_BUILTIN_STATIC {};

}  // namespace arithmetic
