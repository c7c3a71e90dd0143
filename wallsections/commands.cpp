/*
 * Runs the section designer's clicks around one page number kept in a cell of the wall sheet.
 * Paging and accepting first check the boxes and stop before any write if one is refused;
 * otherwise they save under the wait notice. Opening fills the first page before the window is
 * shown, and closing leaves the sheet untouched.
 */
#include "wallsections/commands.h"

#include "platform/runtime/cell_value.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/ui.h"
#include "walls/walls.h"
#include "wallsections/designer.h"
#include "wallsections/section_table.h"
#include "wallsections/wallsections.h"

namespace wallsections::commands {

namespace ui = platform::ui;
using platform::CellValue;
using platform::sheet::Worksheet;

namespace {

constexpr std::string_view kWaitNotice = "Form14";

void storePage(Worksheet& sheet, double page) {
  sheet.range(kPageCell).setValue(CellValue::number(page));
}

// Writes the page back, then moves sectionPage by `step` and shows that page when
// `allowed` accepts the page that was saved.
template <typename Allowed>
void turnPage(double step, Allowed allowed) {
  if (!designer::pageIsRight()) return;
  ui::window(kWaitNotice).show();
  Worksheet& sheet = walls::attachWallSheet();
  saveSectionPage(sheet);
  // The step is decided after the save, so "<<back" on page 1 still writes the boxes and then
  // stays there.
  const double page = sectionPage(sheet.range(kPageCell).value());
  if (allowed(page)) {
    storePage(sheet, page + step);
    loadSectionPage(sheet, page + step);
  }
  ui::window(kWaitNotice).hide();
}

}  // namespace

void openDesigner() {
  Worksheet& sheet = walls::attachWallSheet();
  // Each opening starts at page 1 again, whatever page the cell held.
  storePage(sheet, 1);
  loadSectionPage(sheet, 1);
  ui::window(designer::kWindow).show();
}

void accept() {
  if (!designer::pageIsRight()) return;
  ui::window(kWaitNotice).show();
  saveSectionPage(walls::attachWallSheet());
  ui::window(kWaitNotice).hide();
  ui::window(designer::kWindow).hide();
}

void close() {
  ui::window(designer::kWindow).hide();
}

void nextPage() {
  turnPage(1, [](double) { return true; });
}

void previousPage() {
  turnPage(-1, [](double page) { return page > 1; });
}

}  // namespace wallsections::commands
