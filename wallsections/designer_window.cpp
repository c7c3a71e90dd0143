/*
 * Lays out the section designer from constant tables and uses the same tables to find its controls
 * again while it runs. The design is built as background picture, boxes, buttons and header
 * labels, in that order. Afterwards a column and row are turned into a control name through the
 * tables, so layout, lookup and checking agree as long as the tables do. Columns and rows count
 * from 1 in the functions that take them and from 0 in the arrays.
 */
#include <array>
#include <string>
#include <vector>

#include "wallsections/designer.h"

#include "workbook/box_ranges.h"

namespace wallsections::designer {

namespace ui = platform::ui;
namespace boxes = workbook::boxes;
using ui::Kind;

namespace {

// The number of the text box at each designer row (down) and designer column (across):
// the box numbers follow neither order, so this table is the only link to a place.
constexpr int kGrid[kRows][kColumns] = {
    {1, 14, 24, 34, 80, 67, 57, 47},  {2, 13, 23, 33, 79, 68, 58, 48},
    {3, 12, 22, 32, 78, 69, 59, 49},  {4, 11, 21, 31, 77, 70, 60, 50},
    {8, 18, 28, 38, 73, 63, 53, 43},  {7, 17, 27, 37, 74, 64, 54, 44},
    {6, 16, 26, 36, 75, 65, 55, 45},  {5, 15, 25, 35, 76, 66, 56, 46},
    {10, 20, 30, 40, 71, 61, 51, 41}, {9, 19, 29, 39, 72, 62, 52, 42},
};
constexpr int kBoxCount = kRows * kColumns;

// Each designer column: its header label and the left edges of the label and the boxes.
struct DesignerColumn {
  std::string_view header;
  int headerLeft;
  int boxLeft;
};
// The array position gives the column, not the label's number: the fifth column is Label8 and the
// eighth is Label5. Each box starts 240 to the right of its label's left edge, which puts it near
// the middle of the label.
constexpr DesignerColumn kDesignerColumns[kColumns] = {
    {"Label1", 3240, 3480},   {"Label2", 4560, 4800},   {"Label3", 6000, 6240},
    {"Label4", 7320, 7560},   {"Label8", 8640, 8880},   {"Label7", 9960, 10200},
    {"Label6", 11400, 11640}, {"Label5", 12720, 12960},
};
constexpr int kHeaderTop = 3600;

struct DesignerButton {
  std::string_view name, caption;
  int left, top;
};

// Each designer row: the top edge of its boxes, what the picture captions it with and what
// its boxes may hold.
struct DesignerRow {
  int top;
  std::string_view caption;
  boxes::Range range;
};
// The wider steps before rows 5 and 7 leave room for the group captions. Row 4's boxes end at
// 5310, the "web" caption starts at 5400 and row 5 at 5700.
constexpr DesignerRow kDesignerRows[kRows] = {
    {4050, "bars along the length", boxes::kBarCount},
    {4380, "bars across the thickness", boxes::kBarCount},
    {4695, "corner bar size", boxes::kBarSize},
    {5025, "other bar size", boxes::kBarSize},
    {5700, "vertical bar spacing", boxes::kWallBarSpacing},
    {6030, "vertical bar size", boxes::kBarSize},
    {6705, "bars along the length", boxes::kBarCount},
    {7035, "bars across the thickness", boxes::kBarCount},
    {7380, "corner bar size", boxes::kBarSize},
    {7710, "other bar size", boxes::kBarSize},
};

// The three groups of rows, captioned above their first row.
struct RowGroup {
  // Counts from 1. The groups must stay in ascending order, because groupOf keeps the last one
  // that fits.
  int firstRow;
  std::string_view caption;
};
constexpr RowGroup kRowGroups[] = {
    {1, "left boundary element"}, {5, "web"}, {7, "right boundary element"}};

// Each group that starts at or above `row` overwrites the one before it: row 6 passes the groups
// starting at 1 and 5 but not 7, and so gives "web".
std::string_view groupOf(int row) {
  std::string_view caption;
  for (const RowGroup& group : kRowGroups)
    if (group.firstRow <= row) caption = group.caption;
  return caption;
}

// Takes the row first, whereas box() takes the column first.
ui::Rect boxPlace(int row, int column) {
  return {kDesignerColumns[column - 1].boxLeft, kDesignerRows[row - 1].top, 500, 285};
}

std::string boxName(int number) {
  return "Text" + std::to_string(number);
}

std::string path(std::string_view control) {
  return std::string(kWindow) + "." + std::string(control);
}

constexpr ui::Colour kInk = ui::Colour::fixed(0x202020);
constexpr ui::Colour kBarInk = ui::Colour::fixed(0xc00000);

void addOutline(ui::WindowDesign& design, ui::Rect r, int pixels) {
  const int right = r.left + r.width, bottom = r.top + r.height;
  for (ui::LineEnds ends :
       {ui::LineEnds{r.left, r.top, right, r.top}, ui::LineEnds{right, r.top, right, bottom},
        ui::LineEnds{right, bottom, r.left, bottom}, ui::LineEnds{r.left, bottom, r.left, r.top}})
    design.pictureLines.push_back({.ends = ends, .colour = kInk, .pixels = pixels});
}

// A bar is a short thick stroke centred on the point given, so callers pass bar centres.
void addBar(ui::WindowDesign& design, int x, int y) {
  design.pictureLines.push_back({.ends = {x - 30, y, x + 30, y}, .colour = kBarInk, .pixels = 5});
}

// A boundary element of `across` by `down` bars inside `r`, with its tie.
void addBoundaryElement(ui::WindowDesign& design, ui::Rect r, int across, int down) {
  addOutline(design, r, 2);
  // The tie lies 90 inside the outline on every side, and the bars are centred on its line.
  const ui::Rect tie{r.left + 90, r.top + 90, r.width - 180, r.height - 180};
  addOutline(design, tie, 1);
  // Only bars on the edge of the pattern are drawn, so 4 by 4 gives 12 bars, not 16. Multiplying
  // before dividing puts the last bar exactly on the far side: a tie 1020 wide has bars at 0, 340,
  // 680 and 1020. Both counts must be at least 2, since one less than each is a divisor.
  for (int i = 0; i < across; ++i)
    for (int j = 0; j < down; ++j)
      if (i == 0 || j == 0 || i == across - 1 || j == down - 1)
        addBar(design, tie.left + tie.width * i / (across - 1),
               tie.top + tie.height * j / (down - 1));
}

// The wall in plan: a web between two wider boundary elements, the bars of each, and the
// brackets that name the left element's bar counts.
void addWallPlan(ui::WindowDesign& design) {
  const ui::Rect left{4800, 1200, 1200, 1200}, right{10200, 1200, 1200, 1200};
  addBoundaryElement(design, left, 4, 4);
  addBoundaryElement(design, right, 4, 4);
  // The web's faces join the inner edges of the two elements, 6000 and 10200, so these ends must
  // move with the rectangles above.
  for (int y : {1500, 2100})
    design.pictureLines.push_back({.ends = {6000, y, 10200, y}, .colour = kInk, .pixels = 2});
  // The web bars lie 90 inside each face, as far in as the ties. They run from 6300 to 9900, 13 to
  // a face, and stop short of the right element.
  for (int x = 6300; x < 10200; x += 300)
    for (int y : {1590, 2010}) addBar(design, x, y);
  // Along the length, above the element; across the thickness, beside it.
  design.pictureLines.push_back({.ends = {4800, 1050, 6000, 1050}, .colour = kInk});
  design.pictureLines.push_back({.ends = {4650, 1200, 4650, 2400}, .colour = kInk});
  // Centred on x 5400, the middle of the left element and of the line above it.
  design.pictureTexts.push_back({.place = {3900, 780, 3000, 240},
                                 .text = "bars along the length",
                                 .align = ui::Align::Centre});
  design.pictureTexts.push_back({.place = {1500, 1680, 3000, 240},
                                 .text = "bars across the thickness",
                                 .align = ui::Align::Right});
}

void addPicture(ui::WindowDesign& design) {
  design.pictureLines.push_back(
      {.ends = {0, 180, 14085, 180}, .colour = ui::Colour::fixed(0xffff00), .pixels = 24});
  design.pictureTexts.push_back(
      {.place = {0, 60, 14085, 300},
       .text = "Wall data as modelled in the section designer of the analysis program",
       .font = {.points = 11, .bold = true},
       .align = ui::Align::Centre});
  addWallPlan(design);
  // A caption stands 300 above its group's first row, so moving that row in the table moves the
  // caption too.
  for (const RowGroup& group : kRowGroups)
    design.pictureTexts.push_back(
        {.place = {120, kDesignerRows[group.firstRow - 1].top - 300, 3000, 255},
         .text = group.caption,
         .font = {.bold = true}});
  for (int row = 1; row <= kRows; ++row) {
    const DesignerRow& designed = kDesignerRows[row - 1];
    design.pictureTexts.push_back({.place = {240, designed.top, 3120, 285},
                                   .text = designed.caption,
                                   .align = ui::Align::Right});
    // The unit is written once per row, beside the box in the last column, and rows whose range
    // has no unit get none.
    if (!designed.range.unit.empty())
      design.pictureTexts.push_back(boxes::unitBeside(boxPlace(row, kColumns), designed.range));
  }
}

void addBoxes(ui::WindowDesign& design) {
  // Turns kGrid round, from place to number into number to place: row 1, column 5 holds 80, so
  // places[79] receives that rectangle. This needs each number from 1 to 80 exactly once in kGrid;
  // a repeated number would overwrite one place and leave another rectangle all zero.
  std::array<ui::Rect, kBoxCount> places{};
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      places[kGrid[row][column] - 1] = boxPlace(row + 1, column + 1);
  // In the order of their numbers, which is also the keyboard order.
  for (int number = 1; number <= kBoxCount; ++number)
    design.controls.push_back(
        {.name = boxName(number), .kind = Kind::TextBox, .place = places[number - 1]});
}

}  // namespace

ui::WindowDesign design() {
  ui::WindowDesign window{
      .name = std::string(kWindow),
      .caption = "Section Designer",
      .width = 14085,
      .height = 8325,
      .border = ui::Border::FixedSingle,
      .font = ui::kTahoma,
  };
  addPicture(window);
  // Controls are visited in the order they are added, so the boxes come before the buttons and the
  // check box.
  addBoxes(window);
  // In keyboard order: "OK", "Close", "Next >>", "<<back".
  const DesignerButton buttons[] = {{"Command1", "OK", 720, 2880},
                                    {"Command2", "Close", 1800, 2880},
                                    {"Command3", "Next >>", 1800, 3360},
                                    {"Command4", "<<back", 720, 3360}};
  for (const DesignerButton& button : buttons)
    window.controls.push_back({.name = std::string(button.name),
                               .kind = Kind::Button,
                               .place = {button.left, button.top, 975, 375},
                               .caption = button.caption});
  window.controls.push_back({.name = "Check1",
                             .kind = Kind::CheckBox,
                             .place = {3360, 3240, 1215, 255},
                             .caption = "apply to all"});
  for (const DesignerColumn& column : kDesignerColumns)
    window.controls.push_back({.name = std::string(column.header),
                               .place = {column.headerLeft, kHeaderTop, 1095, 375},
                               .caption = "No section",
                               .align = ui::Align::Centre});
  return window;
}

ui::Control& header(int column) {
  return ui::control(path(kDesignerColumns[column - 1].header));
}

ui::Control& box(int column, int row) {
  // box(5, 1) reads kGrid[0][4], which is 80, and returns "Text80". The arguments are not checked
  // here, so they must stay within the ranges the header gives.
  return ui::control(path(boxName(kGrid[row - 1][column - 1])));
}

bool pageIsRight() {
  std::vector<boxes::Checked> written;
  for (int column = 1; column <= kColumns; ++column) {
    const std::string& section = header(column).text();
    // An empty header marks a column without a section, and whatever its boxes hold is not
    // checked.
    if (section.empty()) continue;
    // Captions repeat between groups, so the group name goes first to tell them apart: rows 1 and
    // 7 are both "bars along the length", one in the left and one in the right boundary element.
    for (int row = 1; row <= kRows; ++row)
      written.push_back({path(boxName(kGrid[row - 1][column - 1])),
                         std::string(groupOf(row)) + ", " +
                             std::string(kDesignerRows[row - 1].caption) + ", " + section,
                         kDesignerRows[row - 1].range});
  }
  return boxes::allRight(written);
}

void applyToAll() {
  // Starting at column 2 leaves the source column unchanged. Empty boxes are copied too and blank
  // their neighbours, and columns without a section are filled like the others. Only the window
  // changes here; the sheet is written when the page is saved.
  for (int column = 2; column <= kColumns; ++column)
    for (int row = 1; row <= kRows; ++row) box(column, row).setText(box(1, row).text());
}

}  // namespace wallsections::designer
