// Text fields: read-only editing, text of any length, focus, 1-based caret positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QTest>

#include "runtime/exceptions.h"
#include "test_support.h"
#include "toolkit/tk_table.h"
#include "toolkit/tk_text_field.h"
#include "toolkit/tk_titled_window.h"

using namespace toolkit;

namespace {

// A window whose whole content is a column of `count` fields; destroyed at the end of the test.
struct FIELD_WINDOW {
  explicit FIELD_WINDOW(int count) {
    auto* table = new TK_TABLE;
    table->resize(1, count);
    for (int row = 1; row <= count; ++row) {
      auto* field = new TK_TEXT_FIELD;
      table->put(*field, 1, row, 1, 1);
      fields.push_back(field);
    }
    window->put(*table);
  }
  FIELD_WINDOW(const FIELD_WINDOW&) = delete;
  FIELD_WINDOW& operator=(const FIELD_WINDOW&) = delete;
  ~FIELD_WINDOW() {
    window->destroy();
    toolkit_test::flush_deletions();
  }

  TK_TITLED_WINDOW* window = new TK_TITLED_WINDOW("fields");
  std::vector<TK_TEXT_FIELD*> fields;
};

TEST(TextField, ReadOnlyFieldGetsKeyPressesButKeepsItsText) {
  struct CASE {
    bool read_only;
    std::string text_after;
  };
  for (const CASE& c : {CASE{false, "71"}, CASE{true, "7"}}) {
    FIELD_WINDOW w(1);
    TK_TEXT_FIELD& field = *w.fields[0];
    if (c.read_only) {
      field.disable_edit();
    }
    std::vector<int32_t> codes;
    field.add_key_press_action([&codes](const TK_KEY& key) { codes.push_back(key.code()); });
    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    field.set_text("7");
    QTest::keyClicks(&field, "12");
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), c.text_after) << "read only: " << c.read_only;
    EXPECT_EQ(codes, (std::vector<int32_t>{2, 3, 40})) << "read only: " << c.read_only;
  }
}

TEST(TextField, HoldsTextOfAnyLength) {
  FIELD_WINDOW w(1);
  TK_TEXT_FIELD& field = *w.fields[0];
  field.disable_edit();
  std::string text(1'000'000, '0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char>('0' + i % 10);
  }
  field.set_text(text);
  EXPECT_EQ(field.text(), text);
  EXPECT_EQ(field.caret_position(), 1'000'001);
}

TEST(TextField, TakesTheFocusOnlyWhileDisplayed) {
  FIELD_WINDOW w(2);
  TK_TEXT_FIELD& first = *w.fields[0];
  TK_TEXT_FIELD& second = *w.fields[1];
  first.disable_edit();
  second.disable_edit();
  second.set_focus();
  EXPECT_FALSE(second.has_focus());

  ASSERT_TRUE(toolkit_test::show_active(*w.window));
  // Had the hidden field kept the request, it would have the focus now, not the first one.
  EXPECT_TRUE(first.has_focus());
  EXPECT_FALSE(second.has_focus());

  second.set_focus();
  EXPECT_TRUE(second.has_focus());
  EXPECT_FALSE(first.has_focus());
}

TEST(TextField, CaretPositionsCountFromOne) {
  FIELD_WINDOW w(1);
  TK_TEXT_FIELD& field = *w.fields[0];
  field.disable_edit();
  field.set_text("12345");
  EXPECT_EQ(field.caret_position(), 6);
  for (int position : {1, 3, 6}) {
    field.set_caret_position(position);
    EXPECT_EQ(field.caret_position(), position);
  }
  for (int position : {0, 7, -1}) {
    EXPECT_THROW(field.set_caret_position(position), runtime::EXCEPTION) << position;
  }
  // The caret the user moves is the same one.
  QTest::keyClick(&field, Qt::Key_Home);
  EXPECT_EQ(field.caret_position(), 1);
  QTest::keyClick(&field, Qt::Key_Right);
  EXPECT_EQ(field.caret_position(), 2);
  QTest::keyClick(&field, Qt::Key_End);
  EXPECT_EQ(field.caret_position(), 6);
}

}  // namespace
