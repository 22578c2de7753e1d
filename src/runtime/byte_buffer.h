// BYTE_BUFFER: an owned, zero-filled block of bytes, shared by reference.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/any.h"

namespace runtime {

class BYTE_BUFFER final : public ANY {
 public:
  // A buffer of `count` zero bytes; at least one byte is reserved, so every buffer has an address
  // of its own. Raises "No more memory" when none is left.
  static Ref<BYTE_BUFFER> make(int32_t count);
  ~BYTE_BUFFER() override;

  static TYPE_DESCRIPTION describe_type() { return describe_class<BYTE_BUFFER>("MANAGED_POINTER", {type_id_of<ANY>()}); }
  RUNTIME_TYPE(BYTE_BUFFER)

  [[nodiscard]] std::byte* item() const { return data_; }
  [[nodiscard]] int32_t count() const { return count_; }

  BYTE_BUFFER(const BYTE_BUFFER&) = delete;
  BYTE_BUFFER& operator=(const BYTE_BUFFER&) = delete;

 private:
  BYTE_BUFFER(std::byte* data, int32_t count) : data_(data), count_(count) {}
  std::byte* data_;
  int32_t count_;
};

}  // namespace runtime
