// FFI_RECORD_TYPE: the libffi struct type of a record passed by value, made for one call, as
// docs/target.md ("Records passed by value") describes it.
#pragma once

#include <ffi.h>

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "memory/kv_class.h"
#include "memory/record_classification.h"

namespace memory {

class FFI_RECORD_TYPE {
 public:
  // The type of `record`, which has its block: its array and record members are views of it.
  // A record of no size gives a struct type without elements, which ffi_prep_cif refuses.
  // A refused record raises the run time's exception, its message `operation`, ": " and why.
  FFI_RECORD_TYPE(const KV_CLASS& record, const std::string& operation);
  FFI_RECORD_TYPE(const FFI_RECORD_TYPE&) = delete;
  FFI_RECORD_TYPE& operator=(const FFI_RECORD_TYPE&) = delete;

  [[nodiscard]] ffi_type* type() { return &type_; }
  // The classes of the eightbytes, INTEGER or SSE, that go in registers when enough are free; none
  // for a record that goes in memory.
  [[nodiscard]] std::span<const EIGHTBYTE_CLASS> eightbytes() const { return {classes_.data(), eightbyte_count_}; }
  // The type of a scalar passed in the register of eightbyte i: a 64-bit integer for integer data
  // of 8 bytes, the element of an SSE eightbyte.
  [[nodiscard]] ffi_type* eightbyte_type(size_t i) const;

 private:
  void describe_elements(size_t size);

  std::array<EIGHTBYTE_CLASS, register_eightbytes> classes_{};
  size_t eightbyte_count_ = 0;
  // Stable: libffi reads the list through `type_`.
  std::vector<ffi_type*> elements_;
  ffi_type type_{};
};

}  // namespace memory
