// TK_KEY: a key press as the toolkit numbers keys, and the mapping from Qt's key events.
#pragma once

#include <cstdint>

class QKeyEvent;

namespace toolkit {

class TK_KEY {
 public:
  // The toolkit's key codes. Enter is one key, on the main keyboard or the keypad; every key
  // without a code of its own is OTHER.
  enum CODE : int32_t {
    OTHER = 0,
    MAIN_0 = 1, MAIN_1 = 2, MAIN_2 = 3, MAIN_3 = 4, MAIN_4 = 5,
    MAIN_5 = 6, MAIN_6 = 7, MAIN_7 = 8, MAIN_8 = 9, MAIN_9 = 10,
    KEYPAD_0 = 11, KEYPAD_1 = 12, KEYPAD_2 = 13, KEYPAD_3 = 14, KEYPAD_4 = 15,
    KEYPAD_5 = 16, KEYPAD_6 = 17, KEYPAD_7 = 18, KEYPAD_8 = 19, KEYPAD_9 = 20,
    KEYPAD_PLUS = 21,
    KEYPAD_SLASH = 22,
    KEYPAD_STAR = 23,
    NUM_LOCK = 24,
    KEYPAD_MINUS = 25,
    KEYPAD_DECIMAL = 26,
    F1 = 27, F2 = 28, F3 = 29, F4 = 30, F5 = 31, F6 = 32,
    F7 = 33, F8 = 34, F9 = 35, F10 = 36, F11 = 37, F12 = 38,
    SPACE = 39,
    BACK_SPACE = 40,
    ENTER = 41,
  };

  explicit TK_KEY(CODE code) : code_(code) {}

  [[nodiscard]] CODE code() const { return code_; }

 private:
  CODE code_;
};

// The code of the key that `event` reports, modifiers aside: Shift with a main-keyboard digit
// still gives that digit. A nonzero native scan code is taken as an XKB keycode (evdev + 8,
// what Qt reports on Linux), where 10..19 are the digit row "1".."9", "0" whatever the layout.
// Without a scan code the US-layout shifted symbols !@#$%^&*() stand for their digits.
[[nodiscard]] TK_KEY::CODE key_code_of(const QKeyEvent& event);

}  // namespace toolkit
