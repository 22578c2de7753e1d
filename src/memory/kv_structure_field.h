// KV_STRUCTURE_FIELD: one member of a record layout: its kind, its byte offset, the attribute that
// mirrors it and the type of the object that stands for an array, record or pointer member.
#pragma once

#include <string>
#include <vector>

#include "memory/kv_pointer.h"

namespace memory {

// Member kinds: how the mirroring attribute and the native bytes correspond.
enum class MEMBER_KIND : int32_t {
  BOOLEAN = 1,
  INTEGER_8 = 2,
  INTEGER_16 = 3,
  INTEGER_32 = 4,
  INTEGER_64 = 5,
  NATURAL_8 = 6,
  NATURAL_16 = 7,
  NATURAL_32 = 8,
  NATURAL_64 = 9,
  REAL_32 = 10,
  REAL_64 = 11,
  REAL_96 = 12,
  NONE = 13,
  VA_LIST = 14,
  POINTER = 15,
  ARRAY = 16,
  RECORD = 17,
};

class KV_STRUCTURE_FIELD final : public ANY {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_STRUCTURE_FIELD>("KV_STRUCTURE_FIELD", {runtime::type_id_of<ANY>()});
  }
  RUNTIME_TYPE(KV_STRUCTURE_FIELD)

  // The system makes no members of its own; record classes that mirror members make them with this.
  void make(std::string name, int32_t kv_type, int32_t c_offset, int32_t internal_index,
            TYPE_ID object_type_id = runtime::NO_TYPE, std::vector<int32_t> dimensions = {},
            bool is_bitfield = false, int32_t alignment = 0);

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const std::vector<int32_t>& dimensions() const { return dimensions_; }
  [[nodiscard]] bool is_bitfield() const { return is_bitfield_; }
  [[nodiscard]] int32_t kv_type() const { return kv_type_; }
  [[nodiscard]] TYPE_ID object_type_id() const { return object_type_id_; }
  [[nodiscard]] int32_t internal_index() const { return internal_index_; }
  [[nodiscard]] int32_t c_offset() const { return c_offset_; }
  [[nodiscard]] int32_t alignment() const { return alignment_; }

 private:
  std::string name_;
  std::vector<int32_t> dimensions_;
  bool is_bitfield_ = false;
  int32_t kv_type_ = 0;
  TYPE_ID object_type_id_ = runtime::NO_TYPE;
  int32_t internal_index_ = 0;
  int32_t c_offset_ = 0;
  int32_t alignment_ = 0;
};

}  // namespace memory
