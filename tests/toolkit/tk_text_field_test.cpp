// Text fields: read-only editing, text of any length, focus, 1-based caret positions, selecting
// with the mouse and the keys, and copying.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "runtime/exceptions.h"
#include "test_support.h"
#include "toolkit/tk_table.h"
#include "toolkit/tk_text_field.h"
#include "toolkit/tk_titled_window.h"

using namespace toolkit;

using toolkit_test::FIELD_WINDOW;

namespace {

TEST(TextField, ReadOnlyFieldGetsKeyPressesButKeepsItsText) {
  struct CASE {
    bool read_only;
    std::string text_after;
  };
  // Typing "1", "2" and BackSpace after "7" gives "71", "712" and "71" in the editable field; the
  // read-only one stays at "7".
  for (const CASE& c : {CASE{false, "71"}, CASE{true, "7"}}) {
    FIELD_WINDOW w(1);
    TK_TEXT_FIELD& field = *w.fields[0];
    if (c.read_only) {
      field.disable_edit();
    }
    std::vector<int32_t> codes;
    field.add_key_press_action([&codes](const TK_KEY& key) { codes.push_back(key.code()); });
    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    field.set_text("7");
    QTest::keyClicks(&field, "12");
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), c.text_after) << "read only: " << c.read_only;
    // Both fields must report the same three codes, so the actions do not depend on whether the
    // key changes the text.
    EXPECT_EQ(codes, (std::vector<int32_t>{TK_KEY::MAIN_1, TK_KEY::MAIN_2, TK_KEY::BACK_SPACE}))
        << "read only: " << c.read_only;
  }
}

TEST(TextField, HoldsTextOfAnyLength) {
  FIELD_WINDOW w(1);
  TK_TEXT_FIELD& field = *w.fields[0];
  field.disable_edit();
  std::string text(1'000'000, '0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char>('0' + i % 10);
  }
  field.set_text(text);
  EXPECT_EQ(field.text(), text);
  // The caret stands behind the last character once the text is set: a million characters put it
  // at 1,000,001.
  EXPECT_EQ(field.caret_position(), 1'000'001);
}

TEST(TextField, TakesTheFocusOnlyWhileDisplayed) {
  FIELD_WINDOW w(2);
  TK_TEXT_FIELD& first = *w.fields[0];
  TK_TEXT_FIELD& second = *w.fields[1];
  first.disable_edit();
  second.disable_edit();
  // The window is not shown yet, so this request must be dropped and not remembered for later.
  second.set_focus();
  EXPECT_FALSE(second.has_focus());

  // Focus is given only in the active window, so being exposed is not enough here.
  ASSERT_TRUE(test_support::show_active(*w.window));
  // Had the hidden field kept the request, it would have the focus now, not the first one.
  EXPECT_TRUE(first.has_focus());
  EXPECT_FALSE(second.has_focus());

  second.set_focus();
  EXPECT_TRUE(second.has_focus());
  EXPECT_FALSE(first.has_focus());
}

TEST(TextField, CaretPositionsCountFromOne) {
  FIELD_WINDOW w(1);
  TK_TEXT_FIELD& field = *w.fields[0];
  field.disable_edit();
  field.set_text("12345");
  // Five characters have six caret positions: 1 is before the "1" and 6 is behind the "5".
  EXPECT_EQ(field.caret_position(), 6);
  for (int position : {1, 3, 6}) {
    field.set_caret_position(position);
    EXPECT_EQ(field.caret_position(), position);
  }
  // 0 and 7 lie just outside the range 1 to 6 for this text, so they catch a bound that is off by
  // one.
  for (int position : {0, 7, -1}) {
    EXPECT_THROW(field.set_caret_position(position), runtime::EXCEPTION) << position;
  }
  // The caret the user moves is the same one.
  QTest::keyClick(&field, Qt::Key_Home);
  EXPECT_EQ(field.caret_position(), 1);
  QTest::keyClick(&field, Qt::Key_Right);
  EXPECT_EQ(field.caret_position(), 2);
  QTest::keyClick(&field, Qt::Key_End);
  EXPECT_EQ(field.caret_position(), 6);
}

