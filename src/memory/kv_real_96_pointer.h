// KV_REAL_96_POINTER and KV_REAL_96_ARRAY: a pointer to, and an array of, 12-byte long doubles.
// Element i is the 12 bytes at `c_pointer` + 12 × i; a read gives a new REAL_96 value holding a
// copy of them, a write copies the 12 bytes of a value in. The bytes are moved as they are.
#pragma once

#include "memory/kv_object_element_access.h"
#include "memory/real_96.h"

namespace memory {

class KV_REAL_96_POINTER;

template <>
struct OBJECT_ELEMENT<REAL_96> {
  using POINTER = KV_REAL_96_POINTER;
  static constexpr int32_t size = REAL_96::byte_size;
  // A new value whose bytes are a copy of the element's: later writes to either side are not
  // seen by the other.
  static REAL_96 load(const void* address);
  static void store(void* address, const REAL_96& v);
};

class KV_REAL_96_POINTER final : public KV_OBJECT_ACCESS<KV_POINTER<REAL_96>, REAL_96> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_REAL_96_POINTER>("KV_REAL_96_POINTER",
                                                       {runtime::type_id_of<KV_POINTER<REAL_96>>()});
  }
  RUNTIME_TYPE(KV_REAL_96_POINTER)
};

class KV_REAL_96_ARRAY final : public KV_OBJECT_ACCESS<KV_ARRAY<REAL_96>, REAL_96> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_REAL_96_ARRAY>(
        "KV_REAL_96_ARRAY", {runtime::type_id_of<KV_ARRAY<REAL_96>>(), runtime::type_id_of<KV_REAL_96_POINTER>()});
  }
  RUNTIME_TYPE(KV_REAL_96_ARRAY)
};

}  // namespace memory
