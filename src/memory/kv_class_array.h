// KV_CLASS_ARRAY [G]: a one-dimensional array of native records of the record class G. It owns its
// block when `make` allocated it; element i is a new G object that views record i in place.
// Descendants (the integer variable) add their own release step before this one.
#pragma once

#include "memory/kv_class_pointer.h"

namespace memory {

template <class G>
class KV_CLASS_ARRAY : public KV_CLASS_POINTER_ACCESS<KV_ARRAY<G>, G> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_CLASS_ARRAY>(
        "KV_CLASS_ARRAY", {runtime::type_id_of<KV_ARRAY<G>>(), runtime::type_id_of<KV_CLASS_POINTER<G>>()},
        {runtime::type_id_of<G>()});
  }
  RUNTIME_TYPE(KV_CLASS_ARRAY)

  // The allocating creation: d[1] zero-filled records.
  void make(DIMENSIONS d) override {
    this->init_element_type();
    KV_ARRAY<G>::make(d);
  }
  // A view of d[1] records at `p`.
  void make_from_pointer_and_dimensions(void* p, DIMENSIONS d) override {
    this->init_element_type();
    KV_ARRAY<G>::make_from_pointer_and_dimensions(p, d);
  }
};

}  // namespace memory
