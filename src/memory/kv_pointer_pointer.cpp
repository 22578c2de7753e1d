#include "memory/kv_pointer_pointer.h"

#include <algorithm>
#include <memory>
#include <new>

#include "memory/kv_utilities.h"
#include "runtime/once.h"

namespace memory::detail {

namespace {

constexpr TYPE_ID table_size = 10000;

// The element-type table of the pointers to pointers and their arrays: entry t is the class of a
// pointer to the type with type id t, -1 until it is known. Made once, shared by all of them.
TYPE_ID* element_type_cache() {
  static runtime::ONCE<std::unique_ptr<TYPE_ID[]>> cache;
  return cache
      .get([] {
        std::unique_ptr<TYPE_ID[]> table(new (std::nothrow) TYPE_ID[table_size]);
        if (!table) runtime::raise_no_more_memory();
        std::fill_n(table.get(), table_size, runtime::NO_TYPE);
        return table;
      })
      .get();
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
