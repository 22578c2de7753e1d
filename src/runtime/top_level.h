// The top level: creates the root object and runs its creation procedure.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "runtime/exceptions.h"

namespace runtime {

// Writes the failure report of an exception that reached the top level.
void report_failure(const char* root_procedure, const std::exception& failure);

// Creates ROOT and calls its `make` (`root_procedure` names it in a failure report).
// Status 0 on return, once the objects that are left are released; status 1 and a failure
// report when an exception reaches the top level.
template <class ROOT>
int run_root(const char* root_procedure) {
  try {
    ROOT root;
    root.make();
  } catch (const std::exception& failure) {
    report_failure(root_procedure, failure);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

}  // namespace runtime
