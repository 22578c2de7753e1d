// PD_GMP_RANDSTATE_STRUCT: GMP's random-state record: the seed (a one-element array of integer
// records), the algorithm code and the algorithm data.
#pragma once

#include "arithmetic/records/pd_mp_algdata.h"
#include "arithmetic/records/pd_mpz_struct.h"
#include "memory/kv_class_array.h"
#include "runtime/once.h"

namespace arithmetic {

class PD_GMP_RANDSTATE_STRUCT final : public MIRRORED_RECORD<PD_GMP_RANDSTATE_STRUCT> {
 public:
  static constexpr int32_t seed_offset = 0;
  static constexpr int32_t alg_offset = PD_MPZ_STRUCT::size;
  static constexpr int32_t algdata_offset = alg_offset + 8;
  static constexpr int32_t size = algdata_offset + PD_MP_ALGDATA::size;
  static constexpr int32_t alignment = 8;

  static memory::TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<PD_GMP_RANDSTATE_STRUCT>("PD_GMP_RANDSTATE_STRUCT",
                                                            {runtime::type_id_of<memory::KV_CLASS>()});
  }
  RUNTIME_TYPE(PD_GMP_RANDSTATE_STRUCT)

  // Views of the seed and of the algorithm data, made once per object.
  const memory::Ref<memory::KV_CLASS_ARRAY<PD_MPZ_STRUCT>>& mp_seed();
  const PD_MP_ALGDATA& mp_algdata();

 private:
  runtime::ONCE<memory::Ref<memory::KV_CLASS_ARRAY<PD_MPZ_STRUCT>>> mp_seed_;
  runtime::ONCE<PD_MP_ALGDATA> mp_algdata_;
};

}  // namespace arithmetic
