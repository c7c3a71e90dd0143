#pragma once

#include <string>
#include <string_view>

#include "platform/sheet/sheet.h"

namespace platform::sheet {

// The area an A1 text names: a cell, a rectangle or whole columns, "$" and any letter case
// allowed. Anything else, or a cell beyond XFD or row 1048576, fails.
Area parseAddress(std::string_view a1);

// Reads "B7" as written in a file (letters then digits); false when it is not one.
bool readCellReference(std::string_view text, long& row, long& column);

// Addresses are ASCII whatever the locale.
inline bool isColumnLetter(char c) {
  return static_cast<unsigned>((c | 0x20) - 'a') < 26u;
}

// The column number of letters such as "AB" (any case), or 0 when they name no column.
// Inline: every cell of a sheet read names its column so.
inline long columnNumber(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return 0;
  long column = 0;
  for (char c : letters) {
    if (!isColumnLetter(c)) return 0;
    column = column * 26 + ((c | 0x20) - 'a' + 1);
  }
  return column <= kMaxColumns ? column : 0;
}
std::string columnLetters(long column);
std::string cellName(long row, long column);

// "Worksheet 13, cell AP15": where a value stands, as every message about a cell names it.
std::string cellPlace(int worksheet, std::string_view address);
std::string cellPlace(int worksheet, long row, long column);
// "Worksheet 13, row 7".
std::string rowPlace(int worksheet, long row);

// Fails for a row or column outside the worksheet.
void checkCell(long row, long column);

}  // namespace platform::sheet
