// The bytes that the heap has handed out and not taken back, for tests that check that an
// operation gives back all it took (or takes nothing). The sanitizer build counts in the
// sanitizer's allocator, which serves every request there.
#pragma once

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// Of the sanitizer's allocator interface, which GCC installs no header for.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

inline std::size_t heap_bytes_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;  // blocks in the arenas and blocks mapped on their own
#endif
}
