// What a blind user hears: the screen reader Orca, run headless by orca_session.py beside this
// file, listens to the calculator program while keys and clicks work it, and its debug log gives
// what it spoke at each step. It runs where the window tests have an accessibility bus
// (scripts/accessibility-bus) and skips elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>

#include "calculator/tab_rows.h"
#include "support/accessibility.h"

namespace {

// Orca's start, then a second and a half a step.
constexpr int session_limit_ms = 120'000;

// What Orca spoke at each step, in order.
struct STEP_SPOKEN {
  std::string step;
  std::vector<std::string> utterances;
};
using SPOKEN = std::vector<STEP_SPOKEN>;

SPOKEN spoken_in(const QByteArray& output) {
  SPOKEN spoken;
  for (const calculator_test::ROW& row : calculator_test::rows_starting(calculator_test::rows_of(output), "spoken")) {
    if (row.size() >= 2) spoken.push_back({row[1], {row.begin() + 2, row.end()}});
  }
  return spoken;
}

// Runs the calculator program under Orca through `steps`.
SPOKEN session(const QStringList& steps) {
  const std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "orca_session.py";
  QProcess orca_session;
  orca_session.start("/usr/bin/python3", QStringList{QString::fromStdString(script.string()), CALCULATOR_PROGRAM} + steps);
  if (!orca_session.waitForFinished(session_limit_ms)) {
    orca_session.kill();
    orca_session.waitForFinished();
    ADD_FAILURE() << "the session did not finish";
  }
  const QByteArray output = orca_session.readAllStandardOutput();
  EXPECT_EQ(orca_session.exitCode(), 0) << output.toStdString() << orca_session.readAllStandardError().toStdString();
  return spoken_in(output);
}

bool said(const SPOKEN& spoken, const std::string& step, const std::string& utterance) {
  return std::any_of(spoken.begin(), spoken.end(), [&](const STEP_SPOKEN& s) {
    return s.step == step && std::find(s.utterances.begin(), s.utterances.end(), utterance) != s.utterances.end();
  });
}

std::string all_of(const SPOKEN& spoken) {
  std::string text;
  for (const STEP_SPOKEN& s : spoken) {
    text += s.step + ":";
    for (const std::string& utterance : s.utterances) text += " \"" + utterance + "\"";
    text += "\n";
  }
  return text;
}

// As for Qt's own read-only line edit: each change of the display is spoken, the result of " = "
// as well.
TEST(OrcaSpeech, SpeaksTheDisplayAfterEachKeyAndClickAsForAReadOnlyLineEdit) {
  if (!test_support::accessibility_required()) GTEST_SKIP() << "no accessibility bus";
  const SPOKEN spoken = session({"key:7", "key:KP_Add", "key:8", "key:Return", "key:9", "click: ^ ", "click: C "});
  ASSERT_FALSE(spoken.empty()) << "the session gave no speech";
  struct HEARD {
    const char* step;
    const char* utterance;
  };
  const HEARD expected[] = {
      {"start", "Arbitrary-Precision Integer Calculator."},
      {"start", "read only text."},
      {"key:7", "7"},
      {"key:KP_Add", "plus"},
      {"key:8", "8"},
      {"key:Return", "15"},
      {"key:9", "9"},
      {"click: ^ ", "159^"},
      {"click: C ", "blank"},
  };
  for (const HEARD& heard : expected) {
    EXPECT_TRUE(said(spoken, heard.step, heard.utterance))
        << "\"" << heard.utterance << "\" at " << heard.step << "; Orca spoke:\n"
        << all_of(spoken);
  }
}

}  // namespace
