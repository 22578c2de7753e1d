/*
 * Sets address and byte extent together in every creation, taking element sizes from the virtual
 * `element_size`, so a descendant that settles its size at creation must do so first.
 */
#include "memory/kv_pointer.h"

#include <string>

#include "memory/kv_array.h"
#include "runtime/casting.h"

namespace memory {

void KV_POINTER_ANY::make_from_pointer(void* p) {
  byte_count_ = EXTENT_MARKER;
  c_pointer_ = p;
}

void KV_POINTER_ANY::make_from_pointer_and_count(void* p, int32_t n) {
  // Unsigned arithmetic makes an overflowing product wrap instead of being undefined; 3 elements
  // of 12 bytes give 36.
  byte_count_ = static_cast<int32_t>(static_cast<uint32_t>(n) * static_cast<uint32_t>(element_size()));
  c_pointer_ = p;
}

void KV_POINTER_ANY::make_from_other(const KV_POINTER_ANY& other) {
  const KV_ARRAY_ANY* array = other.as_array();
  // An array with a given extent is measured afresh from its total count: 10 elements of 4 bytes
  // give 40.
  if (other.byte_count_ != EXTENT_MARKER && array) {
    byte_count_ = static_cast<int32_t>(static_cast<uint32_t>(array->total_count()) *
                                       static_cast<uint32_t>(other.element_size()));
  } else {
    byte_count_ = other.byte_count_;
  }
  c_pointer_ = other.c_pointer_;
}

void KV_POINTER_ANY::make_null() {
  byte_count_ = EXTENT_MARKER;
  c_pointer_ = nullptr;
}

bool KV_POINTER_ANY::is_equal(const ANY& other) const {
  // An object that is no pointer gives null here and so compares unequal.
  const auto* pointer = runtime::dyn_cast<KV_POINTER_ANY>(&other);
  return pointer && pointer->c_pointer_ == c_pointer_;
}

int32_t KV_POINTER_ANY::minus_pointer(const KV_POINTER_ANY& other) const {
  const auto bytes = static_cast<int32_t>(static_cast<char*>(c_pointer_) - static_cast<char*>(other.c_pointer_));
  // The quotient truncates toward zero: -20 bytes with 8-byte elements gives -2.
  return bytes / element_size_for("minus_pointer", element_size());
}

void KV_POINTER_ANY::refuse_element_size(const char* operation, int32_t size) const {
  runtime::raise(type_name() + "." + operation + ": elements of size " + std::to_string(size));
}

void KV_POINTER_ANY::copy(const ANY& other) {
  const auto& pointer = runtime::cast<KV_POINTER_ANY>(other);
  byte_count_ = pointer.byte_count_;
  c_pointer_ = pointer.c_pointer_;
}

}  // namespace memory
