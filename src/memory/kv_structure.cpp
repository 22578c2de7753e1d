#include "memory/kv_structure.h"

namespace memory {

// `size` and `alignment` are left as they are: the size stays 0, the alignment comes from
// `set_alignment`.
void KV_STRUCTURE::make(bool struct_flag, FIELDS members) {
  is_union_ = !struct_flag;
  is_struct_ = struct_flag;
  fields_ = std::move(members);
  field_table_ = {};
  field_table_.reserve(fields_.size());
  for (const Ref<KV_STRUCTURE_FIELD>& member : fields_) {
    // A later member of the same name replaces the earlier one in the table; `fields` keeps both.
    field_table_.insert_or_assign(member->name(), member);
    has_bitfields_ = has_bitfields_ || member->is_bitfield();
  }
}

}  // namespace memory
