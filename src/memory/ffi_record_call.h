// The native call of a function whose arguments include records passed by value.
#pragma once

#include <ffi.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "memory/ffi_record_type.h"

namespace memory {

// Calls `function` as ffi_prepare_and_call does, with the n arguments of `types` and `values`;
// `records` are the struct types among `types`, in the order of their arguments. The result type
// is no struct that comes back in memory, so no result address takes an integer register.
void ffi_call_with_records(int32_t n, ffi_type* result_type, void* result_address, void* function,
                           ffi_type** types, void** values, const std::vector<std::unique_ptr<FFI_RECORD_TYPE>>& records);

}  // namespace memory
