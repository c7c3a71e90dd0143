#include "walls/wall_editor.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "links/links.h"
#include "platform/runtime/numbers.h"
#include "platform/ui/ui.h"
#include "walls/wall_pier_table.h"
#include "walls/walls.h"
#include "workbook/box_ranges.h"
#include "workbook/design_workbook.h"

namespace walls {

namespace ui = platform::ui;
namespace boxes = workbook::boxes;
using ui::Align;
using ui::Kind;

namespace {

// One column of the grid: the table column it shows and its controls, numbered from grid
// row 1 downwards (step 1) or upwards (step -1).
struct GridColumn {
  std::string_view cell;
  Kind kind;
  int rowOneNumber;
  int step;
  int left;
  int width;
  // Applied values are shown multiplied; 0 shows the cell as it is.
  double factor;
  std::string_view heading;
  // What a box may hold; the applied value beside it is the same quantity.
  boxes::Range range = {};
};

constexpr std::array<GridColumn, 10> kGrid{{
    {"bb", Kind::Label, 2, 1, 480, 855, 0, "Storey"},
    {"bc", Kind::Label, 21, -1, 1560, 615, 0, "Pier"},
    {"ci", Kind::TextBox, 1, 1, 2520, 855, 0, "Hor. bars spacing, cm", boxes::kWallBarSpacing},
    {"cj", Kind::TextBox, 20, -1, 3840, 855, 0, "Hor. bar size, mm", boxes::kBarSize},
    {"cl", Kind::TextBox, 30, -1, 5400, 855, 0, "Vert. bars spacing, cm", boxes::kWallBarSpacing},
    {"cm", Kind::TextBox, 40, -1, 6720, 855, 0, "Vert. bar size, mm", boxes::kBarSize},
    {"co", Kind::Label, 22, 1, 9000, 615, 100, "Hor. bars spacing, cm"},
    {"cq", Kind::Label, 32, 1, 10320, 615, 1000, "Hor. bar size, mm"},
    {"cn", Kind::Label, 42, 1, 11880, 615, 100, "Vert. bars spacing, cm"},
    {"cp", Kind::Label, 52, 1, 13440, 615, 1000, "Vert. bar size, mm"},
}};
constexpr std::size_t kFirstBoxColumn = 2;
// The applied value of a box's column stands this many grid columns to its right.
constexpr std::size_t kAppliedOffset = 4;
constexpr BoxColumn kBoxColumns[] = {BoxColumn::CI, BoxColumn::CJ, BoxColumn::CL, BoxColumn::CM};

// Placement options and the codes that AM holds and "Apply" writes into AR.
struct Placement {
  std::string_view option;
  double code;
};
constexpr std::array<Placement, 3> kPlacements{{{"Option1", 1}, {"Option2", 0}, {"Option3", 2}}};

std::string controlName(const GridColumn& column, int k) {
  return (column.kind == Kind::TextBox ? "Text" : "Label") +
         std::to_string(column.rowOneNumber + column.step * (k - 1));
}

std::string pathOf(const GridColumn& column, int k) {
  return "frmwall." + controlName(column, k);
}

// Boxes and applied values of a grid row share one top; storey and pier stand lower.
int rowTop(int k) {
  return 2520 + 480 * (k - 1) + (k > 5 ? 240 : 0);
}

ui::ControlDesign gridControl(const GridColumn& column, int k) {
  const bool box = column.kind == Kind::TextBox;
  const bool applied = column.factor != 0;
  const int number = column.rowOneNumber + column.step * (k - 1);
  return {
      .name = controlName(column, k),
      .kind = column.kind,
      .place = {column.left, rowTop(k) + (box || applied ? 0 : 120), column.width, box ? 375 : 255},
      // Keyboard order: Text1, "Next Wall>>", then the boxes by their numbers.
      .tabIndex = box ? (number == 1 ? 0 : number) : -1,
      .align = applied ? Align::Centre : Align::Left};
}

ui::ControlDesign button(std::string_view name, std::string_view caption, int left, int tabIndex) {
  return {.name = std::string(name),
          .kind = Kind::Button,
          .place = {left, 600, 1215, 375},
          .caption = caption,
          .tabIndex = tabIndex};
}

std::vector<ui::PictureText> pictureTexts() {
  std::vector<ui::PictureText> texts{
      {.place = {240, 60, 15060, 330},
       .text = "Walls: optional editing of the existing data",
       .font = {.points = 11, .bold = true},
       .align = Align::Centre},
      {.place = {2400, 1380, 5200, 240},
       .text = "Proposed",
       .font = {.bold = true},
       .align = Align::Centre},
      {.place = {8800, 1380, 5300, 240},
       .text = "Applied",
       .font = {.bold = true},
       .align = Align::Centre},
  };
  for (const GridColumn& column : kGrid)
    texts.push_back({.place = {column.left + column.width / 2 - 660, 1640, 1320, 400},
                     .text = column.heading,
                     .align = Align::Centre});
  return texts;
}

ui::Control& grid(const GridColumn& column, int k) {
  return ui::control(pathOf(column, k));
}

std::string storeyPath(int k) {
  return pathOf(kGrid.front(), k);
}

const GridColumn& boxColumn(BoxColumn column) {
  return kGrid[kFirstBoxColumn + static_cast<std::size_t>(column)];
}

// The "Apply to all " box above a column of boxes: Check1 to Check4 from left to right.
std::string applyToAllName(BoxColumn column) {
  return "Check" + std::to_string(int(column) + 1);
}

// A cell as a grid control shows it; an error value shows its code.
std::string shownText(platform::sheet::Worksheet& sheet, const GridColumn& column, long row) {
  const std::string address = workbook::address(column.cell, row);
  return inWallCell(address, [&] {
    const platform::CellValue value = sheet.range(address).value();
    if (value.isError()) return value.errorCode();
    if (column.factor == 0) return platform::toText(value);
    return platform::scaledText(value, column.factor);
  });
}

// AM is tested against 1, 0 and 2 in turn; any other number leaves the options alone.
void selectPlacement(platform::sheet::Worksheet& sheet, long row) {
  const std::string address = workbook::address("am", row);
  const platform::CellValue code = sheet.range(address).value();
  for (const Placement& placement : kPlacements)
    if (inWallCell(address, [&] { return platform::equalsNumber(code, placement.code); }))
      ui::window("frmwall").control(placement.option).setValue(1);
}

// None selected counts as "AXE".
double selectedPlacement() {
  double code = 0;
  for (const Placement& placement : kPlacements)
    if (ui::window("frmwall").control(placement.option).value()) code = placement.code;
  return code;
}

void showWait() {
  ui::window("Form14").show();
}

void hideWait() {
  ui::window("Form14").hide();
}

void moveToWall(platform::sheet::Worksheet& wallSheet, double wall) {
  wallSheet.range(currentWall).setValue(platform::CellValue::number(wall));
  loadWallGrid(wallSheet);
}

bool wallAfterCurrent(platform::sheet::Worksheet& wallSheet) {
  const double current = numberIn(wallSheet, currentWall);
  return numberIn(wallSheet, wallCount) > current;
}

void nextWall() {
  const WallSheets sheets = attachWallSheets();
  links::warnIfNoCad();
  if (wallAfterCurrent(sheets.wall)) showWait();
  if (!wallsAreNumbered(sheets.flag)) numberWalls(sheets.wall, sheets.flag);
  if (wallAfterCurrent(sheets.wall))
    moveToWall(sheets.wall, numberIn(sheets.wall, currentWall) + 1);
  hideWait();
}

void backWall() {
  platform::sheet::Worksheet& wallSheet = attachWallSheet();
  links::warnIfNoCad();
  const double current = numberIn(wallSheet, currentWall);
  if (current > 1) {
    showWait();
    moveToWall(wallSheet, current - 1);
  }
  hideWait();
}

// A grid row holds a row of the wall when it was loaded with a storey.
bool holdsWallRow(int k) {
  return !ui::control(storeyPath(k)).text().empty();
}

// The boxes that "Apply" writes: those of the wall's rows; an empty one keeps its cell.
std::vector<boxes::Checked> writtenBoxes() {
  std::vector<boxes::Checked> written;
  for (int k = 1; k <= kGridRows; ++k) {
    if (!holdsWallRow(k)) continue;
    for (BoxColumn column : kBoxColumns) {
      const GridColumn& grid = boxColumn(column);
      written.push_back({pathOf(grid, k),
                         std::string(grid.heading.substr(0, grid.heading.find(','))) + ", " +
                             ui::control(storeyPath(k)).text(),
                         grid.range, true});
    }
  }
  return written;
}

// What a box applied shows beside it as applied, in the unit it was typed in.
void showApplied(BoxColumn column, int k, const std::string& text) {
  const auto number = platform::parseNumber(text);
  const GridColumn& applied = kGrid[kFirstBoxColumn + std::size_t(column) + kAppliedOffset];
  if (number) grid(applied, k).setText(platform::numberText(*number));
}

// Writes the boxes that hold something into the wall's rows, grid row k into its k-th row,
// and the placement into the wall's first row. Grid rows that were loaded without a
// storey, and rows after the tenth, are left alone.
void applyWall() {
  platform::sheet::Worksheet& wallSheet = attachWallSheet();
  if (!boxes::allRight(writtenBoxes())) return;
  showWait();
  const platform::CellValue wall = wallSheet.range(currentWall).value();
  forEachRowOfWall(wallSheet, wall, lastTableRow(wallSheet), [&](long row, int k) {
    if (k == 1) setValueAt(wallSheet, "ar", row, platform::CellValue::number(selectedPlacement()));
    if (k > kGridRows || !holdsWallRow(k)) return;
    for (BoxColumn column : kBoxColumns) {
      const ui::Control& box = grid(boxColumn(column), k);
      const std::string& text = box.text();
      if (text.empty()) continue;
      setValueAt(wallSheet, boxColumn(column).cell, row, boxes::cellValue(box));
      showApplied(column, k, text);
    }
  });
  hideWait();
}

// Copies the top box of a column into the nine below it, whatever the check box shows.
void applyToAll(BoxColumn column) {
  const std::string top = ui::control(boxPath(column, 1)).text();
  for (int k = 2; k <= kGridRows; ++k) ui::control(boxPath(column, k)).setText(top);
}

}  // namespace

std::string boxPath(BoxColumn column, int k) {
  return pathOf(boxColumn(column), k);
}

ui::WindowDesign frmwallDesign() {
  ui::WindowDesign design{
      .name = "frmwall",
      .caption = "wall",
      .width = 15540,
      .height = 8460,
      .border = ui::Border::FixedSingle,
      .font = ui::kTahoma,
      .pictureTexts = pictureTexts(),
      .pictureLines = {{.ends = {0, 225, 15540, 225}, .colour = kHeadingBand, .pixels = 30}},
      .controls =
          {
              {.name = "Label1",
               .place = {480, 600, 2055, 255},
               .caption = "Wall-1",
               .font = {.family = "Wide Latin", .points = 12, .bold = true}},
              {.name = "Option1",
               .kind = Kind::Option,
               .place = {3120, 480, 855, 255},
               .caption = "TOP",
               .tabIndex = 48},
              {.name = "Option2",
               .kind = Kind::Option,
               .place = {3120, 720, 975, 255},
               .caption = "AXE",
               .tabIndex = 49},
              {.name = "Option3",
               .kind = Kind::Option,
               .place = {3120, 960, 975, 255},
               .caption = "BOT",
               .tabIndex = 50},
              button("Command2", "<<Back Wall", 5400, 41),
              button("Command1", "Next Wall>>", 6840, 1),
              button("Command3", "Apply", 8280, 46),
              button("Command4", "close", 9720, 47),
          },
  };
  for (BoxColumn column : kBoxColumns)
    design.controls.push_back({.name = applyToAllName(column),
                               .kind = Kind::CheckBox,
                               .place = {boxColumn(column).left, 2160, 1095, 195},
                               .caption = "Apply to all ",
                               .tabIndex = 42 + int(column)});
  for (const GridColumn& column : kGrid)
    for (int k = 1; k <= kGridRows; ++k) design.controls.push_back(gridControl(column, k));
  // Listed in keyboard order, the labels last: Qt cannot put a tab stop ahead of one that
  // was made before it, so the window makes its controls in the order they are visited.
  std::ranges::stable_sort(design.controls, {}, [](const ui::ControlDesign& control) {
    return control.tabIndex < 0 ? std::numeric_limits<int>::max() : control.tabIndex;
  });
  return design;
}

void bindWallEditor() {
  ui::on("frmwall.Command1", ui::Event::Click, nextWall);
  ui::on("frmwall.Command2", ui::Event::Click, backWall);
  ui::on("frmwall.Command3", ui::Event::Click, applyWall);
  ui::on("frmwall.Command4", ui::Event::Click, [] { ui::window("frmwall").hide(); });
  for (BoxColumn column : kBoxColumns)
    ui::on("frmwall." + applyToAllName(column), ui::Event::Click, [column] { applyToAll(column); });
}

void loadWallGrid(platform::sheet::Worksheet& wallSheet) {
  const platform::CellValue wall = wallSheet.range(currentWall).value();
  ui::control("frmwall.Label1").setText("Wall- " + inWallCell(currentWall, [&] {
                                          return platform::toText(wall);
                                        }));
  const double lastRow = lastTableRow(wallSheet);
  for (const GridColumn& column : kGrid)
    for (int k = 1; k <= kGridRows; ++k) grid(column, k).setText("");
  forEachRowOfWall(wallSheet, wall, lastRow, [&](long row, int k) {
    selectPlacement(wallSheet, row);
    if (k > kGridRows) return;
    for (const GridColumn& column : kGrid)
      grid(column, k).setText(shownText(wallSheet, column, row));
  });
}

}  // namespace walls
