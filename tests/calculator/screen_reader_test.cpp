// The window as a screen reader reads it over the accessibility bus: a reader process
// (screen_reader.py beside this file, on the system's python3 with pyatspi) finds the window's
// objects, presses buttons through their accessible action and reads the display back. It runs
// where Qt's accessibility is active (scripts/accessibility-bus) and skips elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "calculator/calculator_fixture.h"
#include "support/accessibility.h"

namespace {

using calculator_test::CALCULATOR;

// The reader's own time limit is 240 s; this one ends it should it hang.
constexpr int reader_limit_ms = 300'000;

// What the reader printed: one row of tab-separated fields a line.
using ROWS = std::vector<std::vector<std::string>>;

ROWS rows_of(const QByteArray& output) {
  ROWS rows;
  std::istringstream lines(output.toStdString());
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string field; std::getline(cells, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

ROWS rows_starting(const ROWS& rows, const std::string& kind) {
  ROWS found;
  for (const std::vector<std::string>& row : rows) {
    if (!row.empty() && row[0] == kind) found.push_back(row);
  }
  return found;
}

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
  EXPECT_EQ(announcements[2], (std::vector<std::string>{"announced", "954243", power.substr(0, 16)}));
}

}  // namespace
