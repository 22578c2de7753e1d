// The kinds of value that a tuple item, a field or a basic type can hold.
#pragma once

#include <cstdint>

namespace runtime {

enum class ITEM_CODE : uint8_t {
  REFERENCE = 0,
  BOOLEAN = 1,
  CHARACTER_8 = 2,
  REAL_64 = 3,
  REAL_32 = 4,
  POINTER = 5,
  INTEGER_8 = 6,
  INTEGER_16 = 7,
  INTEGER_32 = 8,
  INTEGER_64 = 9,
  NATURAL_8 = 10,
  NATURAL_16 = 11,
  NATURAL_32 = 12,
  NATURAL_64 = 13,
  CHARACTER_32 = 14,
};

}  // namespace runtime