// The selection made by the mouse and by the keys; where the window system has a primary
// selection, the selection is put there too.
TEST(TextField, SelectsWithTheMouseAndTheKeys) {
  FIELD_WINDOW w(1);
  TK_TEXT_FIELD& field = *w.fields[0];
  field.disable_edit();
  w.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
  field.set_text("12+345");
  // Two points at half height just inside the field's edges, so that a drag from one to the other
  // passes over the whole text.
  const QPoint left(1, field.height() / 2);
  const QPoint right(field.width() - 2, field.height() / 2);
  QClipboard* clipboard = QGuiApplication::clipboard();

  struct CASE {
    const char* what;
    std::function<void()> act;
    std::string selected;
  };
  // The cases run in this order on one field, and each starts with the selection the last one
  // left, so each action must replace it. The double click near the right edge takes "345" because
  // the run of digits ends at the "+".
  const CASE cases[] = {
      {"drag over the text", [&] {
         QTest::mousePress(&field, Qt::LeftButton, {}, left);
         QTest::mouseMove(&field, right);
         QTest::mouseRelease(&field, Qt::LeftButton, {}, right);
       }, "12+345"},
      {"double click: the run of digits", [&] { QTest::mouseDClick(&field, Qt::LeftButton, {}, right); }, "345"},
      {"triple click: all", [&] {
         // A triple click is a double click followed by one more click at the same place.
         QTest::mouseDClick(&field, Qt::LeftButton, {}, left);
         QTest::mouseClick(&field, Qt::LeftButton, {}, left);
       }, "12+345"},
      {"Shift+Left twice from the end", [&] {
         // The caret goes behind "12+345" first; two steps left with Shift then take in "5" and
         // "4".
         QTest::keyClick(&field, Qt::Key_End);
         QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
         QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
       }, "45"},
      {"Shift+Home", [&] {
         // Position 3 is between "2" and "+", so extending the selection to the start takes "12".
         field.set_caret_position(3);
         QTest::keyClick(&field, Qt::Key_Home, Qt::ShiftModifier);
       }, "12"},
      {"Ctrl+A", [&] { QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier); }, "12+345"},
      {"a click: nothing", [&] { QTest::mouseClick(&field, Qt::LeftButton, {}, left); }, ""},
  };
  for (const CASE& c : cases) {
    c.act();
    EXPECT_EQ(field.selected_text(), c.selected) << c.what;
    // Not every platform has a primary selection, so it is compared only where the clipboard
    // supports one. The case that selects nothing is left out, as it has no text to put there.
    if (clipboard->supportsSelection() && !c.selected.empty()) {
      EXPECT_EQ(clipboard->text(QClipboard::Selection).toStdString(), c.selected) << c.what;
    }
  }
  // None of the selecting actions may have changed the text.
  EXPECT_EQ(field.text(), "12+345");
}

// Ctrl+C and the context menu's "Copy" put the whole selection on the clipboard, also for a
// long text.
TEST(TextField, CopiesTheWholeSelection) {
  FIELD_WINDOW w(1);
  TK_TEXT_FIELD& field = *w.fields[0];
  field.disable_edit();
  w.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
  std::string text(10'000'000, '0');
  // The i / 11 term shifts the digits by one after every 11 characters, so the text does not
  // simply repeat every ten: character 11 is (77 + 1) % 10 = 8, where i * 7 alone would give 7.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('0' + (i * 7 + i / 11) % 10);
  field.set_text(text);
  QClipboard* clipboard = QGuiApplication::clipboard();

  // Emptied first, so that text found afterwards could only have come from this Ctrl+C.
  clipboard->clear();
  QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(clipboard->text().isEmpty()) << "nothing selected, nothing copied";

  QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text().toStdString(), text);

  // Removes what Ctrl+C has just put there; otherwise the last check would pass without the menu
  // copying anything.
  clipboard->clear();
  QObject context;
  bool copy_found = false;
  // Queued before the menu is asked for, because sendEvent below returns only after the menu has
  // closed.
  QTimer::singleShot(0, &context, [&copy_found] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) {
      // The text of a menu entry may hold an "&" that marks its shortcut letter, so it is taken
      // out before comparing.
      if (action->text().remove('&') == "Copy") {
        // Stays false when there is no such entry or when it is disabled, so the check covers
        // both.
        copy_found = action->isEnabled();
        action->trigger();
      }
    }
    // Closes the menu also when no entry matched; left open, it would keep sendEvent from
    // returning.
    menu->close();
  });
  QContextMenuEvent menu_request(QContextMenuEvent::Mouse, QPoint(2, 2), field.mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(&field, &menu_request);
  EXPECT_TRUE(copy_found);
  // The selection made with Ctrl+A is still in place, so the menu must copy the same ten million
  // characters.
  EXPECT_EQ(clipboard->text().toStdString(), text);
}

}  // namespace
