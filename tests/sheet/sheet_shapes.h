#pragma once

#include <algorithm>
#include <string>

#include "platform/sheet/address.h"

// Worksheet parts of one shape and of another holding the same cells, for the test and the
// benchmark that check a load's memory and time follow the cells, whatever their shape.
namespace platform::sheet::shapes {

inline std::string worksheetOpening(const std::string& dimension) {
  return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<dimension ref=\"" +
         dimension + "\"/><sheetData>";
}

// Rows `first` to `last`, each holding a styled empty cell in `columns` columns from A.
inline std::string styledEmptyRows(long first, long last, long columns) {
  std::string rows;
  for (long row = first; row <= last; ++row) {
    const std::string number = std::to_string(row);
    rows += "<row r=\"" + number + "\">";
    for (long column = 1; column <= columns; ++column) {
      rows += "<c r=\"" + columnLetters(column) + number + "\" s=\"1\"/>";
    }
    rows += "</row>";
  }
  return rows;
}

// A sheet as some spreadsheet programs write one: its dimension as wide as the worksheet,
// its first rows two numbers wide, and rows 19 to 21 with a styled empty cell in every
// column.
inline std::string wideRowsSheet() {
  std::string xml = worksheetOpening("A1:XFD23");
  for (long row = 1; row <= 18; ++row) {
    const std::string n = std::to_string(row);
    xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
           "\"><v>2</v></c></row>";
  }
  return xml + styledEmptyRows(19, 21, kMaxColumns) + "</sheetData></worksheet>";
}

// About the cells of the wide-rows sheet in rows of 20: the 36 numbers, then the styled empty
// cells.
inline std::string narrowSheetOfWideRowsCells() {
  constexpr long kWidth = 20, kNumberRows = 36 / kWidth + 1;
  constexpr long kEmptyRows = 3 * kMaxColumns / kWidth;
  std::string xml = worksheetOpening("A1:T" + std::to_string(kNumberRows + kEmptyRows));
  for (long row = 1; row <= kNumberRows; ++row) {
    xml += "<row r=\"" + std::to_string(row) + "\">";
    for (long column = 1; column <= std::min(kWidth, 36 - (row - 1) * kWidth); ++column) {
      xml += "<c><v>" + std::to_string(column) + "</v></c>";
    }
    xml += "</row>";
  }
  return xml + styledEmptyRows(kNumberRows + 1, kNumberRows + kEmptyRows, kWidth) +
         "</sheetData></worksheet>";
}

}  // namespace platform::sheet::shapes
