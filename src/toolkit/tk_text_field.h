// TK_TEXT_FIELD: a single-line text field that holds text of any length. Positions count
// characters from 1; the caret position count + 1 is after the last character.
#pragma once

#include <functional>
#include <string>

#include <QLineEdit>

#include "toolkit/tk_action_sequence.h"
#include "toolkit/tk_key.h"
#include "toolkit/tk_widget.h"

namespace toolkit {

class TK_TEXT_FIELD : public QLineEdit, public TK_WIDGET {
 public:
  TK_TEXT_FIELD();

  using TK_WIDGET::destroy;

  // The user can no longer change the text; the field still takes the focus and key presses.
  void disable_edit();

  // Adds an action called with every key press that reaches the field, after the field's
  // own handling of the key.
  void add_key_press_action(std::function<void(const TK_KEY&)> action);

  // Replaces the whole text; the caret goes after the last character.
  void set_text(const std::string& text);
  [[nodiscard]] std::string text() const;

  // Takes the keyboard focus if the field is displayed; does nothing otherwise.
  void set_focus();
  [[nodiscard]] bool has_focus() const;

  // Requires 1 <= position <= count + 1.
  void set_caret_position(int position);
  [[nodiscard]] int caret_position() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TK_ACTION_SEQUENCE<TK_KEY> key_press_actions_;
};

}  // namespace toolkit
