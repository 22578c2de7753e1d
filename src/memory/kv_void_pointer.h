// KV_VOID_POINTER: the untyped pointer. It counts bytes, moves by bytes and refuses element
// access: cast it to a typed pointer first.
#pragma once

#include "memory/kv_pointer.h"

namespace memory {

template <>
struct ELEMENT_VALUE<ANY> {
  using type = RefPtr<ANY>;
};

class KV_VOID_POINTER final : public KV_POINTER<ANY> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_VOID_POINTER>("KV_VOID_POINTER", {runtime::type_id_of<KV_POINTER<ANY>>()});
  }
  RUNTIME_TYPE(KV_VOID_POINTER)

  [[nodiscard]] int32_t element_size() const override { return 1; }
  // Refused: "Void pointers can't be dereferenced."
  [[nodiscard]] RefPtr<ANY> i_th(int32_t i) const override;
  void set_i_th(const RefPtr<ANY>& v, int32_t i) override;
  [[nodiscard]] KV_VOID_POINTER plus(int32_t n) const;
};

}  // namespace memory
