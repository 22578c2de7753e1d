// Tables: cells numbered from 1, widgets over several cells, placements that do not fit refused.
#include <gtest/gtest.h>

#include <QTest>

#include "runtime/exceptions.h"
#include "test_support.h"
#include "toolkit/tk_button.h"
#include "toolkit/tk_table.h"
#include "toolkit/tk_text_field.h"
#include "toolkit/tk_titled_window.h"

using namespace toolkit;

namespace {

// A 4 x 4 table in a window:
//   row 1: field field field field
//   row 2: seven eight wide  wide
//   row 3: four  tall  six   -
//   row 4: one   tall  three three
class TABLE : public testing::Test {
 protected:
  // The numbers given to put() are column, row, columns covered and rows covered. `tall` at 2, 3,
  // 1, 2 therefore takes column 2 in rows 3 and 4. Cell (4, 3) is left empty on purpose: several
  // tests put a widget there.
  void SetUp() override {
    table->resize(4, 4);
    table->put(*field, 1, 1, 4, 1);
    table->put(*seven, 1, 2, 1, 1);
    table->put(*eight, 2, 2, 1, 1);
    table->put(*wide, 3, 2, 2, 1);
    table->put(*four, 1, 3, 1, 1);
    table->put(*tall, 2, 3, 1, 2);
    table->put(*six, 3, 3, 1, 1);
    table->put(*one, 1, 4, 1, 1);
    table->put(*three, 3, 4, 2, 1);
    window->put(*table);
  }
  // Destroys only the window; the table and the buttons in it go with it, so the raw pointers of
  // the fixture need no deletion of their own.
  void TearDown() override {
    window->destroy();
    test_support::flush_deletions();
  }

  static TK_BUTTON* button(const char* label) { return new TK_BUTTON(label, [] {}); }

