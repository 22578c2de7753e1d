// Keyboard entry on the number field: digits of both keyboards, the keypad operators, Enter,
// BackSpace in each of its three states, and the keys that do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calculator/calculator_fixture.h"

namespace {

using calculator_test::CALCULATOR;

// One key press. The modifiers default to none, so {Qt::Key_1} is the main keyboard's key and
// {Qt::Key_1, keypad} the keypad's.
struct KEY {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

constexpr Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

class Keyboard : public CALCULATOR {
 protected:
  void keys(const std::vector<KEY>& sequence) const {
    for (const KEY& k : sequence) key(k.key, k.modifiers);
  }
  void back_space() const { key(Qt::Key_Backspace); }
};

// The cases share one window, so C comes before each. Enter folds from the left like " = ": 2+3*4
// gives 5*4 = 20, and 10-2-3 gives 5. The last case expects Key_Percent with Shift to enter a 5
// after the 4.
TEST_F(Keyboard, DigitsOperatorsAndEnter) {
  struct CASE {
    const char* what;
    std::vector<KEY> keys;
    const char* display;
  };
  const CASE cases[] = {
      {"main digits",
       {{Qt::Key_1}, {Qt::Key_2}, {Qt::Key_3}, {Qt::Key_4}, {Qt::Key_5}, {Qt::Key_6}, {Qt::Key_7}, {Qt::Key_8},
        {Qt::Key_9}, {Qt::Key_0}},
       "1234567890"},
      {"keypad digits",
       {{Qt::Key_9, keypad}, {Qt::Key_8, keypad}, {Qt::Key_7, keypad}, {Qt::Key_6, keypad}, {Qt::Key_5, keypad},
        {Qt::Key_4, keypad}, {Qt::Key_3, keypad}, {Qt::Key_2, keypad}, {Qt::Key_1, keypad}, {Qt::Key_0, keypad}},
       "9876543210"},
      {"keypad operators",
       {{Qt::Key_1}, {Qt::Key_Plus, keypad}, {Qt::Key_2}, {Qt::Key_Minus, keypad}, {Qt::Key_3},
        {Qt::Key_Asterisk, keypad}, {Qt::Key_4}, {Qt::Key_Slash, keypad}, {Qt::Key_5, keypad}},
       "1+2-3*4/5"},
      {"Enter", {{Qt::Key_2}, {Qt::Key_Plus, keypad}, {Qt::Key_3}, {Qt::Key_Asterisk, keypad}, {Qt::Key_4},
                 {Qt::Key_Return}}, "20"},
      {"keypad Enter", {{Qt::Key_1}, {Qt::Key_0}, {Qt::Key_Minus, keypad}, {Qt::Key_2}, {Qt::Key_Minus, keypad},
                        {Qt::Key_3}, {Qt::Key_Enter, keypad}}, "5"},
      {"Enter after a zero divisor", {{Qt::Key_7}, {Qt::Key_Slash, keypad}, {Qt::Key_Enter, keypad}},
       "Not supported..."},
      {"Shift with a digit", {{Qt::Key_4, Qt::ShiftModifier}, {Qt::Key_Percent, Qt::ShiftModifier}}, "45"},
  };
  for (const CASE& c : cases) {
    press("C");
    keys(c.keys);
    EXPECT_EQ(text(), c.display) << c.what;
  }
}

// BackSpace divides the typed number by ten and drops the remainder toward zero: -12 becomes -1,
// where rounding down would give -2. A single digit of either sign becomes 0, which is displayed
// as nothing. Pending entries stay: 12+345 keeps "12+" and goes to 34. A result counts as typed,
// so 2+30= gives 32 and then 3.
TEST_F(Keyboard, BackSpaceDropsTheLastDigitTowardZero) {
  struct CASE {
    const char* presses;
    const char* display;
    const char* stack;
    const char* number;
  };
  const CASE cases[] = {
      {"1~2", "-1", "", "-1"},
      {"1~", "", "", "0"},
      {"7", "", "", "0"},
      {"5~", "", "", "0"},
      {"12+345", "12+34", "12+", "34"},
      {"12+3~", "12+", "12+", "0"},
      {"2+3=", "", "", "0"},
      {"2+30=", "3", "", "3"},
  };
  for (const CASE& c : cases) {
    press("C");
    press(c.presses);
    back_space();
    EXPECT_EQ(text(), c.display) << c.presses;
    EXPECT_EQ(stack(), c.stack) << c.presses;
    EXPECT_EQ(number(), c.number) << c.presses;
  }
}

// With the number at 0, BackSpace removes the newest stack entry, drops its operator and makes its
// operand the number being typed again.
TEST_F(Keyboard, BackSpaceWithNothingTypedTakesTheNewestEntryBack) {
  press("12+");
  struct STEP {
    const char* display;
    const char* stack;
    const char* number;
  };
  // From "12+" the first press brings back 12, the next two cut it to 1 and 0, and the fourth
  // finds number and stack empty and changes nothing.
  for (const STEP& s : {STEP{"12", "", "12"}, STEP{"1", "", "1"}, STEP{"", "", "0"}, STEP{"", "", "0"}}) {
    back_space();
    EXPECT_EQ(text(), s.display);
    EXPECT_EQ(stack(), s.stack);
    EXPECT_EQ(number(), s.number);
  }

  press("C");
  // The stack is now "1+ -2*" and the number 0. Taking back the second entry must restore the
  // operand with its sign and leave the "1+" below it alone.
  press("1+2~*");
  back_space();
  EXPECT_EQ(text(), "1+-2");
  EXPECT_EQ(stack(), "1+");
  EXPECT_EQ(number(), "-2");
  // The restored operand can be typed on, and digits move a negative number away from zero: -2 x
  // 10 - 3 = -23.
  press("3");
  EXPECT_EQ(text(), "1+-23");

  press("C");
  // An operator with nothing typed appends the entry "0+". Taking it back restores the operand 0,
  // so the display is empty again.
  press("+");
  back_space();
  EXPECT_EQ(text(), "");
  EXPECT_EQ(stack(), "");
}

// With nothing typed and nothing pending BackSpace does not display: the error text stays, and the
// focus is not taken back.
TEST_F(Keyboard, BackSpaceOnTheEmptyStateDoesNothing) {
  press("7/0=");
  ASSERT_EQ(text(), "Not supported...");
  back_space();
  EXPECT_EQ(text(), "Not supported...");

  press("5-5=");
  ASSERT_EQ(text(), "");
  // A display would move the focus to the number field, so a focus that stays on the button shows
  // that none ran. An empty text alone could not show this, as displaying 0 gives the same text.
  // The key event still goes to the field, which key names as its target.
  button(" C ").setFocus();
  ASSERT_TRUE(button(" C ").hasFocus());
  back_space();
  EXPECT_EQ(text(), "");
  EXPECT_EQ(stack(), "");
  EXPECT_TRUE(button(" C ").hasFocus());
}

// The operators of the main keyboard are among these keys: Plus, Minus, Asterisk and Slash act
// only with the keypad modifier.
TEST_F(Keyboard, KeysWithoutAnActionDoNothing) {
  const KEY cases[] = {
      {Qt::Key_F1},       {Qt::Key_F12},        {Qt::Key_Space},   {Qt::Key_NumLock},
      {Qt::Key_Period, keypad},                 {Qt::Key_Comma, keypad},
      {Qt::Key_Period},   {Qt::Key_Comma},      {Qt::Key_Plus},    {Qt::Key_Minus},
      {Qt::Key_Asterisk}, {Qt::Key_Slash},      {Qt::Key_Equal},   {Qt::Key_AsciiCircum},
      {Qt::Key_Plus, Qt::ShiftModifier},        {Qt::Key_Escape},  {Qt::Key_Delete},
      {Qt::Key_A},        {Qt::Key_C},          {Qt::Key_Shift},   {Qt::Key_Control},
  };
  // The first state would show a change to an entry or the number; the second would lose its error
  // text if a key caused a new display.
  for (const char* presses : {"12+3", "7/0="}) {
    press("C");
    press(presses);
    const std::string before_text = text();
    const std::string before_stack = stack();
    const std::string before_number = number();
    button(" C ").setFocus();
    ASSERT_TRUE(button(" C ").hasFocus());
    for (const KEY& k : cases) {
      key(k.key, k.modifiers);
      EXPECT_EQ(text(), before_text) << "key " << static_cast<int>(k.key) << " after " << presses;
      EXPECT_EQ(stack(), before_stack) << "key " << static_cast<int>(k.key) << " after " << presses;
      EXPECT_EQ(number(), before_number) << "key " << static_cast<int>(k.key) << " after " << presses;
      EXPECT_TRUE(button(" C ").hasFocus()) << "key " << static_cast<int>(k.key) << " after " << presses;
    }
  }
}

}  // namespace
