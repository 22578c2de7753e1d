// TK_TABLE: widgets placed on a grid of columns and rows numbered from 1; a widget may cover
// several cells. The columns share the width equally, the rows the height.
#pragma once

#include <QWidget>

#include "toolkit/tk_widget.h"

class QGridLayout;

namespace toolkit {

class TK_TABLE : public QWidget, public TK_WIDGET {
 public:
  // A table of no cells.
  TK_TABLE();

  using TK_WIDGET::destroy;

  // Requires every widget placed to stay inside the new size.
  void resize(int columns, int rows);
  [[nodiscard]] int columns() const { return columns_; }
  [[nodiscard]] int rows() const { return rows_; }

  // Places `widget` over `column_span` columns from `column` and `row_span` rows from `row`;
  // the table owns it. Requires the cells to be inside the table and not covered by another
  // widget; a widget already in the table moves.
  void put(TK_WIDGET& widget, int column, int row, int column_span, int row_span);

  // The widget that covers the cell, or null.
  [[nodiscard]] TK_WIDGET* item_at(int column, int row) const;

 private:
  QGridLayout* grid_;
  int columns_ = 0;
  int rows_ = 0;
};

}  // namespace toolkit
