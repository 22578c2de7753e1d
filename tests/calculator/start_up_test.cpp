// The whole program: the root procedure runs until the window's close request ends it. It runs
// in a child process, as the program makes the one application that a process can hold.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "calculator/demo_window.h"
#include "calculator/zephar_demo.h"
#include "runtime/top_level.h"

namespace {

// Exit statuses of the child beside the root procedure's own.
constexpr int no_window_shown = 3;
constexpr int loop_not_ended = 4;
constexpr int window_closed_by_itself = 5;
constexpr int window_left_shown = 6;

calculator::DEMO_WINDOW* shown_window() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = dynamic_cast<calculator::DEMO_WINDOW*>(widget); window != nullptr && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

// Run as the Qt application is made, inside the root procedure: once the loop runs, asks the
// shown window to close as its title bar would.
void request_close_once_shown() {
  QTimer::singleShot(0, [] {
    calculator::DEMO_WINDOW* window = shown_window();
    if (window == nullptr || !QTest::qWaitForWindowExposed(window)) std::_Exit(no_window_shown);
    QCloseEvent request;
    QApplication::sendEvent(window, &request);
    if (request.isAccepted()) std::_Exit(window_closed_by_itself);
    if (window->isVisible()) std::_Exit(window_left_shown);
  });
  // Should the close request not end the loop.
  QTimer::singleShot(30'000, [] { std::_Exit(loop_not_ended); });
}

int run_program_closed_from_its_title_bar() {
  qAddPreRoutine(request_close_once_shown);
  return runtime::run_root<calculator::ZEPHAR_DEMO>("ZEPHAR_DEMO.make");
}

TEST(Program, CloseRequestEndsTheEventLoopWithStatusZero) {
  // A fresh process for the child, not a fork: the parent may hold the tests' application.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(run_program_closed_from_its_title_bar()), testing::ExitedWithCode(0), "");
}

}  // namespace
