// The exception that an action raises, for tests that check codes and messages.
#pragma once

#include <gtest/gtest.h>

#include "runtime/exceptions.h"

template <class F>
runtime::EXCEPTION raised(F&& action) {
  try {
    action();
  } catch (const runtime::EXCEPTION& e) {
    return e;
  }
  ADD_FAILURE() << "no exception was raised";
  return runtime::EXCEPTION(runtime::EXCEPTION_CODE::DEVELOPER, "<none>");
}
