// S_STDLIB_STATIC: the C library's stdlib routines that the integer layer calls.
#pragma once

#include "memory/kv_utilities.h"

namespace arithmetic {

class S_STDLIB_STATIC : public memory::KV_UTILITIES {
 public:
  // Ends the operation abnormally. The run time turns the abort signal into its signal exception
  // ("Abort"), so the operation ends and the program goes on.
  [[noreturn]] static void abort();
};

}  // namespace arithmetic
