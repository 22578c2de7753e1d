/*
 * Builds a call interface on the stack from the caller's types, stops if libffi rejects it, and
 * otherwise calls through it with the value addresses.
 */
#include "memory/ffi_glue.h"

#include "runtime/exceptions.h"

namespace memory {

void ffi_prepare_and_call(int32_t n, ffi_type* result_type, void* result_address, void* function,
                          ffi_type** types, void** values) {
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(n), result_type, types) != FFI_OK)
    runtime::fatal("ffi_prep_cif failed!");
  ffi_call(&cif, reinterpret_cast<void (*)()>(function), result_address, values);
}

}  // namespace memory
