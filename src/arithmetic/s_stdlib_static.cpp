/*
 * Abort raises an exception, so destructors still run while the stack unwinds.
 */
#include "arithmetic/s_stdlib_static.h"

namespace arithmetic {

void S_STDLIB_STATIC::abort() { runtime::raise_signal("Abort"); }

}  // namespace arithmetic
