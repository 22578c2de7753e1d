#include "memory/ffi_glue.h"

#include <cstdlib>

#include "runtime/exceptions.h"

namespace memory {

ffi_type* new_struct_ffi_type(int32_t size) {
  const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
  // The type record, then its null-terminated element list.
  void* block = std::malloc(sizeof(ffi_type) + (n + 1) * sizeof(ffi_type*));
  auto* type = static_cast<ffi_type*>(block);
  auto** elements = reinterpret_cast<ffi_type**>(type + 1);
  for (size_t k = 0; k < n; ++k) elements[k] = &ffi_type_uint8;
  elements[n] = nullptr;
  type->size = n;
  type->alignment = ffi_type_sint32.alignment;
  type->type = FFI_TYPE_STRUCT;
  type->elements = elements;
  return type;
}

void ffi_prepare_and_call(int32_t n, ffi_type* result_type, void* result_address, void* function,
                          ffi_type** types, void** values) {
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(n), result_type, types) != FFI_OK)
    runtime::fatal("ffi_prep_cif failed!");
  ffi_call(&cif, reinterpret_cast<void (*)()>(function), result_address, values);
}

}  // namespace memory
