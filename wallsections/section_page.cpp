#include "platform/runtime/cell_value.h"
#include "platform/runtime/numbers.h"
#include "platform/sheet/sheet.h"
#include "walls/wall_pier_table.h"
#include "wallsections/designer.h"
#include "wallsections/section_table.h"
#include "wallsections/wallsections.h"
#include "workbook/box_ranges.h"
#include "workbook/design_workbook.h"

namespace wallsections {

using platform::CellValue;
using platform::Failure;
using platform::sheet::Worksheet;

namespace {

// The section's name, shown in its designer column's header.
constexpr std::string_view kNameColumn = "ge";
// The ten values of a section, in the order of the designer rows.
constexpr std::string_view kValueColumns[designer::kRows] = {"gf", "gg", "gh", "gi", "gj",
                                                             "gk", "gl", "gm", "gn", "go"};
constexpr int kRowsPerPage = designer::kColumns;

// The last page whose first row the worksheet still holds.
constexpr double kLastPage = (platform::sheet::kMaxRows + 1) / kRowsPerPage;

// The first row of a page. A page that is not a whole number of 1 or more would shift the
// pages against the table's rows and write sections into their neighbours' rows.
long firstRow(double page) {
  return walls::inWallCell(kPageCell, [&] {
    if (page < 1 || page > kLastPage || platform::wholePart(page) != page)
      throw Failure("the section page " + platform::numberText(page) +
                    " is not a whole number from 1 to " + platform::numberText(kLastPage));
    return static_cast<long>(page) * kRowsPerPage - 1;
  });
}

std::string loadedText(Worksheet& sheet, std::string_view column, long row) {
  const std::string address = workbook::address(column, row);
  return walls::inWallCell(address, [&] { return platform::toText(sheet.range(address).value()); });
}

}  // namespace

double sectionPage(const CellValue& stored) {
  return walls::inWallCell(kPageCell, [&] { return platform::toNumber(stored); });
}

void loadSectionPage(Worksheet& wallSheet, double page) {
  const long first = firstRow(page);
  for (int column = 1; column <= designer::kColumns; ++column) {
    const long row = first + column - 1;
    // The first column takes its name before its values, the others after them.
    if (column == 1) designer::header(column).setText(loadedText(wallSheet, kNameColumn, row));
    for (int r = 1; r <= designer::kRows; ++r)
      designer::box(column, r).setText(loadedText(wallSheet, kValueColumns[r - 1], row));
    if (column != 1) designer::header(column).setText(loadedText(wallSheet, kNameColumn, row));
  }
}

void saveSectionPage(Worksheet& wallSheet) {
  const CellValue stored = wallSheet.range(kPageCell).value();
  if (walls::inWallCell(kPageCell, [&] { return platform::equalsText(stored, ""); })) return;
  const long first = firstRow(sectionPage(stored));
  for (int column = 1; column <= designer::kColumns; ++column) {
    // Only columns that show a section's name hold one of the table's sections.
    if (designer::header(column).text().empty()) continue;
    for (int r = 1; r <= designer::kRows; ++r) {
      const std::string address = workbook::address(kValueColumns[r - 1], first + column - 1);
      wallSheet.range(address).setValue(workbook::boxes::cellValue(designer::box(column, r)));
    }
  }
}

}  // namespace wallsections
