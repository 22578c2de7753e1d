// Titled windows: made hidden, one child as content, close requests that leave the window open.
#include <gtest/gtest.h>

#include <functional>

#include <QPointer>
#include <QTest>
#include <QWindow>

#include "test_support.h"
#include "toolkit/tk_button.h"
#include "toolkit/tk_table.h"
#include "toolkit/tk_titled_window.h"

using namespace toolkit;

namespace {

// Shows real windows on the running platform and checks what they hold and how they answer a close
// request. Each test makes its window on the heap, gives it content with put, and waits for
// exposure before checking what is displayed. Each ends with destroy and a flush of pending
// deletions, so no window carries over into the next case.
TEST(TitledWindow, ChildPutIsTheWholeContent) {
  auto* window = new TK_TITLED_WINDOW("Calculator");
  auto* first = new TK_TABLE;
  window->put(*first);
  EXPECT_EQ(window->windowTitle(), "Calculator");
  EXPECT_FALSE(window->is_displayed());

  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_TRUE(window->is_displayed());
  EXPECT_TRUE(first->is_displayed());
  // The window's own rect starts at 0,0, so equality means the child fills it with no margin.
  EXPECT_EQ(first->geometry(), window->rect());

  // A second child takes the place of the first, which is destroyed.
  QPointer<QWidget> first_alive(first);
  auto* second = new TK_BUTTON("second", [] {});
  window->put(*second);
  test_support::flush_deletions();
  EXPECT_TRUE(first_alive.isNull());
  QCoreApplication::processEvents();  // Qt shows a child added to a shown window a moment later
  EXPECT_TRUE(second->is_displayed());
  EXPECT_EQ(second->geometry(), window->rect());

  window->destroy();
  test_support::flush_deletions();
}

TEST(TitledWindow, CloseRequestCallsTheActionsAndLeavesTheWindowOpen) {
  struct CASE {
    const char* what;
    std::function<bool(TK_TITLED_WINDOW&)> request;
  };
  const CASE cases[] = {
      {"title bar, through the platform window", [](TK_TITLED_WINDOW& w) { return w.windowHandle()->close(); }},
      {"close of the widget", [](TK_TITLED_WINDOW& w) { return w.close(); }},
  };
  for (const CASE& c : cases) {
    auto* window = new TK_TITLED_WINDOW("close");
    window->put(*new TK_BUTTON("content", [] {}));
    QPointer<QWidget> alive(window);
    int requests = 0;
    window->add_close_request_action([&requests] { ++requests; });
    window->add_close_request_action([&requests] { requests += 10; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // Both routes return false when the close is refused.
    EXPECT_FALSE(c.request(*window)) << c.what;
    // 1 from the first action plus 10 from the second; a skipped or repeated action would give
    // another sum, such as 10 or 12.
    EXPECT_EQ(requests, 11) << c.what;
    // Flushed before the check, so that a deletion merely scheduled by the request would show up
    // here.
    test_support::flush_deletions();
    // Fatal on failure, because the lines below still use the window pointer.
    ASSERT_FALSE(alive.isNull()) << c.what;
    EXPECT_TRUE(window->is_displayed()) << c.what;
    window->destroy();
    test_support::flush_deletions();
    EXPECT_TRUE(alive.isNull()) << c.what;
  }
}

}  // namespace
