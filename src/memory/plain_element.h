// How the plain element types are read and written in native memory, and the names of their
// pointer and array classes.
#pragma once

#include <cstdint>
#include <cstring>

namespace memory {

template <class T>
struct PLAIN_ELEMENT;

// One load or store of the element's width, in native byte order, with no alignment asked for.
template <class T>
struct PLAIN_ELEMENT_BITS {
  static T load(const void* address) {
    T v;
    std::memcpy(&v, address, sizeof(T));
    return v;
  }
  static void store(void* address, T v) { std::memcpy(address, &v, sizeof(T)); }
};

#define MEMORY_PLAIN_ELEMENT(T, NAME)                                      \
  template <>                                                              \
  struct PLAIN_ELEMENT<T> : PLAIN_ELEMENT_BITS<T> {                        \
    static constexpr const char* pointer_class = "KV_" NAME "_POINTER";    \
    static constexpr const char* array_class = "KV_" NAME "_ARRAY";        \
  };

MEMORY_PLAIN_ELEMENT(int8_t, "INTEGER_8")
MEMORY_PLAIN_ELEMENT(int16_t, "INTEGER_16")
MEMORY_PLAIN_ELEMENT(int32_t, "INTEGER_32")
MEMORY_PLAIN_ELEMENT(int64_t, "INTEGER_64")
MEMORY_PLAIN_ELEMENT(uint8_t, "NATURAL_8")
MEMORY_PLAIN_ELEMENT(uint16_t, "NATURAL_16")
MEMORY_PLAIN_ELEMENT(uint32_t, "NATURAL_32")
MEMORY_PLAIN_ELEMENT(uint64_t, "NATURAL_64")
MEMORY_PLAIN_ELEMENT(float, "REAL_32")
MEMORY_PLAIN_ELEMENT(double, "REAL_64")

#undef MEMORY_PLAIN_ELEMENT

// A boolean takes one byte: any byte but 0 reads as true; true is stored as 1.
template <>
struct PLAIN_ELEMENT<bool> {
  static constexpr const char* pointer_class = "KV_BOOLEAN_POINTER";
  static constexpr const char* array_class = "KV_BOOLEAN_ARRAY";
  static bool load(const void* address) { return *static_cast<const uint8_t*>(address) != 0; }
  static void store(void* address, bool v) { *static_cast<uint8_t*>(address) = v ? 1 : 0; }
};

}  // namespace memory
