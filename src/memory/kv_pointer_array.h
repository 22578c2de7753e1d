// KV_POINTER_ARRAY [G]: a one-dimensional array of native addresses of elements of type G (a C
// array of pointers). It owns its block when `make` allocated it; element i is a new pointer object
// on the address stored in element i, as for KV_POINTER_POINTER [G].
#pragma once

#include "memory/kv_pointer_pointer.h"

namespace memory {

template <class G>
class KV_POINTER_ARRAY final : public KV_POINTER_POINTER_ACCESS<KV_ARRAY<KV_POINTER<G>>, G> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_POINTER_ARRAY>(
        "KV_POINTER_ARRAY",
        {runtime::type_id_of<KV_ARRAY<KV_POINTER<G>>>(), runtime::type_id_of<KV_POINTER_POINTER<G>>()},
        {runtime::type_id_of<G>()});
  }
  RUNTIME_TYPE(KV_POINTER_ARRAY)

  // The allocating creation: d[1] null addresses.
  void make(DIMENSIONS d) override {
    this->init_element_type();
    KV_ARRAY<KV_POINTER<G>>::make(d);
  }
  // A view of d[1] addresses at `p`.
  void make_from_pointer_and_dimensions(void* p, DIMENSIONS d) override {
    this->init_element_type();
    KV_ARRAY<KV_POINTER<G>>::make_from_pointer_and_dimensions(p, d);
  }
};

}  // namespace memory
