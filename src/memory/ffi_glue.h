// The native glue of KV_ROUTINE's calls through libffi: the argument arrays and the prepared call
// itself. The struct types of records passed by value are FFI_RECORD_TYPE's.
#pragma once

#include <ffi.h>

#include <cstdint>
#include <type_traits>

namespace memory {

// Stores the type and the value address of argument i (from 1) at index i − 1 of the two arrays.
inline void put_ffi_argument(ffi_type** types, void** values, int32_t i, ffi_type* type, void* value) {
  types[i - 1] = type;
  values[i - 1] = value;
}

// The integer types of the tuple items, by width and sign.
template <class T>
concept FIXED_WIDTH_INTEGER = std::is_same_v<T, int8_t> || std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t> ||
                              std::is_same_v<T, int64_t> || std::is_same_v<T, uint8_t> ||
                              std::is_same_v<T, uint16_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, uint64_t>;

// The libffi type of the integers of type T, as their tuple items pass.
template <FIXED_WIDTH_INTEGER T>
ffi_type* ffi_integer_type() {
  constexpr bool is_signed = std::is_signed_v<T>;
  if constexpr (sizeof(T) == 1) {
    return is_signed ? &ffi_type_sint8 : &ffi_type_uint8;
  } else if constexpr (sizeof(T) == 2) {
    return is_signed ? &ffi_type_sint16 : &ffi_type_uint16;
  } else if constexpr (sizeof(T) == 4) {
    return is_signed ? &ffi_type_sint32 : &ffi_type_uint32;
  } else {
    return is_signed ? &ffi_type_sint64 : &ffi_type_uint64;
  }
}

// Calls `function` with the n arguments described by `types` and `values` through a call interface
// prepared for this call alone, with libffi's default calling convention. The result goes to
// `result_address` (room for a full register, sizeof (ffi_arg), for integer results smaller than
// that), which may be null. A call interface that cannot be prepared stops the process with
// "ffi_prep_cif failed!". The arrays stay the caller's.
void ffi_prepare_and_call(int32_t n, ffi_type* result_type, void* result_address, void* function,
                          ffi_type** types, void** values);

}  // namespace memory
