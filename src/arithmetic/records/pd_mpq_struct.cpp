/*
 * The numerator view starts at the record's own address and the denominator view 16 bytes later;
 * both refer to the record's memory and hold no copy.
 */
#include "arithmetic/records/pd_mpq_struct.h"

#include "runtime/creation.h"

namespace arithmetic {

const PD_MPZ_STRUCT& PD_MPQ_STRUCT::mp_num() {
  return mp_num_.get([this] { return runtime::created<PD_MPZ_STRUCT>(&PD_MPZ_STRUCT::make_from_pointer, c_pointer()); });
}

const PD_MPZ_STRUCT& PD_MPQ_STRUCT::mp_den() {
  return mp_den_.get([this] {
    return runtime::created<PD_MPZ_STRUCT>(&PD_MPZ_STRUCT::make_from_pointer,
                                          static_cast<char*>(c_pointer()) + PD_MPZ_STRUCT::size);
  });
}

}  // namespace arithmetic
