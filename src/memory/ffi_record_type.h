// FFI_RECORD_TYPE: the libffi struct type of a record passed by value, made for one call.
//
// The C calling convention of this build passes a record of up to 16 bytes in registers, one per
// eightbyte: an SSE register when every member that overlaps the eightbyte is floating-point, an
// integer register otherwise. A union's eightbyte is classed by all its members, so a union of
// floats and doubles goes in SSE registers and a mixed one in integer registers. A record that is
// larger, holds a long double or has a member off its alignment (a packed record) goes in memory.
//
// The type classes the record's members so: plain members by their kind, addresses and bit fields
// as integer data, array members by their elements, record members (structs and unions) by their
// own members, and a REAL_96 member as the 16-byte long double of this build at the member's
// offset. Bytes that no member describes and alignment does not explain count as integer data.
// libffi, which classes a struct type by its elements and takes its size and alignment as given,
// gets one element per eightbyte: a double for SSE (a float for a last eightbyte of 4 bytes) and
// bytes for integer data; a record in memory gets a single long double element, which libffi
// passes in memory. The size is the record's; the alignment the largest of its members', or 1 when
// a member is off its alignment or the size is no multiple of it.
//
// A record without members (the integer layer's records) goes as `structure_size` bytes, which
// the convention takes as integer data. Refused, since no C record of this build is laid out so: a
// REAL_96 member with fewer than 16 bytes up to the end of its record, and an array of REAL_96
// (12-byte elements, where a long double takes 16).
#pragma once

#include <ffi.h>

#include <string>
#include <vector>

#include "memory/kv_class.h"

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

 private:
  // Stable: libffi reads the list through `type_`.
  std::vector<ffi_type*> elements_;
  ffi_type type_{};
};

}  // namespace memory
