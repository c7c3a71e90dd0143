/*
 * Serves the table passes with cell access by column letters and row, loop bounds read from cells,
 * and copies of values between ranges.
 */
#include "workbook/plancolumn_cells.h"

#include "platform/runtime/numbers.h"

namespace workbook {

CellValue valueAt(Worksheet& sheet, std::string_view column, long row) {
  return sheet.range(workbook::address(column, row)).value();
}

void setValueAt(Worksheet& sheet, std::string_view column, long row, const CellValue& value) {
  sheet.range(workbook::address(column, row)).setValue(value);
}

bool equalsEmptyValue(const CellValue& value) {
  return platform::sameValue(value, CellValue());
}

std::int16_t countBound(Worksheet& sheet, const workbook::SharedCell& cell, double offset,
                        double scale) {
  return workbook::fromCell(sheet, cell, [&](const CellValue& value) {
    // Rounding comes last, after scale and offset, so the offset can turn a half: 2.5 gives 2, but
    // with offset 1 it is 3.5 and gives 4.
    return platform::toInt16(platform::toNumber(value) * scale + offset);
  });
}

void pasteValues(Worksheet& from, std::string_view source, Worksheet& to, std::string_view target,
                 bool transpose) {
  from.range(source).copy();
  to.range(target).pasteSpecialValues(transpose);
}

}  // namespace workbook
