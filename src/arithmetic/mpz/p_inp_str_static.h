// P_INP_STR_STATIC: the holder of GMP's inp_str.c; the integer layer needs none of its routines.
#pragma once

#include "arithmetic/s_builtin_static.h"
#include "arithmetic/s_header_holders.h"

namespace arithmetic {

class P_INP_STR_STATIC : public S_STDIO_STATIC, public S_CTYPE_STATIC, public S_BUILTIN_STATIC {};

}  // namespace arithmetic
