/*
 * Prints to standard error which root procedure failed and why, with the exception's name, numeric
 * code and message for an EXCEPTION and just `what()` for other failures.
 */
#include "runtime/top_level.h"

namespace runtime {

void report_failure(const char* root_procedure, const std::exception& failure) {
  const auto* exception = dynamic_cast<const EXCEPTION*>(&failure);
  std::fprintf(stderr, "%s: system execution failed.\n", root_procedure);
  if (exception) {
    std::fprintf(stderr, "Exception: %s (code %d)\nMessage: %s\n", exception->name(),
                 static_cast<int>(exception->code()), exception->message().c_str());
  } else {
    std::fprintf(stderr, "Exception: %s\n", failure.what());
  }
}

}  // namespace runtime
