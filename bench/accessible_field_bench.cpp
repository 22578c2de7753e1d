// Times what assistive technology asks of a text field through Qt's accessibility, for texts of
// 10, 10^6 and 10^8 digits: a slice of 16 characters in the middle, a character, the count, a
// caret move, the place of a character in view, and the whole text. Also setting the text, and
// one digit more, which sends the text event when accessibility is active: run it on an X server
// with an accessibility bus (scripts/accessibility-bus) to time that, without one for the rest.
// Arguments, if any, are the digit counts to time instead.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QAccessible>
#include <QCoreApplication>
#include <QTest>

#include "toolkit/tk_application.h"
#include "toolkit/tk_text_field.h"
#include "toolkit/tk_titled_window.h"

namespace {

using CLOCK = std::chrono::steady_clock;

// The median of `rounds` runs of `action`, in seconds.
template <class ACTION>
double seconds_of(ACTION&& action, int rounds = 1) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const CLOCK::time_point start = CLOCK::now();
    action();
    times.push_back(std::chrono::duration<double>(CLOCK::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string digits(std::size_t count) {
  std::string text(count, '0');
  for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char>('0' + (i * 7 + i / 13) % 10);
  return text;
}

void print_row(const char* what, std::size_t digits, double seconds) {
  std::printf("%-28s %11zu %12.3f\n", what, digits, seconds * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::stoul(argv[i]));
  if (sizes.empty()) sizes = {10, 1'000'000, 100'000'000};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  toolkit::TK_APPLICATION application;
  application.default_create();
  auto* window = new toolkit::TK_TITLED_WINDOW("bench");
  auto* field = new toolkit::TK_TEXT_FIELD;
  window->put(*field);
  field->disable_edit();
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) return EXIT_FAILURE;
  if (std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != nullptr) {
    (void)QTest::qWaitFor([] { return QAccessible::isActive(); }, 10'000);
  }
  std::printf("accessibility active: %s\n", QAccessible::isActive() ? "yes" : "no");
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(field)->textInterface();
  std::printf("%-28s %11s %12s\n", "query", "digits", "µs");
  for (const std::size_t size : sizes) {
    const std::string number = digits(size);
    // The texts are made before the clock runs.
    std::string text_set = number;
    std::string one_more = number + "7";
    field->set_text("1");
    print_row("set_text", size, seconds_of([&] { field->set_text(std::move(text_set)); }));
    print_row("set_text, one digit more", size, seconds_of([&] { field->set_text(std::move(one_more)); }));
    field->set_text(number);
    field->repaint();
    const int middle = static_cast<int>(size / 2);
    int start = 0;
    int end = 0;
    print_row("text(middle, middle + 16)", size, seconds_of([&] { (void)text->text(middle, middle + 16); }, 101));
    print_row("textAtOffset, character", size,
              seconds_of([&] { (void)text->textAtOffset(middle, QAccessible::CharBoundary, &start, &end); }, 101));
    print_row("characterCount", size, seconds_of([&] { (void)text->characterCount(); }, 101));
    int caret = 0;
    print_row("setCursorPosition", size,
              seconds_of([&] { text->setCursorPosition(caret++ % 2 == 0 ? middle : 0); }, 101));
    print_row("characterRect", size, seconds_of([&] { (void)text->characterRect(0); }, 101));
    print_row("text(0, count)", size, seconds_of([&] { (void)text->text(0, text->characterCount()); }, 3));
    print_row("textAtOffset, word (all)", size,
              seconds_of([&] { (void)text->textAtOffset(middle, QAccessible::WordBoundary, &start, &end); }, 3));
    std::fflush(stdout);
  }
  window->destroy();
  QCoreApplication::processEvents();
  return EXIT_SUCCESS;
}
