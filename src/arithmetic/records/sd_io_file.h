// SD_IO_FILE: the C library's stream record. Its members are never read or written.
#pragma once

#include <cstdio>

#include "arithmetic/records/mirrored_record.h"

namespace arithmetic {

class SD_IO_FILE final : public MIRRORED_RECORD<SD_IO_FILE> {
 public:
  static constexpr int32_t size = 216;
  static constexpr int32_t alignment = 8;

  static memory::TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<SD_IO_FILE>("SD_IO_FILE", {runtime::type_id_of<memory::KV_CLASS>()});
  }
  RUNTIME_TYPE(SD_IO_FILE)
};

static_assert(sizeof(FILE) == SD_IO_FILE::size && alignof(FILE) == SD_IO_FILE::alignment,
              "the stream record of this C library");

}  // namespace arithmetic
