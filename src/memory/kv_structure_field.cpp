/*
 * Fills a field description in one step: the name and dimensions are moved in, the other values
 * copied, and a second call replaces all eight attributes.
 */
#include "memory/kv_structure_field.h"

namespace memory {

void KV_STRUCTURE_FIELD::make(std::string name, int32_t kv_type, int32_t c_offset, int32_t internal_index,
                              TYPE_ID object_type_id, std::vector<int32_t> dimensions, bool is_bitfield,
                              int32_t alignment) {
  name_ = std::move(name);
  dimensions_ = std::move(dimensions);
  is_bitfield_ = is_bitfield;
  kv_type_ = kv_type;
  object_type_id_ = object_type_id;
  internal_index_ = internal_index;
  c_offset_ = c_offset;
  alignment_ = alignment;
}

}  // namespace memory
