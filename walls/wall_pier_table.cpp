/*
 * Reads and writes cells of the wall table and works out which wall each row belongs to. Numbering
 * gives rows with equal labels in BC one number in AQ, and the row visitor later finds a wall's
 * rows by comparing AQ with the number asked for. Numbering therefore has to run before a visit
 * can find rows by those numbers.
 */
#include "walls/wall_pier_table.h"

#include <vector>

#include "workbook/design_workbook.h"

namespace walls {

using platform::sameValue;

CellValue valueAt(Worksheet& sheet, std::string_view column, long row) {
  return sheet.range(workbook::address(column, row)).value();
}

void setValueAt(Worksheet& sheet, std::string_view column, long row, const CellValue& value) {
  sheet.range(workbook::address(column, row)).setValue(value);
}

double numberIn(Worksheet& sheet, std::string_view address) {
  return inWallCell(address, [&] { return platform::toNumber(sheet.range(address).value()); });
}

double lastTableRow(Worksheet& wallSheet) {
  // A count of 12 gives row 19, so the table is rows 8 to 19; a count of 0 gives 7, and loops that
  // start at row 8 do nothing.
  return numberIn(wallSheet, wallRowCount) + 7;
}

void forEachRowOfWall(Worksheet& wallSheet, const CellValue& wall, double lastRow,
                      const std::function<void(long row, int k)>& visit) {
  // Advances on a match only, so k stays gapless when rows of other walls lie in between.
  int k = 0;
  for (long row = kFirstTableRow; row <= lastRow; ++row) {
    const std::string address = workbook::address("aq", row);
    if (inWallCell(address, [&] { return sameValue(wallSheet.range(address).value(), wall); }))
      visit(row, ++k);
  }
}

void numberWalls(Worksheet& wallSheet, Worksheet& flagSheet) {
  wallSheet.range("aq:aq").clear();
  wallSheet.range(currentWall).setValue(CellValue::number(1));
  const double lastRow = lastTableRow(wallSheet);
  // The labels are read once: numbering writes column AQ only.
  std::vector<CellValue> labels;
  for (long row = kFirstTableRow; row <= lastRow; ++row)
    labels.push_back(valueAt(wallSheet, "bc", row));
  const auto labelOf = [&](long row) -> const CellValue& { return labels[row - kFirstTableRow]; };

  double wall = 0;
  for (long row = kFirstTableRow; row <= lastRow; ++row) {
    // A blank AQ means no earlier pass reached this row, so its label starts a new wall: labels A,
    // B, A become 1, 2, 1.
    if (platform::equalsText(valueAt(wallSheet, "aq", row), "")) {
      ++wall;
      for (long other = row; other <= lastRow; ++other)
        if (inWallCell(workbook::address("bc", other),
                       [&] { return sameValue(labelOf(other), labelOf(row)); }))
          setValueAt(wallSheet, "aq", other, CellValue::number(wall));
    }
    flagSheet.range(workbook::wallsNumbered.address).setValue(CellValue::number(1));
  }
}

bool wallsAreNumbered(Worksheet& flagSheet) {
  return workbook::atCell(workbook::wallsNumbered, [&] {
    return platform::equalsNumber(flagSheet.range(workbook::wallsNumbered.address).value(), 1);
  });
}

}  // namespace walls
