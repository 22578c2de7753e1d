#include "toolkit/tk_key.h"

#include <QKeyEvent>

namespace toolkit {

namespace {

// XKB keycodes of the digit row: "1" is 10, ..., "9" is 18, "0" is 19.
constexpr quint32 DIGIT_ROW_FIRST = 10;
constexpr quint32 DIGIT_ROW_LAST = 19;

// The digit 0..9 under a US-layout shifted symbol, or -1.
int shifted_digit(int key) {
  switch (key) {
    case Qt::Key_ParenRight: return 0;
    case Qt::Key_Exclam: return 1;
    case Qt::Key_At: return 2;
    case Qt::Key_NumberSign: return 3;
    case Qt::Key_Dollar: return 4;
    case Qt::Key_Percent: return 5;
    case Qt::Key_AsciiCircum: return 6;
    case Qt::Key_Ampersand: return 7;
    case Qt::Key_Asterisk: return 8;
    case Qt::Key_ParenLeft: return 9;
    default: return -1;
  }
}

// The code `offset` places after `first` in one of the runs of TK_KEY::CODE.
TK_KEY::CODE code_after(TK_KEY::CODE first, int offset) { return static_cast<TK_KEY::CODE>(first + offset); }

TK_KEY::CODE keypad_code(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    return code_after(TK_KEY::KEYPAD_0, key - Qt::Key_0);
  }
  switch (key) {
    case Qt::Key_Plus: return TK_KEY::KEYPAD_PLUS;
    case Qt::Key_Slash: return TK_KEY::KEYPAD_SLASH;
    case Qt::Key_Asterisk: return TK_KEY::KEYPAD_STAR;
    case Qt::Key_Minus: return TK_KEY::KEYPAD_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Comma: return TK_KEY::KEYPAD_DECIMAL;  // the decimal key of layouts with a decimal comma
    default: return TK_KEY::OTHER;  // also the navigation keys of the keypad with NumLock off
  }
}

}  // namespace

TK_KEY::CODE key_code_of(const QKeyEvent& event) {
  const int key = event.key();
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    return TK_KEY::ENTER;
  }
  if (key == Qt::Key_NumLock) {
    return TK_KEY::NUM_LOCK;
  }
  if (modifiers.testFlag(Qt::KeypadModifier)) {
    return keypad_code(key);
  }
  const quint32 scan_code = event.nativeScanCode();
  if (scan_code >= DIGIT_ROW_FIRST && scan_code <= DIGIT_ROW_LAST) {
    return code_after(TK_KEY::MAIN_0, static_cast<int>((scan_code - DIGIT_ROW_FIRST + 1) % 10));
  }
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    return code_after(TK_KEY::MAIN_0, key - Qt::Key_0);
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    return code_after(TK_KEY::F1, key - Qt::Key_F1);
  }
  switch (key) {
    case Qt::Key_Space: return TK_KEY::SPACE;
    case Qt::Key_Backspace: return TK_KEY::BACK_SPACE;
    default: break;
  }
  if (scan_code == 0 && modifiers.testFlag(Qt::ShiftModifier)) {
    const int digit = shifted_digit(key);
    if (digit >= 0) {
      return code_after(TK_KEY::MAIN_0, digit);
    }
  }
  return TK_KEY::OTHER;
}

}  // namespace toolkit
