// PD_TMP_REENTRANT_T: the block header of GMP's temporary allocator: the next header of the chain
// and the block's total size. Only its address is ever handed on.
#pragma once

#include "arithmetic/records/mirrored_record.h"

namespace arithmetic {

class PD_TMP_REENTRANT_T final : public MIRRORED_RECORD<PD_TMP_REENTRANT_T> {
 public:
  static constexpr int32_t size = 16;
  static constexpr int32_t alignment = 8;

  static memory::TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<PD_TMP_REENTRANT_T>("PD_TMP_REENTRANT_T", {runtime::type_id_of<memory::KV_CLASS>()});
  }
  RUNTIME_TYPE(PD_TMP_REENTRANT_T)
};

}  // namespace arithmetic
