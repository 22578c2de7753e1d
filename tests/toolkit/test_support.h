// Helpers shared by the toolkit tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "support/widgets.h"
#include "toolkit/tk_table.h"
#include "toolkit/tk_text_field.h"
#include "toolkit/tk_titled_window.h"

namespace toolkit_test {

// Digits in no repeating pattern that a wrong stretch of them could match.
inline std::string digits(std::size_t count) {
  std::string text(count, '0');
  uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (char& c : text) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    c = static_cast<char>('0' + (state >> 33) % 10);
  }
  return text;
}

// A window whose whole content is a column of `count` fields; destroyed at the end of the test.
struct FIELD_WINDOW {
  explicit FIELD_WINDOW(int count) {
    auto* table = new toolkit::TK_TABLE;
    table->resize(1, count);
    for (int row = 1; row <= count; ++row) {
      auto* field = new toolkit::TK_TEXT_FIELD;
      table->put(*field, 1, row, 1, 1);
      fields.push_back(field);
    }
    window->put(*table);
  }
  FIELD_WINDOW(const FIELD_WINDOW&) = delete;
  FIELD_WINDOW& operator=(const FIELD_WINDOW&) = delete;
  ~FIELD_WINDOW() {
    window->destroy();
    test_support::flush_deletions();
  }

  toolkit::TK_TITLED_WINDOW* window = new toolkit::TK_TITLED_WINDOW("fields");
  std::vector<toolkit::TK_TEXT_FIELD*> fields;
};

// What a test saw of an exception report.
struct REPORT_SEEN {
  bool shown = false;
  std::string object_name;
  std::string description;
};

// Once the next modal dialog runs, records it into `seen` and presses its button `answer`
// ("continue" or "quit"). Nothing happens after `context` is gone.
inline void answer_report(const QObject& context, REPORT_SEEN& seen, const char* answer) {
  QTimer::singleShot(0, &context, [&seen, answer] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) {
      return;
    }
    seen.shown = true;
    seen.object_name = dialog->objectName().toStdString();
    if (auto* description = dialog->findChild<QLabel*>("description")) {
      seen.description = description->text().toStdString();
    }
    if (auto* button = dialog->findChild<QPushButton*>(answer)) {
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      dialog->close();
    }
  });
}

}  // namespace toolkit_test
