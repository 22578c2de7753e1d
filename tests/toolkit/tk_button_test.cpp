// Buttons: labels shown as given, clicks call the select actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QTest>

#include "test_support.h"
#include "toolkit/tk_button.h"
#include "toolkit/tk_titled_window.h"

using namespace toolkit;

namespace {

// The action given to the constructor comes before the added one, and each click runs the whole
// list again: two clicks give four entries, in pairs.
TEST(Button, ClickCallsTheSelectActionsInOrder) {
  auto* window = new TK_TITLED_WINDOW("button");
  std::vector<std::string> calls;
  auto* button = new TK_BUTTON("=", [&calls] { calls.push_back("made with"); });
  button->add_select_action([&calls] { calls.push_back("added"); });
  window->put(*button);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

  // Neither making nor showing the button may call an action.
  EXPECT_TRUE(calls.empty());
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(calls, (std::vector<std::string>{"made with", "added", "made with", "added"}));
  window->destroy();
  test_support::flush_deletions();
}

TEST(Button, ShowsItsLabelAsGiven) {
  for (const std::string label : {"7", "+/-", "\xC3\x97", "&", "&C", "A&&B"}) {
    // The button is never put in a window, so no window's destruction would take it along; each
    // pass destroys its own.
    auto* button = new TK_BUTTON(label, [] {});
    EXPECT_EQ(button->text(), label);
    // "&" marks no shortcut letter, unlike in a plain Qt label.
    EXPECT_TRUE(button->shortcut().isEmpty()) << label;
    button->destroy();
    test_support::flush_deletions();
  }
}

}  // namespace
