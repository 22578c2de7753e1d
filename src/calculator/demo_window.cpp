#include "calculator/demo_window.h"

#include <string>
#include <utility>

#include "runtime/box.h"
#include "toolkit/tk_application.h"
#include "toolkit/tk_button.h"

namespace calculator {

using arithmetic::MPZ;

namespace {

const MPZ& operand_of(const DEMO_WINDOW::ENTRY& entry) {
  // The reference points into the box that the entry holds, so it must not outlive the entry; an
  // item of another type makes the cast throw.
  return dynamic_cast<const runtime::BOX<MPZ>&>(*entry->reference_item(1)).item();
}

char operator_of(const DEMO_WINDOW::ENTRY& entry) { return entry->value<char>(2); }

// Appends `more`. Into an empty `text` it is moved, not copied, which saves a copy of a long number.
void append(std::string& text, std::string&& more) {
  if (text.empty()) {
    text = std::move(more);
  } else {
    text += more;
  }
}

}  // namespace

DEMO_WINDOW::DEMO_WINDOW() : TK_TITLED_WINDOW("Arbitrary-Precision Integer Calculator") {}

void DEMO_WINDOW::make() {
  number_field_ = new toolkit::TK_TEXT_FIELD;
  number_field_->disable_edit();
  number_field_->add_key_press_action([this](const toolkit::TK_KEY& key) { on_key_press(key); });

  auto* table = new toolkit::TK_TABLE;
  table->resize(4, 6);
  table->put(*number_field_, 1, 1, 4, 1);

  const auto digit = [this](uint32_t d) { return [this, d] { on_digit(d); }; };
  const auto operation = [this](char c) { return [this, c] { on_operator(c); }; };
  add_button(*table, " + ", 1, 2, 1, operation('+'));
  add_button(*table, " - ", 2, 2, 1, operation('-'));
  add_button(*table, " * ", 3, 2, 1, operation('*'));
  add_button(*table, " / ", 4, 2, 1, operation('/'));
  add_button(*table, " 7 ", 1, 3, 1, digit(7));
  add_button(*table, " 8 ", 2, 3, 1, digit(8));
  add_button(*table, " 9 ", 3, 3, 1, digit(9));
  add_button(*table, " ^ ", 4, 3, 1, operation('^'));
  add_button(*table, " 4 ", 1, 4, 1, digit(4));
  add_button(*table, " 5 ", 2, 4, 1, digit(5));
  add_button(*table, " 6 ", 3, 4, 1, digit(6));
  add_button(*table, "+/-", 4, 4, 1, [this] { on_negate(); });
  add_button(*table, " 1 ", 1, 5, 1, digit(1));
  add_button(*table, " 2 ", 2, 5, 1, digit(2));
  add_button(*table, " 3 ", 3, 5, 1, digit(3));
  add_button(*table, " C ", 4, 5, 1, [this] { clear(); });
  add_button(*table, " 0 ", 1, 6, 3, digit(0));
  add_button(*table, " = ", 4, 6, 1, operation('='));

  put(*table);
  add_close_request_action([this] { on_close(); });
  stack_.clear();
  clear();
}

void DEMO_WINDOW::add_button(toolkit::TK_TABLE& table, const char* label, int column, int row, int column_span,
                             std::function<void()> action) {
  table.put(*new toolkit::TK_BUTTON(label, std::move(action)), column, row, column_span, 1);
}

void DEMO_WINDOW::display(MPZ n) {
  // `n` is passed by value. It replaces the number being typed before any text is made, so the old
  // number's memory is already freed while the texts are converted.
  number_ = std::move(n);
  const MPZ zero;
  std::string text;
  for (const ENTRY& entry : stack_) {
    append(text, operand_of(entry).out());
    text += operator_of(entry);
  }
  // A zero is left out: after 12 and '+' the field reads "12+", and a zero result leaves it empty.
  if (!number_.is_equal(zero)) append(text, number_.out());
  // Caret positions count from 1, so for "12+" the caret goes to 4, behind the last character.
  const auto after_last = static_cast<int64_t>(text.size()) + 1;
  number_field_->set_text(std::move(text));
  // The key action is bound to this field, so it needs the focus for typing to go on after a
  // button click.
  number_field_->set_focus();
  number_field_->set_caret_position(after_last);
}

void DEMO_WINDOW::clear() {
  stack_.clear();
  display(MPZ());
}

void DEMO_WINDOW::on_digit(uint32_t d) { display(with_digit(d)); }

MPZ DEMO_WINDOW::with_digit(uint32_t d) const {
  const MPZ tenfold = number_.product_natural(10);
  // A negative number must grow away from zero: -12 with the digit 3 gives -120 - 3 = -123.
  return number_ >= MPZ() ? tenfold.plus_natural(d) : tenfold.minus_natural(d);
}

void DEMO_WINDOW::on_negate() { display(number_.opposite()); }

void DEMO_WINDOW::on_operator(char c) {
  if (c != '=') {
    stack_.push_back(runtime::TUPLE::of(MPZ::shared(number_), c));
    display(MPZ());
    return;
  }
  // This '+' only fills the entry's second item; evaluate() applies an operator on reaching the
  // next operand, and none follows.
  stack_.push_back(runtime::TUPLE::of(MPZ::shared(number_), '+'));
  MPZ result;
  const bool supported = evaluate(result);
  stack_.clear();
  display(result);
  if (!supported) {
    clear();
    // Set after clear(), whose display() would overwrite the message.
    number_field_->set_text("Not supported...");
  }
}

// Operators have no precedence: 2 + 3 * 4 is held as (2,+), (3,*), (4,+) and gives 2, then 5, then
// 20. On false, `result` keeps the value reached before the refused step.
bool DEMO_WINDOW::evaluate(MPZ& result) const {
  const MPZ zero;
  char previous = '\0';
  bool first = true;
  for (const ENTRY& entry : stack_) {
    const MPZ operand = operand_of(entry);
    if (first) {
      result = operand;
      first = false;
    } else {
      switch (previous) {
        case '+': result = result.plus(operand); break;
        case '-': result = result.minus(operand); break;
        case '*': result = result.product(operand); break;
        case '/':
          if (operand.is_equal(zero)) return false;
          result = result.quotient(operand);
          break;
        case '^':
          if (!operand.fits_natural_32()) return false;
          result = result.power(operand.to_natural_32());
          break;
        default: break;
      }
    }
    previous = operator_of(entry);
  }
  return true;
}

void DEMO_WINDOW::on_key_press(const toolkit::TK_KEY& key) {
  using toolkit::TK_KEY;
  const TK_KEY::CODE code = key.code();
  if (code >= TK_KEY::MAIN_0 && code <= TK_KEY::MAIN_9) {
    on_digit(static_cast<uint32_t>(code - TK_KEY::MAIN_0));
  } else if (code >= TK_KEY::KEYPAD_0 && code <= TK_KEY::KEYPAD_9) {
    on_digit(static_cast<uint32_t>(code - TK_KEY::KEYPAD_0));
  } else {
    switch (code) {
      case TK_KEY::KEYPAD_PLUS: on_operator('+'); break;
      case TK_KEY::KEYPAD_SLASH: on_operator('/'); break;
      case TK_KEY::KEYPAD_STAR: on_operator('*'); break;
      case TK_KEY::KEYPAD_MINUS: on_operator('-'); break;
      case TK_KEY::BACK_SPACE: on_back_space(); break;
      case TK_KEY::ENTER: on_operator('='); break;
      default: break;
    }
  }
}

// Drops the last digit typed; with nothing typed, takes the newest entry back for editing.
void DEMO_WINDOW::on_back_space() {
  if (!number_.is_equal(MPZ())) {
    display(number_.quotient_natural(10));
  } else if (!stack_.empty()) {
    // Copied before pop_back() drops the entry that holds it; the operator goes too, so "12+"
    // becomes 12 again.
    const MPZ operand = operand_of(stack_.back());
    stack_.pop_back();
    display(operand);
  }
}

void DEMO_WINDOW::on_close() {
  destroy();
  toolkit::TK_APPLICATION::current()->destroy();
}

}  // namespace calculator
