// The kind bits of the object families that mark themselves for fast type tests (casting.h),
// allotted in one place: each family has a bit of its own.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace runtime {

inline constexpr uint32_t POINTER_KIND = 1u << 0;        // typed pointers, arrays, native functions
inline constexpr uint32_t RECORD_KIND = 1u << 1;         // records over native memory
inline constexpr uint32_t VA_LIST_KIND = 1u << 2;        // variable argument lists
inline constexpr uint32_t BOXED_REAL_96_KIND = 1u << 3;  // a boxed long double value

namespace detail {
inline constexpr std::array kind_bits{POINTER_KIND, RECORD_KIND, VA_LIST_KIND, BOXED_REAL_96_KIND};

constexpr bool single_and_distinct(const decltype(kind_bits)& bits) {
  uint32_t taken = 0;
  for (const uint32_t bit : bits) {
    if (!std::has_single_bit(bit) || (taken & bit) != 0) return false;
    taken |= bit;
  }
  return true;
}
static_assert(single_and_distinct(kind_bits), "every family has a kind bit of its own");
}  // namespace detail

}  // namespace runtime
