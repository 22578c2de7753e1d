#include "memory/kv_pointer.h"

#include <climits>
#include <cstdint>
#include <string>

#include "memory/kv_array.h"
#include "runtime/casting.h"

namespace memory {

void KV_POINTER_ANY::make_from_pointer_and_count(void* p, int32_t n) {
  byte_count_ = byte_count_of("make_from_pointer_and_count", n, element_size());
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
  const int32_t size = element_size_for("minus_pointer", element_size());
  const int64_t bytes = reinterpret_cast<intptr_t>(c_pointer_) - reinterpret_cast<intptr_t>(other.c_pointer_);
  if (bytes < INT32_MIN || bytes > INT32_MAX)
    runtime::raise(type_name() + ".minus_pointer: " + std::to_string(bytes) + " bytes apart do not fit in 32 bits");
  return static_cast<int32_t>(bytes) / size;
}

void KV_POINTER_ANY::refuse_byte_count(const char* operation, int64_t count, int32_t size) const {
  const std::string elements = std::to_string(count) + " elements of " + std::to_string(size) + " bytes";
  runtime::raise(type_name() + "." + operation + ": " + elements +
                 (count < 0 ? " are below the smallest byte count, -2147483648"
                            : " exceed the largest byte count, 2147483646"));
}

void KV_POINTER_ANY::refuse_element_size(const char* operation, int32_t size) const {
  runtime::raise(type_name() + "." + operation + ": elements of size " + std::to_string(size));
}

void KV_POINTER_ANY::copy(const ANY& other) {
  const auto& pointer = runtime::copy_source<KV_POINTER_ANY>(*this, other);
  byte_count_ = pointer.byte_count_;
  c_pointer_ = pointer.c_pointer_;
}

}  // namespace memory
