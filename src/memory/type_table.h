// TYPE_TABLE: an element-type table of the containers: 10,000 32-bit entries indexed by type id,
// all -1 at first, made on first use. Each container family keeps one for the life of the process.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/once.h"
#include "runtime/type_registry.h"

namespace memory {

class TYPE_TABLE {
 public:
  static constexpr runtime::TYPE_ID size = 10000;

  // The entries; a failed first making raises "No more memory" again at every later use.
  int32_t* entries();

 private:
  runtime::ONCE<std::unique_ptr<int32_t[]>> entries_;
};

}  // namespace memory
