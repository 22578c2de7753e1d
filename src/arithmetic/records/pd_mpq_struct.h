// PD_MPQ_STRUCT: GMP's rational record: numerator and denominator integer records.
#pragma once

#include "arithmetic/records/pd_mpz_struct.h"
#include "runtime/once.h"

namespace arithmetic {

class PD_MPQ_STRUCT final : public MIRRORED_RECORD<PD_MPQ_STRUCT> {
 public:
  static constexpr int32_t size = 2 * PD_MPZ_STRUCT::size;
  static constexpr int32_t alignment = 8;

  static memory::TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<PD_MPQ_STRUCT>("PD_MPQ_STRUCT", {runtime::type_id_of<memory::KV_CLASS>()});
  }
  RUNTIME_TYPE(PD_MPQ_STRUCT)

  // Views of the two integer records, made once per object.
  const PD_MPZ_STRUCT& mp_num();
  const PD_MPZ_STRUCT& mp_den();

 private:
  runtime::ONCE<PD_MPZ_STRUCT> mp_num_;
  runtime::ONCE<PD_MPZ_STRUCT> mp_den_;
};

}  // namespace arithmetic
