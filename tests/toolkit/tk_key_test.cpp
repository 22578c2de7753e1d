// Key codes: the mapping from Qt key events, and the codes a text field hands to its actions.
#include <gtest/gtest.h>

#include <vector>

#include <QKeyEvent>
#include <QTest>

#include "test_support.h"
#include "toolkit/tk_key.h"
#include "toolkit/tk_text_field.h"
#include "toolkit/tk_titled_window.h"

using namespace toolkit;

namespace {

struct NATIVE_KEY_CASE {
  const char* what;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  quint32 scan_code;
  int32_t code;
};

// Mostly what only a real keyboard delivers: native scan codes, other layouts, keys that
// QTest cannot tell apart from others.
TEST(KeyCodeOf, TellsKeysApartAsTheKeyboardDeliversThem) {
  const NATIVE_KEY_CASE cases[] = {
      {"X11 Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, 10, 2},
      {"X11 Shift+9", Qt::Key_ParenLeft, Qt::ShiftModifier, 18, 10},
      {"X11 Shift+0", Qt::Key_ParenRight, Qt::ShiftModifier, 19, 1},
      {"X11 1", Qt::Key_1, Qt::NoModifier, 10, 2},
      {"AZERTY digit row key 2, unshifted", Qt::Key_Eacute, Qt::NoModifier, 11, 3},
      {"AZERTY key of its own for !", Qt::Key_Exclam, Qt::NoModifier, 61, 0},
      {"X11 keypad 1", Qt::Key_1, Qt::KeypadModifier, 87, 12},
      {"Shift+8 without scan code", Qt::Key_Asterisk, Qt::ShiftModifier, 0, 9},
      {"Shift+2 without scan code", Qt::Key_At, Qt::ShiftModifier, 0, 3},
      {"keypad * with Shift", Qt::Key_Asterisk, Qt::ShiftModifier | Qt::KeypadModifier, 0, 23},
      {"unshifted !", Qt::Key_Exclam, Qt::NoModifier, 0, 0},
      {"keypad symbol that is no digit", Qt::Key_Exclam, Qt::ShiftModifier | Qt::KeypadModifier, 0, 0},
      {"Ctrl+5", Qt::Key_5, Qt::ControlModifier, 0, 6},
      {"keypad decimal comma", Qt::Key_Comma, Qt::KeypadModifier, 0, 26},
      {"keypad 7 with NumLock off", Qt::Key_Home, Qt::KeypadModifier, 0, 0},
      {"F13", Qt::Key_F13, Qt::NoModifier, 0, 0},
      {"Shift", Qt::Key_Shift, Qt::ShiftModifier, 50, 0},
  };
  for (const NATIVE_KEY_CASE& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scan_code, 0, 0);
    EXPECT_EQ(key_code_of(event), c.code) << c.what;
  }
}

struct TYPED_KEY_CASE {
  const char* what;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  std::vector<int32_t> codes;  // QTest presses Shift as a key of its own first
};

TEST(TextFieldKeyPress, CallsTheActionsWithTheKeyCode) {
  auto* window = new TK_TITLED_WINDOW("keys");
  auto* field = new TK_TEXT_FIELD;
  window->put(*field);
  field->disable_edit();
  std::vector<int32_t> codes;
  field->add_key_press_action([&codes](const TK_KEY& key) { codes.push_back(key.code()); });
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

  const TYPED_KEY_CASE cases[] = {
      {"0", Qt::Key_0, Qt::NoModifier, {1}},
      {"5", Qt::Key_5, Qt::NoModifier, {6}},
      {"9", Qt::Key_9, Qt::NoModifier, {10}},
      {"keypad 0", Qt::Key_0, Qt::KeypadModifier, {11}},
      {"keypad 4", Qt::Key_4, Qt::KeypadModifier, {15}},
      {"keypad 9", Qt::Key_9, Qt::KeypadModifier, {20}},
      {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, {21}},
      {"keypad /", Qt::Key_Slash, Qt::KeypadModifier, {22}},
      {"keypad *", Qt::Key_Asterisk, Qt::KeypadModifier, {23}},
      {"NumLock", Qt::Key_NumLock, Qt::NoModifier, {24}},
      {"keypad -", Qt::Key_Minus, Qt::KeypadModifier, {25}},
      {"keypad .", Qt::Key_Period, Qt::KeypadModifier, {26}},
      {"F1", Qt::Key_F1, Qt::NoModifier, {27}},
      {"F7", Qt::Key_F7, Qt::NoModifier, {33}},
      {"F12", Qt::Key_F12, Qt::NoModifier, {38}},
      {"Space", Qt::Key_Space, Qt::NoModifier, {39}},
      {"BackSpace", Qt::Key_Backspace, Qt::NoModifier, {40}},
      {"Return", Qt::Key_Return, Qt::NoModifier, {41}},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, {41}},
      {"Shift+1 as 1", Qt::Key_1, Qt::ShiftModifier, {0, 2}},
      {"Shift+1 as !", Qt::Key_Exclam, Qt::ShiftModifier, {0, 2}},
      {"Shift+0 as )", Qt::Key_ParenRight, Qt::ShiftModifier, {0, 1}},
      {"main-keyboard +", Qt::Key_Plus, Qt::NoModifier, {0}},
      {"main-keyboard -", Qt::Key_Minus, Qt::NoModifier, {0}},
      {",", Qt::Key_Comma, Qt::NoModifier, {0}},
      {"A", Qt::Key_A, Qt::NoModifier, {0}},
  };
  for (const TYPED_KEY_CASE& c : cases) {
    codes.clear();
    QTest::keyClick(field, c.key, c.modifiers);
    EXPECT_EQ(codes, c.codes) << c.what;
  }
  window->destroy();
  toolkit_test::flush_deletions();
}

}  // namespace
