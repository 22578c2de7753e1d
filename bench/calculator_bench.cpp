// Times the calculator window from the click to the finished repaint: " = " for results of 10^6,
// 10^7 and 10^8 digits (10 ^ (d - 1)), then one digit typed after each, then " C ". The times of
// " = " and the digit are set against the floor, GMP's own mpz_get_str of the same number, as a
// ratio. The peak resident memory of the largest case is given per digit, above the size of the
// idle window. Run it on a real window (QT_QPA_PLATFORM=xcb under an X server); without a
// platform set it takes the offscreen one. bench/display_with_listener.sh runs it on an
// accessibility bus with a screen reader's client listening. Arguments, if any, are the digit
// counts to time instead.
#include <gmp.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTest>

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

// Resident memory now, and its peak so far, in bytes.
double resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      double kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

double peak_resident_bytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024;
}

// GMP's own decimal text of 10^(digits - 1): the floor of a display of that number.
double floor_seconds(unsigned long digits) {
  mpz_t power;
  mpz_init(power);
  mpz_ui_pow_ui(power, 10, digits - 1);
  char* text = nullptr;
  const double seconds = seconds_of([&] { text = mpz_get_str(nullptr, 10, power); });
  if (std::string(text, 2) != (digits > 1 ? "10" : "1")) std::exit(EXIT_FAILURE);
  void (*free_function)(void*, size_t) = nullptr;
  mp_get_memory_functions(nullptr, nullptr, &free_function);
  free_function(text, digits + 1);
  mpz_clear(power);
  return seconds;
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
  // The click, then the repaint it causes.
  [[nodiscard]] double seconds_to_repaint(char c) const {
    return seconds_of([&] {
      press(std::string(1, c));
      window_->number_field().repaint();
    });
  }
  [[nodiscard]] std::size_t text_size() const { return window_->number_field().text().size(); }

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

int main(int argc, char** argv) {
  std::vector<unsigned long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::stoul(argv[i]));
  if (sizes.empty()) sizes = {100'000'000, 10'000'000, 1'000'000};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  toolkit::TK_APPLICATION application;
  application.default_create();
  CALCULATOR calculator;
  QCoreApplication::processEvents();
  const double idle = resident_bytes();

  std::printf("%-11s %9s %9s %7s %9s %7s %9s %13s\n", "digits", "floor s", "\" = \" s", "ratio", "digit s", "ratio",
              "\" C \" s", "peak B/digit");
  // The largest first, so that the peak memory is its own.
  std::sort(sizes.rbegin(), sizes.rend());
  bool first = true;
  for (const unsigned long digits : sizes) {
    calculator.press("C10^" + std::to_string(digits - 1));
    QCoreApplication::processEvents();
    const double equals = calculator.seconds_to_repaint('=');
    check(calculator.text_size() == digits, "the power");
    const double digit = calculator.seconds_to_repaint('7');
    check(calculator.text_size() == digits + 1, "the digit after the power");
    const double clear = calculator.seconds_to_repaint('C');
    check(calculator.text_size() == 0, "the cleared display");
    const double peak = (peak_resident_bytes() - idle) / static_cast<double>(digits);
    QCoreApplication::processEvents();
    const double floor = floor_seconds(digits);
    char peak_text[32] = "";
    if (first) std::snprintf(peak_text, sizeof peak_text, "%.2f", peak);
    std::printf("%-11lu %9.3f %9.3f %7.2f %9.3f %7.2f %9.3f %13s\n", digits, floor, equals, equals / floor, digit,
                digit / floor, clear, peak_text);
    std::fflush(stdout);
    first = false;
  }
  return EXIT_SUCCESS;
}
