/*
 * Uses memcpy in both directions, so an element may lie at any alignment, such as 12 bytes into an
 * array.
 */
#include "memory/kv_real_96_pointer.h"

#include <cstring>

namespace memory {

REAL_96 OBJECT_ELEMENT<REAL_96>::load(const void* address) {
  REAL_96 value;
  std::memcpy(value.item_address(), address, REAL_96::byte_size);
  return value;
}

void OBJECT_ELEMENT<REAL_96>::store(void* address, const REAL_96& v) {
  std::memcpy(address, v.item_address(), REAL_96::byte_size);
}

}  // namespace memory
