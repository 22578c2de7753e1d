// The holders of C headers whose routines the integer layer does not call.
#pragma once

#include "memory/kv_utilities.h"

namespace arithmetic {

class S_STDIO_STATIC : public memory::KV_UTILITIES {};
class S_STRING_STATIC : public memory::KV_UTILITIES {};
class S_CTYPE_STATIC : public memory::KV_UTILITIES {};

}  // namespace arithmetic
