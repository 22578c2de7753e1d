// KV_STRUCTURE: the layout of a record: struct or union, its members in declaration order and by
// name, its alignment and size.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "memory/kv_structure_field.h"

namespace memory {

// Both creations go through `make`, which fills the member list and the name table from the same
// references, so a field object reached through either is the same one.
class KV_STRUCTURE final : public ANY {
 public:
  using FIELDS = std::vector<Ref<KV_STRUCTURE_FIELD>>;

  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_STRUCTURE>("KV_STRUCTURE", {runtime::type_id_of<ANY>()});
  }
  RUNTIME_TYPE(KV_STRUCTURE)

  void make(bool struct_flag, FIELDS members);
  void make_struct(FIELDS members) { make(true, std::move(members)); }
  void make_union(FIELDS members) { make(false, std::move(members)); }
  // Independent of `make`, which leaves the alignment alone, so the two may be called in either
  // order.
  void set_alignment(int32_t n) { alignment_ = n; }

  [[nodiscard]] const FIELDS& fields() const { return fields_; }
  // Can hold fewer entries than `fields`: members a, b, a give three fields but two entries, with
  // a naming the third member.
  [[nodiscard]] const std::unordered_map<std::string, Ref<KV_STRUCTURE_FIELD>>& field_table() const { return field_table_; }
  [[nodiscard]] bool is_union() const { return is_union_; }
  [[nodiscard]] bool is_struct() const { return is_struct_; }
  [[nodiscard]] bool has_bitfields() const { return has_bitfields_; }
  [[nodiscard]] int32_t size() const { return size_; }
  [[nodiscard]] int32_t alignment() const { return alignment_; }

 private:
  FIELDS fields_;
  std::unordered_map<std::string, Ref<KV_STRUCTURE_FIELD>> field_table_;
  // This flag and `is_struct_` are both false until `make` has run; from then on exactly one is
  // true.
  bool is_union_ = false;
  bool is_struct_ = false;
  bool has_bitfields_ = false;
  int32_t size_ = 0;
  int32_t alignment_ = 0;
};

}  // namespace memory
