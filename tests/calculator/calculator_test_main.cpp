// The calculator test program. It makes no application up front: the window tests make the shared
// one on first use, and the start-up test runs the whole program in a child process of its own,
// which must be the first to make an application there. Listing the tests needs no display.
#include <gtest/gtest.h>

#include "calculator/calculator_fixture.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  calculator_test::release_shared_application();
  return status;
}
