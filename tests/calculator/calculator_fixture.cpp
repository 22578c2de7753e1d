/*
 * Holds one lazily made toolkit application for the test process and gives each test its own
 * calculator window. SetUp makes the application before the window, since Qt widgets need one;
 * TearDown destroys the window while the application still exists. A press sequence is turned
 * character by character into button labels, and each button is looked up and clicked in turn.
 */
#include "calculator/calculator_fixture.h"

#include <memory>
#include <stdexcept>

#include "runtime/box.h"
#include "support/widgets.h"

namespace calculator_test {

namespace {

std::unique_ptr<toolkit::TK_APPLICATION>& application_slot() {
  static std::unique_ptr<toolkit::TK_APPLICATION> application;
  return application;
}

// The label of the button that `c` of a press sequence stands for.
std::string label_of(char c) { return c == '~' ? std::string("+/-") : std::string{' ', c, ' '}; }

}  // namespace

toolkit::TK_APPLICATION& shared_application() {
  std::unique_ptr<toolkit::TK_APPLICATION>& application = application_slot();
  if (!application) {
    application = std::make_unique<toolkit::TK_APPLICATION>();
    application->default_create();
  }
  return *application;
}

void release_shared_application() { application_slot().reset(); }

std::string stack_text(const calculator::DEMO_WINDOW& window) {
  std::string text;
  for (const calculator::DEMO_WINDOW::ENTRY& entry : window.stack()) {
    if (!text.empty()) text += ' ';
    // Operand, then operator, with one blank between entries: 12+30*4 leaves "12+ 30*". The cast
    // to a reference throws std::bad_cast if item 1 is not a boxed MPZ.
    text += dynamic_cast<const runtime::BOX<arithmetic::MPZ>&>(*entry->reference_item(1)).item().out();
    text += entry->value<char>(2);
  }
  return text;
}

void CALCULATOR::SetUp() {
  shared_application();
  // As the program makes and shows its window.
  window_ = new calculator::DEMO_WINDOW;
  window_->make();
  ASSERT_TRUE(test_support::show_active(*window_));
}

void CALCULATOR::TearDown() {
  // GoogleTest calls TearDown even when SetUp failed, so window_ may still be null.
  if (window_ != nullptr) {
    window_->destroy();
    test_support::flush_deletions();
  }
}

toolkit::TK_BUTTON& CALCULATOR::button(std::string_view label) const {
  for (toolkit::TK_BUTTON* b : window_->findChildren<toolkit::TK_BUTTON*>()) {
    if (b->text() == label) return *b;
  }
  ADD_FAILURE() << "no button \"" << label << "\"";
  throw std::runtime_error("no button");
}

void CALCULATOR::press(std::string_view sequence) const {
  for (const char c : sequence) {
    if (c == ' ') continue;
    QTest::mouseClick(&button(label_of(c)), Qt::LeftButton);
  }
}

}  // namespace calculator_test
