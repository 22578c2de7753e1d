// What the screen reader scripts of the window tests print: one row of tab-separated fields a
// line, the row's kind first.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <QByteArray>

namespace calculator_test {

using ROW = std::vector<std::string>;
using ROWS = std::vector<ROW>;

inline ROWS rows_of(const QByteArray& output) {
  ROWS rows;
  std::istringstream lines(output.toStdString());
  for (std::string line; std::getline(lines, line);) {
    ROW fields;
    std::istringstream cells(line);
    for (std::string field; std::getline(cells, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

inline ROWS rows_starting(const ROWS& rows, const std::string& kind) {
  ROWS found;
  for (const ROW& row : rows) {
    if (!row.empty() && row[0] == kind) found.push_back(row);
  }
  return found;
}

}  // namespace calculator_test
