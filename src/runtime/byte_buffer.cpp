/*
 * Pairs a zeroed C heap block with a counted object that frees it on destruction.
 */
#include "runtime/byte_buffer.h"

#include <cstdlib>
#include <new>

namespace runtime {

Ref<BYTE_BUFFER> BYTE_BUFFER::make(int32_t count) {
  const size_t reserved = count > 0 ? static_cast<size_t>(count) : 1;
  auto* data = static_cast<std::byte*>(std::calloc(reserved, 1));
  if (!data) raise_no_more_memory();
  auto* buffer = new (std::nothrow) BYTE_BUFFER(data, count);
  if (!buffer) {
    // No buffer object owns the block yet, so it must be freed here before raising.
    std::free(data);
    raise_no_more_memory();
  }
  return adopt_ref(buffer);
}

BYTE_BUFFER::~BYTE_BUFFER() { std::free(data_); }

}  // namespace runtime
