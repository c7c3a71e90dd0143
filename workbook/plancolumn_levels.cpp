#include "links/links.h"
#include "workbook/design_workbook.h"
#include "workbook/plancolumn.h"
#include "workbook/plancolumn_cells.h"

namespace workbook {
namespace {

// A level row marked with this value is left out of the list.
constexpr double kLeftOutLevel = 888;

}  // namespace

void refPlanList() {
  Worksheet& sheet =
      links::attachWorkbook(links::kZendhavoWorkbook).worksheet(workbook::ReferencePlanSheet);
  sheet.range("GO:GO").clear();
  long n = 1;
  CellValue previous;
  const long last = countBound(sheet, {workbook::ReferencePlanSheet, "GP3"}, 1);
  for (long i = 2; i <= last; ++i) {
    const CellValue level = valueAt(sheet, "gn", i);
    if (platform::equalsNumber(level, kLeftOutLevel)) continue;
    if (!platform::sameValue(level, previous)) ++n;
    setValueAt(sheet, "go", n, level);
    previous = level;
  }
}

}  // namespace workbook
