#include "memory/ffi_record_type.h"

#include <algorithm>

#include "memory/kv_structure.h"

namespace memory {

namespace {

// An SSE eightbyte shorter than 8 bytes holds one float.
ffi_type* sse_type(size_t bytes) { return bytes == eightbyte ? &ffi_type_double : &ffi_type_float; }

}  // namespace

FFI_RECORD_TYPE::FFI_RECORD_TYPE(const KV_CLASS& record, const std::string& operation) {
  const auto size = static_cast<size_t>(std::max(record.structure_size(), 0));
  const Ref<KV_STRUCTURE> layout = record.structure();
  size_t alignment = layout->alignment() > 0 ? static_cast<size_t>(layout->alignment()) : ffi_type_sint32.alignment;
  if (size > 0 && layout->fields().empty()) {
    // Integer data: in registers up to 16 bytes.
    if (size <= register_bytes) eightbyte_count_ = (size + eightbyte - 1) / eightbyte;
    std::fill_n(classes_.begin(), eightbyte_count_, EIGHTBYTE_CLASS::INTEGER);
    elements_.assign(size, &ffi_type_uint8);
  } else if (size > 0) {
    const RECORD_CLASSIFICATION classification(record, *layout, operation);
    alignment = classification.alignment();
    const std::span<const EIGHTBYTE_CLASS> classes = classification.eightbytes();
    std::copy(classes.begin(), classes.end(), classes_.begin());
    eightbyte_count_ = classes.size();
    describe_elements(size);
  }
  elements_.push_back(nullptr);
  type_ = ffi_type{size, static_cast<unsigned short>(alignment), FFI_TYPE_STRUCT, elements_.data()};
}

ffi_type* FFI_RECORD_TYPE::eightbyte_type(size_t i) const {
  const size_t bytes = std::min(eightbyte, type_.size - i * eightbyte);
  return classes_[i] == EIGHTBYTE_CLASS::SSE ? sse_type(bytes) : &ffi_type_uint64;
}

// One element per eightbyte: the SSE eightbyte's double or float, bytes for integer data. A record
// in memory has one long double element, which makes libffi pass it in memory.
void FFI_RECORD_TYPE::describe_elements(size_t size) {
  if (eightbyte_count_ == 0) {
    elements_.push_back(&ffi_type_longdouble);
    return;
  }
  for (size_t i = 0; i < eightbyte_count_; ++i) {
    const size_t bytes = std::min(eightbyte, size - i * eightbyte);
    if (classes_[i] == EIGHTBYTE_CLASS::SSE) {
      elements_.push_back(sse_type(bytes));
    } else {
      elements_.insert(elements_.end(), bytes, &ffi_type_uint8);
    }
  }
}

}  // namespace memory