  // GoogleTest makes a new fixture for each test, so these initialisers build fresh widgets, and
  // moves or resizes in one test do not reach another.
  TK_TITLED_WINDOW* window = new TK_TITLED_WINDOW("table");
  TK_TABLE* table = new TK_TABLE;
  TK_TEXT_FIELD* field = new TK_TEXT_FIELD;
  TK_BUTTON* seven = button("7");
  TK_BUTTON* eight = button("8");
  TK_BUTTON* wide = button("wide");
  TK_BUTTON* four = button("4");
  TK_BUTTON* tall = button("tall");
  TK_BUTTON* six = button("6");
  TK_BUTTON* one = button("1");
  TK_BUTTON* three = button("3");
};

TEST_F(TABLE, EachCellIsCoveredByTheWidgetPutThere) {
  struct CASE {
    int column;
    int row;
    TK_WIDGET* widget;
  };
  // A spanning widget is expected at every cell it covers: `wide`, put at (3, 2) over two columns,
  // is found at (3, 2) and (4, 2). Asking for row or column 0 or 5 gives null, as the empty cell
  // (4, 3) does, and does not throw.
  const CASE cases[] = {
      {1, 1, field}, {4, 1, field}, {1, 2, seven}, {2, 2, eight}, {3, 2, wide},    {4, 2, wide},
      {1, 3, four},  {2, 3, tall},  {3, 3, six},   {4, 3, nullptr}, {1, 4, one},   {2, 4, tall},
      {3, 4, three}, {4, 4, three}, {0, 1, nullptr}, {5, 1, nullptr}, {1, 5, nullptr}, {1, 0, nullptr},
  };
  EXPECT_EQ(table->columns(), 4);
  EXPECT_EQ(table->rows(), 4);
  for (const CASE& c : cases) {
    EXPECT_EQ(table->item_at(c.column, c.row), c.widget) << c.column << "," << c.row;
  }
}

TEST_F(TABLE, WidgetsOverSeveralCellsFillThemOnScreen) {
  window->show();
  // The positions are compared only once the window is on screen, when the layout has given the
  // widgets their sizes.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // Widgets that begin or end in the same column or row must share that edge. `field` spans
  // columns 1 to 4, so it starts where `seven` starts and ends where `three` ends.
  EXPECT_EQ(field->geometry().left(), seven->geometry().left());
  EXPECT_EQ(field->geometry().right(), three->geometry().right());
  EXPECT_EQ(wide->geometry().left(), six->geometry().left());
  EXPECT_EQ(wide->geometry().right(), three->geometry().right());
  EXPECT_EQ(tall->geometry().top(), four->geometry().top());
  EXPECT_EQ(tall->geometry().bottom(), one->geometry().bottom());
  EXPECT_GT(three->width(), six->width());
}

TEST_F(TABLE, RefusesPlacementsOutsideTheTableOrOverOtherWidgets) {
  struct CASE {
    int column;
    int row;
    int column_span;
    int row_span;
  };
  // In a 4 x 4 table, {4, 3, 2, 1} would need a column 5, and {4, 3, 1, 2} would cover (4, 4),
  // which `three` holds. {1, 3, 4, 1} starts on `four` and runs over `tall` and `six`.
  const CASE cases[] = {
      {0, 3, 1, 1}, {5, 3, 1, 1}, {4, 0, 1, 1}, {4, 5, 1, 1},  // outside
      {4, 3, 2, 1}, {4, 3, 1, 2},                              // reaching out, or over "3"
      {4, 3, 0, 1}, {4, 3, 1, 0},                              // no cells
      {2, 2, 1, 1}, {1, 3, 4, 1},                              // over others
  };
  // The same button is used for each refused placement and then for a good one, so a refusal must
  // leave it free to be put elsewhere.
  TK_BUTTON* extra = button("extra");
  for (const CASE& c : cases) {
    EXPECT_THROW(table->put(*extra, c.column, c.row, c.column_span, c.row_span), runtime::EXCEPTION)
        << c.column << "," << c.row << " " << c.column_span << "x" << c.row_span;
  }
  // A refused put() changes nothing: the empty cell stays empty and the taken one keeps its
  // widget.
  EXPECT_EQ(table->item_at(4, 3), nullptr);
  EXPECT_EQ(table->item_at(2, 2), eight);
  table->put(*extra, 4, 3, 1, 1);
  EXPECT_EQ(table->item_at(4, 3), extra);
}

TEST_F(TABLE, ResizesOnlyAroundItsWidgets) {
  // Column 4 holds parts of `field`, `wide` and `three`, and row 4 holds `one`, `tall` and
  // `three`, so neither can be cut off.
  EXPECT_THROW(table->resize(3, 4), runtime::EXCEPTION);
  EXPECT_THROW(table->resize(4, 3), runtime::EXCEPTION);
  EXPECT_EQ(table->columns(), 4);
  EXPECT_EQ(table->rows(), 4);
  table->resize(5, 6);
  TK_BUTTON* corner = button("corner");
  table->put(*corner, 5, 6, 1, 1);
  EXPECT_EQ(table->item_at(5, 6), corner);
  // 4 x 4 was a good size before, but `corner` now stands at (5, 6), outside it.
  EXPECT_THROW(table->resize(4, 4), runtime::EXCEPTION);
}

TEST_F(TABLE, WidgetPutAgainMovesAndDestroyedWidgetLeavesItsCells) {
  // Putting a widget that is already in the table moves it: its old cell (1, 2) becomes empty.
  table->put(*seven, 4, 3, 1, 1);
  EXPECT_EQ(table->item_at(1, 2), nullptr);
  EXPECT_EQ(table->item_at(4, 3), seven);
  // Column 2, rows 2 to 4, includes the two cells `tall` already holds. Those do not stand in its
  // way, as the same call succeeds further down; only `eight` at (2, 2) does.
  EXPECT_THROW(table->put(*tall, 2, 2, 1, 3), runtime::EXCEPTION);  // "8" is there

  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_TRUE(eight->is_displayed());
  eight->destroy();
  EXPECT_FALSE(eight->is_displayed());
  // destroy() takes the button off the screen at once, but the widget is deleted only when the
  // deferred events are delivered. The cell is checked after that.
  test_support::flush_deletions();
  EXPECT_EQ(table->item_at(2, 2), nullptr);
  table->put(*tall, 2, 2, 1, 3);
  EXPECT_EQ(table->item_at(2, 2), tall);
  EXPECT_EQ(table->item_at(2, 4), tall);
}

}  // namespace
