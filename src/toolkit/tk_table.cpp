/*
 * Keeps widgets in a QGridLayout and checks each placement against a size of its own, because the
 * Qt grid grows by itself. Callers count cells from 1 and Qt from 0, so put and item_at subtract
 * 1. A new table has no cells, so resize must come before the first put.
 */
#include "toolkit/tk_table.h"

#include <algorithm>
#include <string>

#include <QGridLayout>

#include "runtime/exceptions.h"

namespace toolkit {

TK_TABLE::TK_TABLE() : TK_WIDGET(static_cast<QWidget&>(*this)), grid_(new QGridLayout(this)) {}

void TK_TABLE::resize(int columns, int rows) {
  if (columns < 0 || rows < 0) {
    runtime::raise("TK_TABLE: negative size");
  }
  // All widgets are checked before anything changes, so a refused resize leaves the table as it
  // was.
  for (int i = 0; i < grid_->count(); ++i) {
    int row = 0;
    int column = 0;
    int row_span = 0;
    int column_span = 0;
    grid_->getItemPosition(i, &row, &column, &row_span, &column_span);
    // Qt's positions start at 0, so column + column_span is the last column covered, counted from
    // 1: column 2 with span 2 needs 4 columns.
    if (column + column_span > columns || row + row_span > rows) {
      runtime::raise("TK_TABLE: resize would leave a widget outside the table");
    }
  }
  // Stretch 1 shares the space equally; 0 on columns and rows no longer in the table.
  for (int column = 0; column < std::max(columns, columns_); ++column) {
    grid_->setColumnStretch(column, column < columns ? 1 : 0);
  }
  for (int row = 0; row < std::max(rows, rows_); ++row) {
    grid_->setRowStretch(row, row < rows ? 1 : 0);
  }
  columns_ = columns;
  rows_ = rows;
}

void TK_TABLE::put(TK_WIDGET& widget, int column, int row, int column_span, int row_span) {
  if (column < 1 || row < 1 || column_span < 1 || row_span < 1 || column + column_span - 1 > columns_ ||
      row + row_span - 1 > rows_) {
    runtime::raise("TK_TABLE: cells " + std::to_string(column) + "," + std::to_string(row) + " spanning " +
                   std::to_string(column_span) + "x" + std::to_string(row_span) + " outside a table of " +
                   std::to_string(columns_) + "x" + std::to_string(rows_));
  }
  for (int r = row; r < row + row_span; ++r) {
    for (int c = column; c < column + column_span; ++c) {
      const TK_WIDGET* there = item_at(c, r);
      // The widget's own cells do not count as taken, so it can move to a place overlapping its
      // old one.
      if (there != nullptr && there != &widget) {
        runtime::raise("TK_TABLE: cell " + std::to_string(c) + "," + std::to_string(r) + " is taken");
      }
    }
  }
  QWidget& qt_widget = qt_widget_of(widget);
  // Without this, a widget being moved would have two entries in the layout. For a widget not in
  // the grid it does nothing.
  grid_->removeWidget(&qt_widget);
  grid_->addWidget(&qt_widget, row - 1, column - 1, row_span, column_span);
}

TK_WIDGET* TK_TABLE::item_at(int column, int row) const {
  if (column < 1 || row < 1 || column > columns_ || row > rows_) {
    return nullptr;
  }
  QLayoutItem* item = grid_->itemAtPosition(row - 1, column - 1);
  return item != nullptr ? dynamic_cast<TK_WIDGET*>(item->widget()) : nullptr;
}

}  // namespace toolkit
