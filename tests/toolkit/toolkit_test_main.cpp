// The toolkit test program: one application for all tests, made before any widget. Listing the
// tests (as the build does to discover them) needs no display, so no application then.
#include <gtest/gtest.h>

#include "toolkit/tk_application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  toolkit::TK_APPLICATION application;
  if (!GTEST_FLAG_GET(list_tests)) {
    application.default_create();
  }
  return RUN_ALL_TESTS();
}
