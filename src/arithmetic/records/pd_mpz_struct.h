// PD_MPZ_STRUCT: GMP's integer record: limbs allocated, signed limbs in use, the limb array.
#pragma once

#include "arithmetic/limb.h"
#include "arithmetic/records/mirrored_record.h"
#include "runtime/creation.h"

namespace arithmetic {

class PD_MPZ_STRUCT final : public MIRRORED_RECORD<PD_MPZ_STRUCT> {
 public:
  static constexpr int32_t size = 16;
  static constexpr int32_t alignment = 8;
  static constexpr int32_t alloc_offset = 0;
  static constexpr int32_t size_offset = 4;
  static constexpr int32_t d_offset = 8;

  static memory::TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<PD_MPZ_STRUCT>("PD_MPZ_STRUCT", {runtime::type_id_of<memory::KV_CLASS>()});
  }
  RUNTIME_TYPE(PD_MPZ_STRUCT)

  [[nodiscard]] int32_t mp_alloc() const { return member<int32_t>(alloc_offset); }
  [[nodiscard]] int32_t mp_size() const { return member<int32_t>(size_offset); }
  void set_mp_alloc(int32_t n) { set_member(alloc_offset, n); }
  void set_mp_size(int32_t n) { set_member(size_offset, n); }
  // A new limb pointer on the limb array, its extent not given.
  [[nodiscard]] LIMB_POINTER mp_d() const {
    return runtime::created<LIMB_POINTER>(&LIMB_POINTER::make_from_pointer, member<void*>(d_offset));
  }
  void set_mp_d(const memory::KV_POINTER_ANY& p) { set_member(d_offset, p.c_pointer()); }
};

}  // namespace arithmetic
