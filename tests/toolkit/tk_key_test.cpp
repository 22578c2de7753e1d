// Key codes: the mapping from Qt key events, and the codes a text field hands to its actions.
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

#include <QKeyEvent>
#include <QTest>

#include "test_support.h"
#include "toolkit/tk_key.h"
#include "toolkit/tk_text_field.h"
#include "toolkit/tk_titled_window.h"

using namespace toolkit;

namespace {

// Keys travel as CODE, so that a switch over them that misses a key draws a warning.
static_assert(std::is_same_v<decltype(std::declval<const TK_KEY&>().code()), TK_KEY::CODE>);
static_assert(std::is_same_v<decltype(key_code_of(std::declval<const QKeyEvent&>())), TK_KEY::CODE>);
static_assert(!std::is_constructible_v<TK_KEY, int32_t>);

// The numbers are the toolkit's interface; the tables below use them by name.
TEST(KeyCode, NumbersTheKeysOneRunAfterAnother) {
  using enum TK_KEY::CODE;
  // A run of keys with consecutive codes: the key at index i must have the code first + i.
  struct RUN {
    const char* what;
    std::vector<int32_t> codes;
    int32_t first;
  };
  // The runs adjoin without gaps. Ten main digits from 1 end at 10, the keypad digits take 11 to
  // 20, the six operator keys 21 to 26, the function keys 27 to 38, and the last three 39 to 41.
  // The order inside each list matters as much as its start.
  const RUN runs[] = {
      {"other keys", {OTHER}, 0},
      {"main-keyboard digits", {MAIN_0, MAIN_1, MAIN_2, MAIN_3, MAIN_4, MAIN_5, MAIN_6, MAIN_7, MAIN_8, MAIN_9}, 1},
      {"keypad digits",
       {KEYPAD_0, KEYPAD_1, KEYPAD_2, KEYPAD_3, KEYPAD_4, KEYPAD_5, KEYPAD_6, KEYPAD_7, KEYPAD_8, KEYPAD_9},
       11},
      {"keypad operators and NumLock", {KEYPAD_PLUS, KEYPAD_SLASH, KEYPAD_STAR, NUM_LOCK, KEYPAD_MINUS, KEYPAD_DECIMAL},
       21},
      {"function keys", {F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12}, 27},
      {"Space, BackSpace and Enter", {SPACE, BACK_SPACE, ENTER}, 39},
  };
  for (const RUN& run : runs) {
    for (std::size_t i = 0; i < run.codes.size(); ++i) {
      // For example MAIN_3 stands at index 3 of a run that starts at 1, so its code must be 4.
      EXPECT_EQ(run.codes[i], run.first + static_cast<int32_t>(i)) << run.what << ", key " << i;
    }
  }
}

// The parts of a key event that decide its code, with the code expected. A scan_code of 0 stands
// for an event that brings none.
struct NATIVE_KEY_CASE {
  const char* what;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  quint32 scan_code;
  TK_KEY::CODE code;
};

// Mostly what only a real keyboard delivers: native scan codes, other layouts, keys that
// QTest cannot tell apart from others.
TEST(KeyCodeOf, TellsKeysApartAsTheKeyboardDeliversThem) {
  // With X11 scan codes the digit row runs from 10 for "1" to 18 for "9" and 19 for "0", so the
  // place of the key decides: 11 gives MAIN_2 even when the key reports an accented letter.
  // Without a scan code, a shifted symbol is taken for the digit it shares a key with, as "*" for
  // 8. The keypad modifier overrules that: the same "*" with Shift is KEYPAD_STAR. An unshifted
  // "!" has no digit to stand for and gives OTHER.
  const NATIVE_KEY_CASE cases[] = {
      {"X11 Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, 10, TK_KEY::MAIN_1},
      {"X11 Shift+9", Qt::Key_ParenLeft, Qt::ShiftModifier, 18, TK_KEY::MAIN_9},
      {"X11 Shift+0", Qt::Key_ParenRight, Qt::ShiftModifier, 19, TK_KEY::MAIN_0},
      {"X11 1", Qt::Key_1, Qt::NoModifier, 10, TK_KEY::MAIN_1},
      {"AZERTY digit row key 2, unshifted", Qt::Key_Eacute, Qt::NoModifier, 11, TK_KEY::MAIN_2},
      {"AZERTY key of its own for !", Qt::Key_Exclam, Qt::NoModifier, 61, TK_KEY::OTHER},
      {"X11 keypad 1", Qt::Key_1, Qt::KeypadModifier, 87, TK_KEY::KEYPAD_1},
      {"Shift+8 without scan code", Qt::Key_Asterisk, Qt::ShiftModifier, 0, TK_KEY::MAIN_8},
      {"Shift+2 without scan code", Qt::Key_At, Qt::ShiftModifier, 0, TK_KEY::MAIN_2},
      {"keypad * with Shift", Qt::Key_Asterisk, Qt::ShiftModifier | Qt::KeypadModifier, 0, TK_KEY::KEYPAD_STAR},
      {"unshifted !", Qt::Key_Exclam, Qt::NoModifier, 0, TK_KEY::OTHER},
      {"keypad symbol that is no digit", Qt::Key_Exclam, Qt::ShiftModifier | Qt::KeypadModifier, 0,
       TK_KEY::OTHER},
      {"Ctrl+5", Qt::Key_5, Qt::ControlModifier, 0, TK_KEY::MAIN_5},
      {"keypad decimal comma", Qt::Key_Comma, Qt::KeypadModifier, 0, TK_KEY::KEYPAD_DECIMAL},
      {"keypad 7 with NumLock off", Qt::Key_Home, Qt::KeypadModifier, 0, TK_KEY::OTHER},
      {"F13", Qt::Key_F13, Qt::NoModifier, 0, TK_KEY::OTHER},
      {"Shift", Qt::Key_Shift, Qt::ShiftModifier, 50, TK_KEY::OTHER},
  };
  for (const NATIVE_KEY_CASE& c : cases) {
    // The last two arguments, the native virtual key and native modifiers, are zero in each case,
    // so the result can rest only on the key, the modifiers and the scan code.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scan_code, 0, 0);
    EXPECT_EQ(key_code_of(event), c.code) << c.what;
  }
}

// One key typed through QTest and all the codes the field's action must receive for it, in order.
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
  // The field is read-only, and its key press actions must be called all the same.
  field->disable_edit();
  std::vector<int32_t> codes;
  field->add_key_press_action([&codes](const TK_KEY& key) { codes.push_back(key.code()); });
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

  // A shifted case expects two codes: Shift's own press arrives first as OTHER, then the key, so
  // "Shift+1" gives OTHER and MAIN_1 whether it comes as "1" or as "!". Return and keypad Enter
  // share the code ENTER, while "+" and "-" have codes on the keypad only.
  const TYPED_KEY_CASE cases[] = {
      {"0", Qt::Key_0, Qt::NoModifier, {TK_KEY::MAIN_0}},
      {"5", Qt::Key_5, Qt::NoModifier, {TK_KEY::MAIN_5}},
      {"9", Qt::Key_9, Qt::NoModifier, {TK_KEY::MAIN_9}},
      {"keypad 0", Qt::Key_0, Qt::KeypadModifier, {TK_KEY::KEYPAD_0}},
      {"keypad 4", Qt::Key_4, Qt::KeypadModifier, {TK_KEY::KEYPAD_4}},
      {"keypad 9", Qt::Key_9, Qt::KeypadModifier, {TK_KEY::KEYPAD_9}},
      {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, {TK_KEY::KEYPAD_PLUS}},
      {"keypad /", Qt::Key_Slash, Qt::KeypadModifier, {TK_KEY::KEYPAD_SLASH}},
      {"keypad *", Qt::Key_Asterisk, Qt::KeypadModifier, {TK_KEY::KEYPAD_STAR}},
      {"NumLock", Qt::Key_NumLock, Qt::NoModifier, {TK_KEY::NUM_LOCK}},
      {"keypad -", Qt::Key_Minus, Qt::KeypadModifier, {TK_KEY::KEYPAD_MINUS}},
      {"keypad .", Qt::Key_Period, Qt::KeypadModifier, {TK_KEY::KEYPAD_DECIMAL}},
      {"F1", Qt::Key_F1, Qt::NoModifier, {TK_KEY::F1}},
      {"F7", Qt::Key_F7, Qt::NoModifier, {TK_KEY::F7}},
      {"F12", Qt::Key_F12, Qt::NoModifier, {TK_KEY::F12}},
      {"Space", Qt::Key_Space, Qt::NoModifier, {TK_KEY::SPACE}},
      {"BackSpace", Qt::Key_Backspace, Qt::NoModifier, {TK_KEY::BACK_SPACE}},
      {"Return", Qt::Key_Return, Qt::NoModifier, {TK_KEY::ENTER}},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, {TK_KEY::ENTER}},
      {"Shift+1 as 1", Qt::Key_1, Qt::ShiftModifier, {TK_KEY::OTHER, TK_KEY::MAIN_1}},
      {"Shift+1 as !", Qt::Key_Exclam, Qt::ShiftModifier, {TK_KEY::OTHER, TK_KEY::MAIN_1}},
      {"Shift+0 as )", Qt::Key_ParenRight, Qt::ShiftModifier, {TK_KEY::OTHER, TK_KEY::MAIN_0}},
      {"main-keyboard +", Qt::Key_Plus, Qt::NoModifier, {TK_KEY::OTHER}},
      {"main-keyboard -", Qt::Key_Minus, Qt::NoModifier, {TK_KEY::OTHER}},
      {",", Qt::Key_Comma, Qt::NoModifier, {TK_KEY::OTHER}},
      {"A", Qt::Key_A, Qt::NoModifier, {TK_KEY::OTHER}},
  };
  for (const TYPED_KEY_CASE& c : cases) {
    // The action appends to the one vector for the whole test, so it is emptied to leave just the
    // codes of this case.
    codes.clear();
    QTest::keyClick(field, c.key, c.modifiers);
    EXPECT_EQ(codes, c.codes) << c.what;
  }
  window->destroy();
  test_support::flush_deletions();
}

}  // namespace
