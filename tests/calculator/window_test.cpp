// The window as built and shown: title, read-only field, the buttons in their cells, the focus after
// every display, a result of 100,000 digits, and an exception inside a handler.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QTimer>

#include "calculator/calculator_fixture.h"
#include "support/widgets.h"
#include "toolkit/tk_table.h"

namespace {

using calculator_test::CALCULATOR;

using Window = CALCULATOR;

TEST_F(Window, HasItsTitleAReadOnlyFieldAndEighteenButtonsInTheTable) {
  EXPECT_EQ(window().windowTitle().toStdString(), "Arbitrary-Precision Integer Calculator");
  EXPECT_TRUE(field().is_read_only());
  EXPECT_EQ(window().findChildren<toolkit::TK_BUTTON*>().size(), 18);

  auto* table = window().findChild<toolkit::TK_TABLE*>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->parentWidget(), &window());
  EXPECT_EQ(table->columns(), 4);
  EXPECT_EQ(table->rows(), 6);

  // What covers each cell: "field" or a button's label.
  const char* const cells[6][4] = {
      {"field", "field", "field", "field"}, {" + ", " - ", " * ", " / "}, {" 7 ", " 8 ", " 9 ", " ^ "},
      {" 4 ", " 5 ", " 6 ", "+/-"},         {" 1 ", " 2 ", " 3 ", " C "}, {" 0 ", " 0 ", " 0 ", " = "},
  };
  for (int row = 1; row <= 6; ++row) {
    for (int column = 1; column <= 4; ++column) {
      toolkit::TK_WIDGET* widget = table->item_at(column, row);
      ASSERT_NE(widget, nullptr) << "cell " << column << "," << row;
      const std::string expected = cells[row - 1][column - 1];
      if (expected == "field") {
        EXPECT_EQ(widget, &field()) << "cell " << column << "," << row;
      } else {
        auto* b = dynamic_cast<toolkit::TK_BUTTON*>(widget);
        ASSERT_NE(b, nullptr) << "cell " << column << "," << row;
        EXPECT_EQ(b->text(), expected) << "cell " << column << "," << row;
      }
    }
  }
  // The wide " 0 " is one button.
  EXPECT_EQ(table->item_at(1, 6), table->item_at(3, 6));
}

TEST_F(Window, FieldHasTheFocusAfterEveryDisplay) {
  struct STEP {
    const char* what;
    std::function<void()> act;
  };
  const auto click = [this](const char* presses) { return [this, presses] { press(presses); }; };
  const auto type = [this](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return [this, k, m] { key(k, m); };
  };
  const STEP steps[] = {
      {"digit", click("1")},
      {"negate", click("~")},
      {"operator", click("+")},
      {"main-keyboard digit", type(Qt::Key_2)},
      {"keypad digit", type(Qt::Key_3, Qt::KeypadModifier)},
      {"keypad operator", type(Qt::Key_Asterisk, Qt::KeypadModifier)},
      {"back space on an operator", type(Qt::Key_Backspace)},
      {"back space on a number", type(Qt::Key_Backspace)},
      {"equals", click("=")},
      {"clear", click("C")},
      {"refusal", click("7/0=")},
      {"Enter", type(Qt::Key_Enter, Qt::KeypadModifier)},
  };
  for (const STEP& s : steps) {
    // Away from the field first, as a click on a button takes the focus.
    button(" ^ ").setFocus();
    ASSERT_TRUE(button(" ^ ").hasFocus()) << s.what;
    s.act();
    EXPECT_TRUE(field().has_focus()) << s.what;
    if (text() != "Not supported...") {
      EXPECT_EQ(field().caret_position(), static_cast<int>(text().size()) + 1) << s.what;
    }
  }
}

// The first display runs before the window is shown; the field takes the focus from the first
// display after it is shown.
TEST(WindowBeforeShow, DisplayBeforeShowTakesNoFocus) {
  calculator_test::shared_application();
  auto* window = new calculator::DEMO_WINDOW;
  window->make();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->number_field().has_focus());
  EXPECT_EQ(window->number_field().text(), "");
  EXPECT_TRUE(window->stack().empty());
  EXPECT_EQ(window->number().out(), "0");
  window->destroy();
  test_support::flush_deletions();
}

TEST_F(Window, ShowsAResultOfOneHundredThousandDigitsWhole) {
  press("10^100000=");
  const std::string power = "1" + std::string(100'000, '0');
  EXPECT_EQ(text().size(), power.size());
  EXPECT_EQ(text(), power);
  EXPECT_EQ(field().caret_position(), 100'002);
  key(Qt::Key_Backspace);
  EXPECT_EQ(text(), power.substr(0, power.size() - 1));
  press("7");
  EXPECT_EQ(text(), power.substr(0, power.size() - 1) + "7");
  press("-");
  EXPECT_EQ(text(), power.substr(0, power.size() - 1) + "7-");
}

// "2 ^ 4294967295 =": the power's size estimate is past the limb bound. The handler ends with the
// exception, the toolkit reports it, and the calculator goes on from the state the fold left.
TEST_F(Window, ExceptionInAHandlerIsReportedAndTheCalculatorGoesOn) {
  press("2^4294967295");
  ASSERT_EQ(text(), "2^4294967295");

  QObject context;
  bool report_shown = false;
  std::string report_title;
  std::string report_text;
  QTimer::singleShot(0, &context, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    report_shown = true;
    report_title = dialog->windowTitle().toStdString();
    if (auto* description = dialog->findChild<QLabel*>("description")) {
      report_text = description->text().toStdString();
    }
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
      if (b->text() == "Continue") {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "the report has no Continue button";
    dialog->close();
  });
  testing::internal::CaptureStderr();
  press("=");
  const std::string error_output = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(report_shown);
  EXPECT_EQ(report_title, "Exception");
  // Plain words first, then the exception's kind and message as they are.
  EXPECT_EQ(report_text,
            "The result is too large to compute: a number can have at most 4,294,967,232 bits, about 1.29 billion "
            "decimal digits.\n\nOperating system signal\nAbort");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_NE(error_output.find("gmp: overflow in mpz type\n"), std::string::npos) << error_output;
  EXPECT_EQ(error_output.find("gmp: overflow in mpz type\n"), error_output.rfind("gmp: overflow in mpz type\n"))
      << error_output;
  EXPECT_TRUE(window().isVisible());
  // The entry that " = " appended is still there; the number and the display are as before.
  EXPECT_EQ(stack(), "2^ 4294967295+");
  EXPECT_EQ(number(), "4294967295");
  EXPECT_EQ(text(), "2^4294967295");

  press("1");
  EXPECT_EQ(text(), "2^4294967295+42949672951");
  press("C");
  press("2^10=");
  EXPECT_EQ(text(), "1024");
}

}  // namespace
