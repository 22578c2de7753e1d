#include "memory/kv_pointer_pointer.h"

#include "memory/kv_utilities.h"
#include "memory/type_table.h"

namespace memory::detail {

namespace {

constexpr TYPE_ID table_size = TYPE_TABLE::size;

// The element-type table of the pointers to pointers and their arrays: entry t is the class of a
// pointer to the type with type id t, -1 until it is known. Made once, shared by all of them.
TYPE_ID* element_type_cache() {
  static TYPE_TABLE table;
  return table.entries();
}

}  // namespace

TYPE_ID pointer_element_type_id(TYPE_ID pointee_type) {
  TYPE_ID* cache = element_type_cache();
  // Type ids beyond the table are not cached.
  if (pointee_type >= table_size) return KV_UTILITIES::effective_type_id(true, pointee_type);
  TYPE_ID& entry = cache[pointee_type];
  // A lookup that found no class leaves the entry -1, so the next creation asks again.
  if (entry == runtime::NO_TYPE) entry = KV_UTILITIES::effective_type_id(true, pointee_type);
  return entry;
}

}  // namespace memory::detail
