#include "memory/kv_array_array.h"

#include <array>

#include "memory/kv_utilities.h"
#include "memory/type_table.h"

namespace memory::detail {

namespace {

constexpr TYPE_ID table_size = TYPE_TABLE::size;
// Two entries per element type: the row class, then the innermost element size.
constexpr TYPE_ID cached_types = table_size / 2;

// The element-type table of the multi-dimensional arrays, shared by all of them whatever their
// element type: entry 2t is the row class for the element type with type id t, entry 2t + 1 the
// innermost element size, both -1 until known.
int32_t* element_type_cache() {
  static TYPE_TABLE table;
  return table.entries();
}

ARRAY_ROW_CLASS look_up_row_class(TYPE_ID element_type) {
  const TYPE_ID row_class = KV_UTILITIES::effective_type_id(false, element_type);
  Ref<KV_POINTER_ANY> raw = runtime::new_raw_object<KV_POINTER_ANY>(row_class);
  KV_ARRAY_ANY* row = raw->as_array();
  if (!row) runtime::raise_void_target();
  int32_t size = raw->element_size();
  if (size == 0) {
    // A row class that settles its element size in its creation (records, further dimensions):
    // create an empty row, whose address is never read. Two dimensions, so that a row of further
    // dimensions takes them too.
    row->make_from_pointer_and_dimensions(reinterpret_cast<void*>(uintptr_t{1}), std::array{0, 0});
    size = raw->element_size();
  }
  return {row_class, size};
}

}  // namespace

ARRAY_ROW_CLASS array_row_class(TYPE_ID element_type) {
  int32_t* cache = element_type_cache();
  // Type ids beyond the table are not cached.
  if (element_type >= cached_types) return look_up_row_class(element_type);
  int32_t* entry = cache + 2 * element_type;
  if (entry[0] == -1) {
    // The entries are written only once the lookup has succeeded.
    const ARRAY_ROW_CLASS row = look_up_row_class(element_type);
    entry[0] = row.row_class;
    entry[1] = row.element_size;
  }
  return {entry[0], entry[1]};
}

}  // namespace memory::detail
