// KV_ARRAY_POINTER [X]: a pointer to arrays of X, a KV_POINTER [KV_ARRAY [X]]. It knows the arrays
// only by their type: its element size and element access are refused with "Not yet
// implemented.", and so is everything built on them (`count`, `minus_pointer`,
// `make_from_pointer_and_count`, `item`, `set_item`). The other creations, `is_null` and
// `is_equal` work. It has no `plus`.
#pragma once

#include "memory/kv_pointer_pointer.h"

namespace memory {

namespace detail {
[[noreturn]] inline void refuse_array_elements() { runtime::raise("Not yet implemented."); }
}  // namespace detail

template <class X>
class KV_ARRAY_POINTER final : public KV_POINTER<KV_ARRAY<X>> {
 public:
  using ELEMENT = typename KV_POINTER<KV_ARRAY<X>>::ELEMENT;

  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_ARRAY_POINTER>(
        "KV_ARRAY_POINTER", {runtime::type_id_of<KV_POINTER<KV_ARRAY<X>>>()}, {runtime::type_id_of<X>()});
  }
  RUNTIME_TYPE(KV_ARRAY_POINTER)

  // Refused; nothing is read or written.
  [[nodiscard]] int32_t element_size() const override { detail::refuse_array_elements(); }
  [[nodiscard]] ELEMENT i_th(int32_t) const override { detail::refuse_array_elements(); }
  void set_i_th(const ELEMENT&, int32_t) override { detail::refuse_array_elements(); }
};

}  // namespace memory
