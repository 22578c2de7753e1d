// TK_KEY: a key press as the toolkit numbers keys, and the mapping from Qt's key events.
#pragma once

#include <cstdint>

class QKeyEvent;

namespace toolkit {

// Key codes: 1..10 main-keyboard "0".."9"; 11..20 keypad 0..9; 21 keypad +; 22 keypad /;
// 23 keypad *; 24 NumLock; 25 keypad -; 26 keypad decimal; 27..38 F1..F12; 39 Space;
// 40 BackSpace; 41 Enter (main or keypad). Every other key is 0.
class TK_KEY {
 public:
  explicit TK_KEY(int32_t code) : code_(code) {}

  [[nodiscard]] int32_t code() const { return code_; }

 private:
  int32_t code_;
};

// The code of the key that `event` reports, modifiers aside: Shift with a main-keyboard digit
// still gives that digit. A nonzero native scan code is taken as an XKB keycode (evdev + 8,
// what Qt reports on Linux), where 10..19 are the digit row "1".."9", "0" whatever the layout.
// Without a scan code the US-layout shifted symbols !@#$%^&*() stand for their digits.
[[nodiscard]] int32_t key_code_of(const QKeyEvent& event);

}  // namespace toolkit
