// The native glue of KV_ROUTINE's calls through libffi: struct types for records passed by value,
// the argument arrays, and the prepared call itself.
#pragma once

#include <ffi.h>

#include <cstdint>

namespace memory {

// A struct type for a record of `size` bytes passed by value, in one block obtained with malloc and
// released with std::free. The type is `size` bytes of ffi_type_uint8: libffi on x86-64 wants an
// element list, and bytes classify as integer data, which is how a record of integer and address
// members is passed. A record with floating-point members in its first 16 bytes is passed in
// SSE registers by the C ABI and so is not described correctly by this type.
// A size of 0 gives a type that ffi_prep_cif refuses.
[[nodiscard]] ffi_type* new_struct_ffi_type(int32_t size);

// Stores the type and the value address of argument i (from 1) at index i − 1 of the two arrays.
inline void put_ffi_argument(ffi_type** types, void** values, int32_t i, ffi_type* type, void* value) {
  types[i - 1] = type;
  values[i - 1] = value;
}

// Calls `function` with the n arguments described by `types` and `values` through a call interface
// prepared for this call alone, with libffi's default calling convention. The result goes to
// `result_address` (room for a full register, sizeof (ffi_arg), for integer results smaller than
// that), which may be null. A call interface that cannot be prepared stops the process with
// "ffi_prep_cif failed!". The arrays stay the caller's.
void ffi_prepare_and_call(int32_t n, ffi_type* result_type, void* result_address, void* function,
                          ffi_type** types, void** values);

}  // namespace memory
