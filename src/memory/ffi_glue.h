// The native glue of KV_ROUTINE's calls through libffi: the argument arrays and the prepared call
// itself. The struct types of records passed by value are FFI_RECORD_TYPE's.
#pragma once

#include <ffi.h>

#include <cstdint>

namespace memory {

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
