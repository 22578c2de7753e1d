// DEMO_WINDOW: the calculator window: a read-only display, 18 buttons and the keyboard, an operand
// stack evaluated strictly from left to right, and the number being typed.
#pragma once

#include <cstdint>
#include <functional>
#include <list>

#include "arithmetic/mpz.h"
#include "runtime/tuple.h"
#include "toolkit/tk_key.h"
#include "toolkit/tk_table.h"
#include "toolkit/tk_text_field.h"
#include "toolkit/tk_titled_window.h"

namespace calculator {

class DEMO_WINDOW : public toolkit::TK_TITLED_WINDOW {
 public:
  // A pending entry: an operand (item 1) and the operator that followed it (item 2).
  using ENTRY = runtime::Ref<runtime::TUPLE>;

  // Creates the hidden window with its title.
  DEMO_WINDOW();

  // Builds the widget tree, binds the buttons, the keys and the close request, and clears.
  void make();

  [[nodiscard]] toolkit::TK_TEXT_FIELD& number_field() const { return *number_field_; }
  [[nodiscard]] const std::list<ENTRY>& stack() const { return stack_; }
  [[nodiscard]] const arithmetic::MPZ& number() const { return number_; }

  // Shows the pending entries and `n`, which becomes the number being typed.
  void display(arithmetic::MPZ n);
  // Empties the stack and the number being typed.
  void clear();
  void on_digit(uint32_t d);
  void on_negate();
  // '+', '-', '*', '/', '^' queue the number being typed; '=' evaluates.
  void on_operator(char c);
  void on_key_press(const toolkit::TK_KEY& key);
  void on_close();

 private:
  static arithmetic::MPZ init_number() { return arithmetic::MPZ(); }
  void add_button(toolkit::TK_TABLE& table, const char* label, int column, int row, int column_span,
                  std::function<void()> action);
  // The number being typed with the digit `d` after it: ten times the number, plus `d` (minus `d`
  // for a negative number). The product of ten is a temporary that is freed on return, so it no
  // longer takes memory while the display converts the result to text.
  [[nodiscard]] arithmetic::MPZ with_digit(uint32_t d) const;
  // The left-to-right fold of the stack; false when a division or power is not supported.
  bool evaluate(arithmetic::MPZ& result) const;
  void on_back_space();

  toolkit::TK_TEXT_FIELD* number_field_ = nullptr;
  std::list<ENTRY> stack_;
  arithmetic::MPZ number_ = init_number();
};

}  // namespace calculator
