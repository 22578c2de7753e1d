// Helpers shared by the toolkit tests.
#pragma once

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
