// KV_ROUTINE_POINTER and KV_ROUTINE_ARRAY: a pointer to, and an array of, native function
// addresses. Element i is the address at `c_pointer` + i × (address size); a read gives a new
// KV_ROUTINE on the stored address, a write stores a routine's address.
#pragma once

#include "memory/kv_object_element_access.h"
#include "memory/kv_routine.h"

namespace memory {

class KV_ROUTINE_POINTER;

// Routine elements are handed out as new objects.
template <>
struct ELEMENT_VALUE<KV_ROUTINE> {
  using type = Ref<KV_ROUTINE>;
};

template <>
struct OBJECT_ELEMENT<KV_ROUTINE> {
  using POINTER = KV_ROUTINE_POINTER;
  static constexpr int32_t size = sizeof(void*);
  // A new routine object on the stored address: two reads give two objects that are equal.
  static Ref<KV_ROUTINE> load(const void* address);
  // Stores v's address; a missing v (a moved-from reference) raises void target and writes nothing.
  static void store(void* address, const Ref<KV_ROUTINE>& v);
};

class KV_ROUTINE_POINTER final : public KV_OBJECT_ACCESS<KV_POINTER<KV_ROUTINE>, KV_ROUTINE> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_ROUTINE_POINTER>("KV_ROUTINE_POINTER",
                                                       {runtime::type_id_of<KV_POINTER<KV_ROUTINE>>()});
  }
  RUNTIME_TYPE(KV_ROUTINE_POINTER)
};

class KV_ROUTINE_ARRAY final : public KV_OBJECT_ACCESS<KV_ARRAY<KV_ROUTINE>, KV_ROUTINE> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_ROUTINE_ARRAY>(
        "KV_ROUTINE_ARRAY",
        {runtime::type_id_of<KV_ARRAY<KV_ROUTINE>>(), runtime::type_id_of<KV_ROUTINE_POINTER>()});
  }
  RUNTIME_TYPE(KV_ROUTINE_ARRAY)
};

}  // namespace memory
