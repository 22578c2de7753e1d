/*
 * Turns each kind of run-time failure into a thrown EXCEPTION with its code and message, which
 * callers can catch; fatal instead ends the process. The name is derived from the code alone, so a
 * developer exception keeps its own message beside a general name.
 */
#include "runtime/exceptions.h"

#include <cstdio>
#include <cstdlib>

namespace runtime {

const char* EXCEPTION::name() const {
  switch (code_) {
    case EXCEPTION_CODE::VOID_TARGET: return "Feature call on void target";
    case EXCEPTION_CODE::NO_MORE_MEMORY: return "No more memory";
    case EXCEPTION_CODE::INTEGER_DIVISION: return "Integer division by zero";
    case EXCEPTION_CODE::UNMATCHED_VALUE: return "Unmatched inspect value";
    case EXCEPTION_CODE::SIGNAL: return "Operating system signal";
    case EXCEPTION_CODE::DEVELOPER: return "Developer exception";
  }
  // Reached only when the code holds a value outside the enumerators.
  return "Exception";
}

void raise(const std::string& message) { throw EXCEPTION(EXCEPTION_CODE::DEVELOPER, message); }

void raise_void_target() { throw EXCEPTION(EXCEPTION_CODE::VOID_TARGET, "Feature call on void target"); }

void raise_no_more_memory() { throw EXCEPTION(EXCEPTION_CODE::NO_MORE_MEMORY, "No more memory"); }

void raise_integer_division() {
  throw EXCEPTION(EXCEPTION_CODE::INTEGER_DIVISION, "Integer division by Zero");
}

void raise_unmatched_value() { throw EXCEPTION(EXCEPTION_CODE::UNMATCHED_VALUE, "Unmatched inspect value"); }

void raise_signal(const std::string& signal_name) { throw EXCEPTION(EXCEPTION_CODE::SIGNAL, signal_name); }

void fatal(const std::string& message) {
  std::fputs(message.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  // Ends the process without running destructors or atexit handlers, and need not flush open
  // streams, hence the explicit flush before it.
  std::_Exit(EXIT_FAILURE);
}

}  // namespace runtime
