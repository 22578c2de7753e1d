// S_BUILTIN_STATIC: the compiler builtins that GMP's code relies on.
#pragma once

#include <cstdint>

#include "memory/kv_utilities.h"

namespace arithmetic {

class S_BUILTIN_STATIC : public memory::KV_UTILITIES {
 public:
  // Leading and trailing zero bits of a nonzero limb or 32-bit value.
  static int32_t builtin_clz(uint64_t x) { return __builtin_clzll(x); }
  static int32_t builtin_clz(uint32_t x) { return __builtin_clz(x); }
  static int32_t builtin_ctz(uint64_t x) { return __builtin_ctzll(x); }
  static int32_t builtin_ctz(uint32_t x) { return __builtin_ctz(x); }
  // A branch hint: gives x.
  static int32_t builtin_expect(int32_t x, int32_t c) { return static_cast<int32_t>(__builtin_expect(x, c)); }
};

}  // namespace arithmetic
