// RECORD_CLASSIFICATION: how the C calling convention of this build passes a record by value, found
// from the record's members: in memory, or one register per eightbyte (docs/target.md, "Records
// passed by value").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "memory/kv_class.h"

namespace memory {

inline constexpr size_t eightbyte = 8;
// The eightbytes of a record that the convention may pass in registers.
inline constexpr size_t register_eightbytes = 2;
inline constexpr size_t register_bytes = register_eightbytes * eightbyte;

// The class of an eightbyte as the convention merges what lies in it. Members give no SSEUP or
// COMPLEX_X87: no member kind is a vector or a complex long double.
enum class EIGHTBYTE_CLASS : uint8_t { NONE, INTEGER, SSE, X87, X87UP, MEMORY };

class RECORD_CLASSIFICATION {
 public:
  // Classes `record` by its layout `layout`. The record has its block (its array and record
  // members are views of it) and `structure_size` bytes above 0. A layout that no C record of this
  // build has raises the run time's exception, its message `operation`, ": " and why.
  RECORD_CLASSIFICATION(const KV_CLASS& record, const KV_STRUCTURE& layout, const std::string& operation);

  // The classes of the eightbytes that go in registers, INTEGER or SSE each: none for a record
  // that goes in memory.
  [[nodiscard]] std::span<const EIGHTBYTE_CLASS> eightbytes() const { return {classes_.data(), eightbyte_count_}; }
  // The record's alignment: its layout's, else the largest of its members', or 1 when a member
  // lies off its alignment or the size is no multiple of it.
  [[nodiscard]] size_t alignment() const { return alignment_; }

 private:
  std::array<EIGHTBYTE_CLASS, register_eightbytes> classes_{};
  size_t eightbyte_count_ = 0;
  size_t alignment_ = 1;
};

}  // namespace memory
