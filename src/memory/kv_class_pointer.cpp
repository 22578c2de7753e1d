#include "memory/kv_class_pointer.h"

#include "memory/type_table.h"

namespace memory::detail {

namespace {

constexpr TYPE_ID table_size = TYPE_TABLE::size;

// The size table of the record containers: entry t is the structure size of the record class with
// type id t, -1 until it is known. Made once, shared by every record container.
int32_t* element_size_cache() {
  static TYPE_TABLE table;
  return table.entries();
}

int32_t structure_size_of(TYPE_ID record_type) {
  Ref<KV_CLASS> raw = runtime::new_raw_object<KV_CLASS>(record_type);
  return raw->structure_size();
}

}  // namespace

int32_t record_element_size(TYPE_ID record_type) {
  int32_t* cache = element_size_cache();
  // Type ids beyond the table are not cached.
  if (record_type >= table_size) return structure_size_of(record_type);
  int32_t& entry = cache[record_type];
  if (entry == -1) entry = structure_size_of(record_type);
  return entry;
}

}  // namespace memory::detail
