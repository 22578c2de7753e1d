// KV_SETTLED_CREATIONS: the creation operations of a pointer whose element class and size are
// settled by `init_element_type`, given to ACCESS (its element-access mixin): each settles the
// element first, then runs the creation of KV_POINTER.
#pragma once

#include "memory/kv_pointer.h"

namespace memory {

template <class ACCESS>
class KV_SETTLED_CREATIONS : public ACCESS {
 public:
  void make_from_pointer_and_count(void* p, int32_t n) override {
    this->init_element_type();
    KV_POINTER_ANY::make_from_pointer_and_count(p, n);
  }
  void make_from_other(const KV_POINTER_ANY& other) override {
    this->init_element_type();
    KV_POINTER_ANY::make_from_other(other);
  }
  void make_null() {
    this->init_element_type();
    KV_POINTER_ANY::make_null();
  }
  // A duplicate is one more view on the same memory.
  void copy(const ANY& other) override {
    this->init_element_type();
    KV_POINTER_ANY::copy(other);
  }
};

}  // namespace memory
