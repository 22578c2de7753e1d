// The fixture of the window tests: a calculator window made and shown as the program does, driven
// through clicks on its buttons and key presses on its number field.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <QTest>

#include "calculator/demo_window.h"
#include "toolkit/tk_application.h"
#include "toolkit/tk_button.h"

namespace calculator_test {

// The application of the window tests, made on first use: a test program that runs the whole
// calculator in a child process must find no application there.
toolkit::TK_APPLICATION& shared_application();
// Deletes the shared application if it was made; the test program's main calls it last.
void release_shared_application();

// The display text of a window's stack: each entry's operand and operator, blank-separated.
std::string stack_text(const calculator::DEMO_WINDOW& window);

class CALCULATOR : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  [[nodiscard]] calculator::DEMO_WINDOW& window() const { return *window_; }
  [[nodiscard]] toolkit::TK_TEXT_FIELD& field() const { return window_->number_field(); }
  // The field's text.
  [[nodiscard]] std::string text() const { return field().text(); }
  [[nodiscard]] std::string stack() const { return stack_text(*window_); }
  [[nodiscard]] std::string number() const { return window_->number().out(); }

  // The button with this label (blanks included); fails the test when there is none.
  [[nodiscard]] toolkit::TK_BUTTON& button(std::string_view label) const;
  // Clicks the buttons of `sequence`, one character a button: the digits, + - * / ^ =, C for " C "
  // and ~ for "+/-"; blanks are skipped.
  void press(std::string_view sequence) const;
  // Presses `key` on the number field.
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::keyClick(&field(), key, modifiers);
  }

 private:
  calculator::DEMO_WINDOW* window_ = nullptr;
};

}  // namespace calculator_test
