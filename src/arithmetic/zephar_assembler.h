// ZEPHAR_ASSEMBLER: GMP's inline-assembly macros.
#pragma once

#include "memory/kv_typed_pointer.h"

namespace arithmetic {

class ZEPHAR_ASSEMBLER {
 public:
  // Folds the two low bytes of n[0] into its lowest byte and stores that byte's parity in p[0]
  // (1 for an odd number of set bits). The caller folds the upper half in first.
  static void ulong_parity(memory::KV_INTEGER_8_ARRAY& p, memory::KV_NATURAL_32_ARRAY& n) {
    const uint32_t x = n.item();
    const uint32_t b = (x & 0xFF) ^ ((x >> 8) & 0xFF);
    n.set_item((x & ~uint32_t{0xFF}) | b);
    p.set_item(static_cast<int8_t>(__builtin_parity(b)));
  }
};

}  // namespace arithmetic
