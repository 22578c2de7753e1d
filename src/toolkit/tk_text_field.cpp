#include "toolkit/tk_text_field.h"

#include <limits>
#include <utility>

#include <QKeyEvent>

#include "runtime/exceptions.h"

namespace toolkit {

TK_TEXT_FIELD::TK_TEXT_FIELD() : TK_WIDGET(static_cast<QWidget&>(*this)) {
  // Qt's default cuts the text at 32,767 characters.
  setMaxLength(std::numeric_limits<int>::max());
}

void TK_TEXT_FIELD::disable_edit() { setReadOnly(true); }

void TK_TEXT_FIELD::add_key_press_action(std::function<void(const TK_KEY&)> action) {
  key_press_actions_.add(std::move(action));
}

void TK_TEXT_FIELD::set_text(const std::string& text) { setText(QString::fromStdString(text)); }

std::string TK_TEXT_FIELD::text() const { return QLineEdit::text().toStdString(); }

void TK_TEXT_FIELD::set_focus() {
  if (is_displayed()) {
    setFocus(Qt::OtherFocusReason);
  }
}

bool TK_TEXT_FIELD::has_focus() const { return hasFocus(); }

void TK_TEXT_FIELD::set_caret_position(int position) {
  if (position < 1 || position > QLineEdit::text().size() + 1) {
    runtime::raise("TK_TEXT_FIELD: caret position " + std::to_string(position) + " outside 1.." +
                   std::to_string(QLineEdit::text().size() + 1));
  }
  setCursorPosition(position - 1);
}

int TK_TEXT_FIELD::caret_position() const { return cursorPosition() + 1; }

void TK_TEXT_FIELD::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  key_press_actions_.call(TK_KEY(key_code_of(*event)));
}

}  // namespace toolkit
