/*
 * Builds the table once through the ONCE holder, with -1 in each entry, and hands out a pointer
 * that the holder still owns.
 */
#include "memory/type_table.h"

#include <algorithm>
#include <new>

#include "runtime/exceptions.h"

namespace memory {

int32_t* TYPE_TABLE::entries() {
  return entries_
      .get([] {
        std::unique_ptr<int32_t[]> table(new (std::nothrow) int32_t[size]);
        if (!table) runtime::raise_no_more_memory();
        std::fill_n(table.get(), size, -1);
        return table;
      })
      .get();
}

}  // namespace memory
