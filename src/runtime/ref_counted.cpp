#include "runtime/ref_counted.h"

#include <string>

#include "runtime/exceptions.h"

namespace runtime {

void REF_COUNTED::stop_with_references_left(uint32_t left) {
  fatal("REF_COUNTED: object destroyed with counted references left (" + std::to_string(left) + ")");
}

}  // namespace runtime
