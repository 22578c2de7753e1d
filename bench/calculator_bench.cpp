// Times the calculator window on the offscreen platform: " = " for a power of ten of 10^4, 10^5
// and 10^6 digits, then one digit typed after it, each from the click to the field's text being
// set, with the parts of the work (power, decimal text, setting the text) and the repaint that
// follows timed on their own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTest>

#include "arithmetic/mpz.h"
#include "calculator/demo_window.h"
#include "toolkit/tk_application.h"
#include "toolkit/tk_button.h"

namespace {

using CLOCK = std::chrono::steady_clock;

template <class ACTION>
double seconds_of(ACTION&& action) {
  const CLOCK::time_point start = CLOCK::now();
  action();
  return std::chrono::duration<double>(CLOCK::now() - start).count();
}

struct FIGURES {
  double best = 0;
  double median = 0;
};

FIGURES figures_of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

class CALCULATOR {
 public:
  CALCULATOR() {
    window_->make();
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_)) {
      std::fputs("the window was not shown\n", stderr);
      std::exit(EXIT_FAILURE);
    }
  }
  CALCULATOR(const CALCULATOR&) = delete;
  CALCULATOR& operator=(const CALCULATOR&) = delete;
  ~CALCULATOR() { window_->destroy(); }

  // Clicks the buttons of `sequence`: digits and + - * / ^ = C.
  void press(const std::string& sequence) const {
    for (const char c : sequence) QTest::mouseClick(button(c), Qt::LeftButton);
  }
  [[nodiscard]] std::size_t text_size() const { return window_->number_field().text().size(); }
  [[nodiscard]] toolkit::TK_TEXT_FIELD& field() const { return window_->number_field(); }

 private:
  [[nodiscard]] toolkit::TK_BUTTON* button(char c) const {
    const std::string label{' ', c, ' '};
    for (toolkit::TK_BUTTON* b : window_->findChildren<toolkit::TK_BUTTON*>()) {
      if (b->text() == label) return b;
    }
    std::fprintf(stderr, "no button \"%s\"\n", label.c_str());
    std::exit(EXIT_FAILURE);
  }

  calculator::DEMO_WINDOW* window_ = new calculator::DEMO_WINDOW;
};

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "unexpected display: %s\n", what);
    std::exit(EXIT_FAILURE);
  }
}

}  // namespace

int main() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  toolkit::TK_APPLICATION application;
  application.default_create();
  CALCULATOR calculator;

  std::printf("%-8s %5s  %-22s %-22s   %-10s %-12s %-10s %-10s\n", "digits", "runs", "\" = \" best / median",
              "digit after best / med", "power", "decimal text", "set text", "repaint");
  for (const uint32_t exponent : {10'000U, 100'000U, 1'000'000U}) {
    const int runs = exponent < 1'000'000 ? 7 : 3;
    std::vector<double> equals_times, digit_times, paint_times, power_times, text_times, set_text_times;
    for (int run = 0; run < runs; ++run) {
      calculator.press("C10^" + std::to_string(exponent));
      // Each click is timed alone: the repaints of earlier displays happen before it.
      QCoreApplication::processEvents();
      equals_times.push_back(seconds_of([&] { calculator.press("="); }));
      check(calculator.text_size() == exponent + 1, "the power");
      paint_times.push_back(seconds_of([] { QCoreApplication::processEvents(); }));
      digit_times.push_back(seconds_of([&] { calculator.press("7"); }));
      check(calculator.text_size() == exponent + 2, "the digit after the power");
      QCoreApplication::processEvents();

      // The parts, on their own.
      arithmetic::MPZ power;
      power_times.push_back(seconds_of([&] { power = arithmetic::MPZ().plus_natural(10).power(exponent); }));
      std::string text;
      text_times.push_back(seconds_of([&] { text = power.out(); }));
      set_text_times.push_back(seconds_of([&] { calculator.field().set_text(text); }));
    }
    const FIGURES equals = figures_of(equals_times), digit = figures_of(digit_times);
    std::printf("%-8u %5d  %8.3f s / %8.3f s  %8.3f s / %8.3f s   %8.3f s %10.3f s %8.3f s %8.3f s\n",
                exponent + 1, runs, equals.best, equals.median, digit.best, digit.median,
                figures_of(power_times).median, figures_of(text_times).median, figures_of(set_text_times).median,
                figures_of(paint_times).median);
  }
  return EXIT_SUCCESS;
}
