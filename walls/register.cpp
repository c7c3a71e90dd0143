/*
 * Describes the shear wall menu window and ties its buttons to the wall editor. Opening the wall
 * details attaches the workbook, numbers the walls if the flag worksheet says they are not
 * numbered, loads the grid and shows the editor. The reset button just clears those flags, which
 * makes the next opening number the walls again. registerWindows sets all this up and has to run
 * before the windows are used.
 */
#include "links/links.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/ui.h"
#include "walls/wall_editor.h"
#include "walls/wall_pier_table.h"
#include "walls/walls.h"
#include "workbook/design_workbook.h"

namespace walls {

namespace ui = platform::ui;
using ui::Kind;

namespace {

constexpr ui::Colour kConcrete = ui::Colour::fixed(0x8c8c8c);

// The buttons share one row, so the caller gives just the left edge and the width.
ui::ControlDesign button(std::string_view name, std::string_view caption, int left, int width) {
  return {.name = std::string(name),
          .kind = Kind::Button,
          .place = {left, 4680, width, 375},
          .caption = caption};
}

// A wall elevation over three storeys, with its bars, beside the window's heading.
std::vector<ui::PictureLine> wallElevation() {
  std::vector<ui::PictureLine> lines{
      {.ends = {0, 300, 9240, 300}, .colour = kHeadingBand, .pixels = 40}};
  for (int x : {5400, 8400})
    lines.push_back({.ends = {x, 1200, x, 4320}, .colour = kConcrete, .pixels = 2});
  // Lines at 1200, 2240, 3280 and 4320 bound three storeys of 1040 each.
  for (int y = 1200; y <= 4320; y += 1040)
    lines.push_back({.ends = {5400, y, 8400, y}, .colour = kConcrete, .pixels = 2});
  // Nine bars from 5700 to 8100; the strict bound keeps the last one off the wall's edge at 8400.
  for (int x = 5700; x < 8400; x += 300)
    lines.push_back({.ends = {x, 1200, x, 4320}, .colour = kHeadingBand, .pixels = 1});
  return lines;
}

// The control names here must match those bound in registerWindows, where a button is found by
// window and control name.
ui::WindowDesign frmWallDrawingDesign() {
  return {
      .name = "frmWallDrawing",
      .caption = "wall Drowing",
      .width = 9225,
      .height = 5220,
      .border = ui::Border::FixedSingle,
      .font = ui::kTahoma,
      .pictureTexts =
          {
              {.place = {240, 60, 8745, 480},
               .text = "Shear walls",
               .font = {.points = 14, .bold = true}},
              {.place = {240, 1200, 4800, 3000},
               .text = "Wall Details: number the walls by pier label and edit the proposed "
                       "bars of each wall, storey by storey.\n\nSection Designer: edit the "
                       "reinforcement of the wall sections, eight to a page.\n\nreset: "
                       "number the walls again at the next opening."},
          },
      .pictureLines = wallElevation(),
      .controls =
          {
              button("Command1", "Section Designer", 600, 1575),
              button("Command2", "Wall Details", 2400, 1575),
              button("Command4", "Close", 5880, 1455),
              button("Command6", "reset", 7560, 735),
          },
  };
}

// A step of the wall details road that does nothing.
void emptyWallStep() {}

// Opens the editor on wall 1, numbering the walls first when they are not numbered.
void wallDetails() {
  // Form14 stays up while the walls are numbered and loaded, and is hidden once the editor is
  // shown.
  ui::window("Form14").show();
  emptyWallStep();
  const WallSheets sheets = attachWallSheets();
  links::warnIfNoCad();
  sheets.wall.range(currentWall).setValue(platform::CellValue::number(1));
  // Numbering comes before loading, so the grid is filled from walls that already have their
  // numbers.
  if (!wallsAreNumbered(sheets.flag)) numberWalls(sheets.wall, sheets.flag);
  loadWallGrid(sheets.wall);
  ui::window("frmwall").show();
  ui::window("Form14").hide();
}

// The next opening numbers the walls again.
void resetNumbering() {
  const WallSheets sheets = attachWallSheets();
  links::warnIfNoCad();
  // The wall worksheet is not touched here; its numbers stay until wallDetails finds the flags
  // empty.
  sheets.flag.range(numberingFlags).clear();
}

}  // namespace

// Both worksheets come from one attached workbook, so the flags belong to the walls they describe.
WallSheets attachWallSheets() {
  platform::sheet::Application& spreadsheet = links::attachWorkbook(links::kZendavoWorkbook);
  platform::sheet::Worksheet& wall = spreadsheet.worksheet(workbook::WallSheet);
  return {wall, spreadsheet.worksheet(workbook::FlagSheet)};
}

platform::sheet::Worksheet& attachWallSheet() {
  return links::attachWorkbook(links::kZendavoWorkbook).worksheet(workbook::WallSheet);
}

void registerWindows() {
  ui::registerWindow(frmWallDrawingDesign());
  ui::registerWindow(frmwallDesign());
  // The window is looked up by name at each click, not when the handler is bound.
  ui::on("Form1.Command8", ui::Event::Click, [] { ui::window("frmWallDrawing").show(); });
  ui::on("frmWallDrawing.Command2", ui::Event::Click, wallDetails);
  ui::on("frmWallDrawing.Command4", ui::Event::Click, [] { ui::window("frmWallDrawing").hide(); });
  ui::on("frmWallDrawing.Command6", ui::Event::Click, resetNumbering);
  bindWallEditor();
}

}  // namespace walls
