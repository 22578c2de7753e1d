/*
 * Builds typed views at fixed offsets inside the random-state record, so that they work on the
 * record's own bytes. Each view is made at its first request and then kept.
 */
#include "arithmetic/records/pd_gmp_randstate_struct.h"

#include <array>

#include "runtime/creation.h"

namespace arithmetic {

const memory::Ref<memory::KV_CLASS_ARRAY<PD_MPZ_STRUCT>>& PD_GMP_RANDSTATE_STRUCT::mp_seed() {
  return mp_seed_.get([this] {
    return runtime::create<memory::KV_CLASS_ARRAY<PD_MPZ_STRUCT>>(
        &memory::KV_CLASS_ARRAY<PD_MPZ_STRUCT>::make_from_pointer_and_dimensions,
        static_cast<char*>(c_pointer()) + seed_offset, std::array{1});
  });
}

const PD_MP_ALGDATA& PD_GMP_RANDSTATE_STRUCT::mp_algdata() {
  // The address is taken at the first call, so the record must be in place by then.
  return mp_algdata_.get([this] {
    return runtime::created<PD_MP_ALGDATA>(&PD_MP_ALGDATA::make_from_pointer,
                                          static_cast<char*>(c_pointer()) + algdata_offset);
  });
}

}  // namespace arithmetic
