// KV_VA_LIST_POINTER and KV_VA_LIST_ARRAY: a pointer to, and an array of, native variable argument
// list values (one address each on this build). A read gives a new KV_VA_LIST made from the
// element's address, which reads the list value stored there; a write stores a list's value.
#pragma once

#include "memory/kv_object_element_access.h"
#include "memory/kv_va_list.h"

namespace memory {

class KV_VA_LIST_POINTER;

// List elements are handed out as new objects.
template <>
struct ELEMENT_VALUE<KV_VA_LIST> {
  using type = Ref<KV_VA_LIST>;
};

template <>
struct OBJECT_ELEMENT<KV_VA_LIST> {
  using POINTER = KV_VA_LIST_POINTER;
  static constexpr int32_t size = sizeof(void*);
  // A new list made from `address`, the element's own address (not the value stored there).
  static Ref<KV_VA_LIST> load(const void* address);
  // Stores v's list value (its `c_pointer`); a missing v (a moved-from reference) raises void
  // target and writes nothing.
  static void store(void* address, const Ref<KV_VA_LIST>& v);
};

class KV_VA_LIST_POINTER final : public KV_OBJECT_ACCESS<KV_POINTER<KV_VA_LIST>, KV_VA_LIST> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_VA_LIST_POINTER>("KV_VA_LIST_POINTER",
                                                       {runtime::type_id_of<KV_POINTER<KV_VA_LIST>>()});
  }
  RUNTIME_TYPE(KV_VA_LIST_POINTER)
};

class KV_VA_LIST_ARRAY final : public KV_OBJECT_ACCESS<KV_ARRAY<KV_VA_LIST>, KV_VA_LIST> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_VA_LIST_ARRAY>(
        "KV_VA_LIST_ARRAY",
        {runtime::type_id_of<KV_ARRAY<KV_VA_LIST>>(), runtime::type_id_of<KV_VA_LIST_POINTER>()});
  }
  RUNTIME_TYPE(KV_VA_LIST_ARRAY)
};

}  // namespace memory
