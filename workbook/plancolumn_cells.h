#pragma once

#include <cstdint>
#include <string_view>

#include "platform/runtime/cell_value.h"
#include "platform/sheet/sheet.h"
#include "workbook/design_workbook.h"

// What the workbook passes share: cells addressed by column letters and row, the two
// ways a cell counts as empty, and loop bounds taken from cells.
namespace workbook {

using platform::CellValue;
using platform::sheet::Worksheet;

// The cell in `column` (letters) and `row`, addressed by its A1 text.
CellValue valueAt(Worksheet& sheet, std::string_view column, long row);
void setValueAt(Worksheet& sheet, std::string_view column, long row, const CellValue& value);

using platform::isBlank;
// Equal to an empty value: also 0 and the empty text.
bool equalsEmptyValue(const CellValue& value);

// A loop bound: the number in `cell` times `scale` plus `offset`, as a 16-bit whole number
// (halves to even). A failure names the cell.
std::int16_t countBound(Worksheet& sheet, const workbook::SharedCell& cell, double offset,
                        double scale = 1);

// Copies the values of `source` (visible rows only while a filter is on) to `target`.
void pasteValues(Worksheet& from, std::string_view source, Worksheet& to, std::string_view target,
                 bool transpose = false);

}  // namespace workbook
