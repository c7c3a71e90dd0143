#pragma once

#include <string_view>

#include "platform/runtime/cell_value.h"
#include "platform/sheet/sheet.h"

// Puts exactly `value` into the cell that `a1` names, as a workbook's file holds it: what a
// test starts from, not a write of the program's, which may store a typed number's text as
// its number.
inline void putCell(platform::sheet::Worksheet& sheet, std::string_view a1,
                    const platform::CellValue& value) {
  const platform::sheet::Area cell = sheet.range(a1).area();
  sheet.setCell(cell.top, cell.left, value);
}
