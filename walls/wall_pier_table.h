#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "platform/runtime/cell_value.h"
#include "platform/sheet/sheet.h"
#include "workbook/design_workbook.h"

// `WallPierTable` on the wall sheet: one row per pier and storey from row 8, the wall
// number of each row in AQ, and the header cells that steer the wall details editor.
namespace walls {

using platform::CellValue;
using platform::sheet::Worksheet;

inline constexpr std::string_view wallCount = "ap7";
inline constexpr std::string_view currentWall = "aq7";
inline constexpr std::string_view wallRowCount = "bb4";
// On the flag sheet: `wallsNumbered` and the four cells that reset clears with it.
inline constexpr std::string_view numberingFlags = "pk1:pk5";

inline constexpr long kFirstTableRow = 8;

// A cell of the table by its column letters and row.
CellValue valueAt(Worksheet& sheet, std::string_view column, long row);
void setValueAt(Worksheet& sheet, std::string_view column, long row, const CellValue& value);

// Runs `use`, which reads the wall sheet's cell at `address`; a failure names the cell.
template <class Use>
auto inWallCell(std::string_view address, Use&& use) {
  return workbook::atCell({workbook::WallSheet, address}, std::forward<Use>(use));
}

// A cell taken as a number: empty is 0, a text must read as a number.
double numberIn(Worksheet& sheet, std::string_view address);

// The last row of the table, `wallRowCount` + 7.
double lastTableRow(Worksheet& wallSheet);

// Visits, in row order, every table row up to `lastRow` whose wall number equals `wall`,
// with its place k (1, 2, ...) among the wall's rows. Every row of the table is examined.
void forEachRowOfWall(Worksheet& wallSheet, const CellValue& wall, double lastRow,
                      const std::function<void(long row, int k)>& visit);

// Numbers the walls 1, 2, ... by pier label (column BC), in the order of the first row of
// each label, after clearing column AQ; sets `currentWall` to 1 and, once a row has been
// visited, `wallsNumbered` to 1.
void numberWalls(Worksheet& wallSheet, Worksheet& flagSheet);

// Whether `wallsNumbered` holds the number 1 (a text that reads as 1 counts).
bool wallsAreNumbered(Worksheet& flagSheet);

}  // namespace walls
