#include "memory/kv_alloca_factory.h"

#include <new>
#include <string>

namespace memory {

Ref<KV_ALLOCA_FACTORY::BLOCK_LIST> KV_ALLOCA_FACTORY::new_list() {
  auto* list = new (std::nothrow) BLOCK_LIST;
  if (!list) runtime::raise_no_more_memory();
  return runtime::adopt_ref(list);
}

KV_VOID_POINTER KV_ALLOCA_FACTORY::alloca(int32_t n) {
  if (n < 0) runtime::raise("KV_ALLOCA_FACTORY.alloca: negative byte count " + std::to_string(n));
  if (n == EXTENT_MARKER)
    runtime::raise("KV_ALLOCA_FACTORY.alloca: byte count " + std::to_string(n) + " exceeds the largest byte count, " +
                   std::to_string(EXTENT_MARKER - 1));
  Ref<runtime::BYTE_BUFFER> block = runtime::BYTE_BUFFER::make(n);
  try {
    list_->blocks.push_back(block);
  } catch (const std::bad_alloc&) {
    runtime::raise_no_more_memory();
  }
  KV_VOID_POINTER result;
  result.make_from_pointer_and_count(block->item(), n);
  return result;
}

}  // namespace memory
