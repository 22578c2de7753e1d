// P_GET_STR_STATIC: mpz_get_str, an integer as text in a base from 2 to 62.
#pragma once

#include <cstdint>

#include "arithmetic/s_builtin_static.h"
#include "memory/kv_typed_pointer.h"

namespace arithmetic {

class MPZ_REF;

class P_GET_STR_STATIC : public S_BUILTIN_STATIC {
 public:
  // The text of x: "-" for a negative value, the digits without leading zeros, a zero byte.
  // Bases 2 to 36 in lower case, -2 to -36 in upper case, 37 to 62 with both cases; 0, 1 and -1
  // for 10. A null res_str: the text goes into a new block from GMP's allocate function, of the
  // text's size, which the caller owns. Otherwise into res_str, which must have room for the
  // estimate. A base above 62 or below -36 gives the null pointer and allocates nothing.
  static memory::KV_INTEGER_8_POINTER mpz_get_str(memory::KV_INTEGER_8_POINTER res_str, int32_t base,
                                                  const MPZ_REF& x);
};

}  // namespace arithmetic
