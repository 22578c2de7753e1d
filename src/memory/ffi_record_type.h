// FFI_RECORD_TYPE: the libffi struct type of a record passed by value, made for one call.
//
// The C calling convention of this build chooses the registers of a record of up to 16 bytes by
// the classes of its members (an eightbyte of floating-point members goes in an SSE register), so
// the struct type's elements follow the record's member layout: each member as its libffi type,
// an array member as its elements, a record member as its own struct type. Bytes that no member
// describes that way (bit fields, REAL_96 members, gaps that the members' alignment does not
// explain) are uint8 elements, which the convention takes as integer data, as it takes bit fields.
// A record without members (the integer layer's records), a union, and a layout that the elements
// cannot reproduce at its offsets and size are passed as `structure_size` bytes.
#pragma once

#include <ffi.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "memory/kv_class.h"

namespace memory {

class FFI_RECORD_TYPE {
 public:
  // The type of `record`, which has its block: its array and record members are views of it.
  // A record of no size gives a struct type without elements, which ffi_prep_cif refuses.
  explicit FFI_RECORD_TYPE(const KV_CLASS& record);
  FFI_RECORD_TYPE(const FFI_RECORD_TYPE&) = delete;
  FFI_RECORD_TYPE& operator=(const FFI_RECORD_TYPE&) = delete;

  [[nodiscard]] ffi_type* type() const { return type_; }

 private:
  // Elements of one member: `count` times `type` at byte `offset`.
  struct PART {
    int32_t offset;
    ffi_type* type;
    int32_t count;
  };

  [[nodiscard]] ffi_type* struct_of(const KV_CLASS& record);
  // `size` bytes, aligned as a 32-bit integer.
  [[nodiscard]] ffi_type* bytes(int32_t size);
  [[nodiscard]] ffi_type* new_struct(size_t size, unsigned short alignment, std::vector<ffi_type*> elements);
  // The parts of the members that have a libffi type, in offset order.
  [[nodiscard]] std::vector<PART> parts_of(const KV_CLASS& record);
  // The libffi type of elements of type `element_type`, or null.
  [[nodiscard]] ffi_type* element_type(runtime::TYPE_ID element_type);

  // Stable addresses: the types refer to each other and to their element lists.
  std::deque<ffi_type> types_;
  std::deque<std::vector<ffi_type*>> element_lists_;
  ffi_type* type_ = nullptr;
};

}  // namespace memory
