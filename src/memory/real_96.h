// REAL_96: the 12-byte long double value. The bytes are the x87 80-bit value (significand in
// bytes 0 to 7, sign and exponent in bytes 8 and 9) and two bytes that are carried along.
// A copy shares the 12-byte buffer with the value it was copied from.
#pragma once

#include <string>

#include "runtime/any.h"
#include "runtime/byte_buffer.h"
#include "runtime/comparable.h"
#include "runtime/kind_bits.h"

namespace memory {

class REAL_96 : public runtime::COMPARABLE<REAL_96> {
 public:
  static constexpr int32_t byte_size = 12;
  // The kind bit of a boxed REAL_96.
  static constexpr uint32_t box_kind_bit = runtime::BOXED_REAL_96_KIND;

  // `make`: twelve zero bytes, the value +0.0.
  REAL_96();

  static runtime::TYPE_DESCRIPTION describe_type() {
    return {"REAL_96", {}, {runtime::type_id_of<runtime::ANY>()}, nullptr, runtime::ITEM_CODE::REFERENCE};
  }

  // The native address of the 12 bytes.
  [[nodiscard]] void* item_address() const { return data_->item(); }
  [[nodiscard]] const runtime::Ref<runtime::BYTE_BUFFER>& data() const { return data_; }

  // IEEE comparison of the two extended values: +0.0 equals −0.0, a NaN equals nothing.
  [[nodiscard]] bool is_equal(const REAL_96& other) const;
  [[nodiscard]] bool is_less(const REAL_96& other) const;
  // The "%Lf" text of the value.
  [[nodiscard]] std::string out() const;

  // The value at a native boundary: the 10 value bytes in a zeroed native long double, and back.
  [[nodiscard]] long double to_native() const;
  void set_from_native(long double value);

 private:
  runtime::Ref<runtime::BYTE_BUFFER> data_;
};

// The value that `object` holds when it is a boxed REAL_96; null otherwise, also for null.
[[nodiscard]] const REAL_96* boxed_real_96(const runtime::ANY* object);

}  // namespace memory
