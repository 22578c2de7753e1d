// TK_BUTTON: a push button with a label; a click calls its select actions. It fills the cells
// it covers in a table.
#pragma once

#include <functional>
#include <string>

#include <QPushButton>

#include "toolkit/tk_action_sequence.h"
#include "toolkit/tk_widget.h"

namespace toolkit {

class TK_BUTTON : public QPushButton, public TK_WIDGET {
 public:
  // The label is shown as it is ("&" included).
  TK_BUTTON(const std::string& label, std::function<void()> select_action);

  using TK_WIDGET::destroy;

  // Adds an action called after those already there.
  void add_select_action(std::function<void()> action);

  // The label.
  [[nodiscard]] std::string text() const;

 private:
  TK_ACTION_SEQUENCE<> select_actions_;
};

}  // namespace toolkit
