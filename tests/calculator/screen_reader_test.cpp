// The window as a screen reader reads it over the accessibility bus: a reader process
// (screen_reader.py beside this file, on the system's python3 with pyatspi) finds the window's
// objects, presses buttons through their accessible action and reads the display back. It runs
// where Qt's accessibility is active (scripts/accessibility-bus) and skips elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "calculator/calculator_fixture.h"
#include "calculator/tab_rows.h"
#include "support/accessibility.h"
#include "support/sanitizer.h"

namespace {

using calculator_test::CALCULATOR;
using calculator_test::ROWS;
using calculator_test::rows_of;
using calculator_test::rows_starting;

// The reader's own time limit is 400 s; this one ends it should it hang.
constexpr int reader_limit_ms = 450'000;

class ScreenReader : public CALCULATOR {
 protected:
  void SetUp() override {
    calculator_test::shared_application();
    if (!test_support::accessibility_active()) {
      if (test_support::accessibility_required()) FAIL() << "accessibility is not active on the accessibility bus";
      GTEST_SKIP() << "accessibility is not active (no accessibility bus)";
    }
    CALCULATOR::SetUp();
  }

  // Runs the reader on this process's objects with `commands`; the event loop serves its calls.
  ROWS read(const QStringList& commands) {
    const std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "screen_reader.py";
    QProcess reader;
    QEventLoop loop;
    QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(reader_limit_ms, &loop, &QEventLoop::quit);
    reader.start("/usr/bin/python3",
                 QStringList{QString::fromStdString(script.string()), QCoreApplication::applicationName()} + commands);
    loop.exec();
    if (reader.state() != QProcess::NotRunning) {
      reader.kill();
      reader.waitForFinished();
      ADD_FAILURE() << "the reader did not finish";
    }
    const QByteArray output = reader.readAllStandardOutput();
    EXPECT_EQ(reader.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(reader.exitCode(), 0) << output.toStdString() << reader.readAllStandardError().toStdString();
    return rows_of(output);
  }
};

TEST_F(ScreenReader, ReadsTheDisplayAfterPressingTheButtonsThroughTheBus) {
  const ROWS rows = read({"press:7+8=", "tree", "press:C2^10=", "press:C9^1000000="});
  const ROWS displays = rows_starting(rows, "display");
  const ROWS announcements = rows_starting(rows, "announced");
  ASSERT_EQ(displays.size(), 3U);
  ASSERT_EQ(announcements.size(), 3U);

  // After 7 + 8 =: the display is one text object reading "15", read-only; the buttons by name.
  EXPECT_EQ(displays[0], (std::vector<std::string>{"display", "2", "15", "15", "2"}));
  EXPECT_EQ(announcements[0], (std::vector<std::string>{"announced", "2", "15"}));
  std::map<std::string, int> roles;
  std::vector<std::string> buttons;
  for (const std::vector<std::string>& object : rows_starting(rows, "object")) {
    ASSERT_EQ(object.size(), 5U);
    ++roles[object[1]];
    if (object[1] == "push button") buttons.push_back(object[2]);
    if (object[1] == "text") {
      EXPECT_EQ(object[3], "15");
      EXPECT_NE(object[4].find("read only"), std::string::npos) << object[4];
      EXPECT_NE(object[4].find("focusable"), std::string::npos) << object[4];
    }
  }
  EXPECT_EQ(roles["text"], 1);
  EXPECT_EQ(buttons, (std::vector<std::string>{" + ", " - ", " * ", " / ", " 7 ", " 8 ", " 9 ", " ^ ", " 4 ", " 5 ",
                                               " 6 ", "+/-", " 1 ", " 2 ", " 3 ", " C ", " 0 ", " = "}));

  EXPECT_EQ(displays[1], (std::vector<std::string>{"display", "4", "1024", "1024", "4"}));

  // A result of 954,243 digits: its count, head and tail, as the field holds them.
  const std::string power = text();
  ASSERT_EQ(power.size(), 954'243U);
  EXPECT_EQ(displays[2], (std::vector<std::string>{"display", "954243", power.substr(0, 16),
                                                   power.substr(power.size() - 16), "954243"}));
  // The event carries the first 32,767 digits; the count and slices give the rest.
  EXPECT_EQ(announcements[2], (std::vector<std::string>{"announced", "32767", power.substr(0, 16)}));
}

// The display is read-only to a screen reader too: every edit through its editable-text interface
// is refused, so that it never shows a number that the calculator does not hold.
TEST_F(ScreenReader, EditsOfTheDisplayAreRefused) {
  const ROWS displays = rows_starting(read({"press:12", "edit", "press:3"}), "display");
  ASSERT_EQ(displays.size(), 3U);
  EXPECT_EQ(displays[1], (std::vector<std::string>{"display", "2", "12", "12", "2"}));
  EXPECT_EQ(displays[2], (std::vector<std::string>{"display", "3", "123", "123", "3"}));
  EXPECT_EQ(number(), "123");
}

// A result whose text is larger than the bus takes in one message, 128 MiB: the events about it
// stay small, so the calculator stays on the bus, and its count and slices read true.
TEST_F(ScreenReader, StaysOnTheBusThroughAResultPastTheBusLimit) {
  if (test_support::under_sanitizer) GTEST_SKIP() << "a result of 140 million digits is left to the normal build";
  const ROWS rows = read({"press:9^147000000=", "press:C", "tree"});
  const ROWS displays = rows_starting(rows, "display");
  ASSERT_EQ(displays.size(), 2U);
  // 9^147000000 has 140,273,649 digits.
  EXPECT_EQ(displays[0],
            (std::vector<std::string>{"display", "140273649", "7719350426830719", "9124634680000001", "140273649"}));
  EXPECT_EQ(rows_starting(rows, "announced")[0], (std::vector<std::string>{"announced", "32767", "7719350426830719"}));
  EXPECT_EQ(displays[1], (std::vector<std::string>{"display", "0", "", "", "0"}));
  EXPECT_EQ(rows_starting(rows, "object").size(), 22U) << "the application, its window, the table, the display "
                                                          "and the 18 buttons";
}

}  // namespace
