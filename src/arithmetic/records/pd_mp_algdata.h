// PD_MP_ALGDATA: the union inside GMP's random-state record; its one member is an address.
#pragma once

#include "arithmetic/records/mirrored_record.h"

namespace arithmetic {

class PD_MP_ALGDATA final : public MIRRORED_RECORD<PD_MP_ALGDATA, true> {
 public:
  static constexpr int32_t size = sizeof(void*);
  static constexpr int32_t alignment = alignof(void*);

  static memory::TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<PD_MP_ALGDATA>("PD_MP_ALGDATA", {runtime::type_id_of<memory::KV_CLASS>()});
  }
  RUNTIME_TYPE(PD_MP_ALGDATA)
};

}  // namespace arithmetic
