/*
 * Lets the user set the beam bars, either once for all storeys or storey by storey, and keeps them
 * in workbook cells. Tables drive the work: the same rows lay out the boxes, fill them, check them
 * and write them, so box, cell and allowed range are stated once. Opening fills the window before
 * showing it; saving checks the boxes first, hands them to one CellWrites and hides the window at
 * the end. The copies of the two bar sizes have no cell of their own and are not saved.
 */
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "links/links.h"
#include "platform/ui/ui.h"
#include "settings/boxes.h"
#include "settings/dialogs.h"
#include "workbook/box_ranges.h"
#include "workbook/design_workbook.h"

// Form11: the beam bar sizes and counts, for all storeys together or storey by storey.
namespace settings::dialogs {

namespace {

namespace ui = platform::ui;
namespace boxes = workbook::boxes;
using ui::Kind;

// The six boxes of a row, left to right: top bar (V), its copy, additional top bar (Z),
// its copy, number of top bars (X), number of bottom bars (Y).
enum Column { V, VCopy, Z, ZCopy, X, Y };
// Indexed by Column, as are the heads, the names and a row's boxes, so the order of the
// enumerators must match them all. Each copy must also come right after its box, since fillRow
// finds it at the next index.
constexpr std::array<int, 6> kColumnLefts = {3120, 4320, 5760, 7560, 9240, 11280};
constexpr std::array<std::string_view, 6> kColumnHeads = {
    "top, mm", "bottom, mm", "extra top, mm", "extra bottom, mm", "no. top", "no. bottom"};
// What a message calls the stored boxes of each column.
constexpr std::array<std::string_view, 6> kColumnNames = {
    "top bar size", {}, "extra top bar size", {}, "number of top bars", "number of bottom bars"};

// One line of boxes and the sheet row behind it. An empty label marks the row of all storeys. Box
// numbers run backwards in some rows, so go by position: in row 11 Text30 is the top bar and
// Text29 its copy.
struct Row {
  long cellRow;
  int top;
  std::string_view label;  // shows the storey name; none for the row of all storeys
  int labelTop;
  std::array<std::string_view, 6> boxes;
};

constexpr Row kAllStoreys = {
    5, 1750, {}, 0, {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6"}};

// The storey rows; the name of row r stands in StoreySheet A(r - 7).
constexpr std::array<Row, 10> kStoreyRows = {{
    {9, 3200, "Label1", 3240, {"Text7", "Text8", "Text9", "Text10", "Text11", "Text12"}},
    {10, 3550, "Label2", 3600, {"Text13", "Text14", "Text15", "Text16", "Text17", "Text18"}},
    {11, 3940, "Label3", 3960, {"Text30", "Text29", "Text28", "Text27", "Text26", "Text25"}},
    {12, 4305, "Label4", 4320, {"Text24", "Text23", "Text22", "Text21", "Text20", "Text19"}},
    {13, 4680, "Label5", 4680, {"Text42", "Text41", "Text40", "Text39", "Text38", "Text37"}},
    {14, 5025, "Label6", 5040, {"Text36", "Text35", "Text34", "Text33", "Text32", "Text31"}},
    {15, 5415, "Label7", 5400, {"Text54", "Text53", "Text52", "Text51", "Text50", "Text49"}},
    {16, 5790, "Label8", 5760, {"Text48", "Text47", "Text46", "Text45", "Text44", "Text43"}},
    {17, 6120, "Label9", 6120, {"Text66", "Text65", "Text64", "Text63", "Text62", "Text61"}},
    {18, 6495, "Label10", 6480, {"Text60", "Text59", "Text58", "Text57", "Text56", "Text55"}},
}};

// The stored columns with the box of each and what it may hold; the copies are never
// written.
struct Stored {
  std::string_view letter;
  Column box;
  boxes::Range range;
};
// Six boxes but four cells: for row 9 these are v9 from Text7, z9 from Text9, x9 from Text11 and
// y9 from Text12.
constexpr std::array<Stored, 4> kStored = {{{"v", V, boxes::kBarSize},
                                            {"z", Z, boxes::kBarSize},
                                            {"x", X, boxes::kBarCount},
                                            {"y", Y, boxes::kBarCount}}};

// A storey row whose name cell holds this shows no name.
constexpr std::string_view kBaseStorey = "Base";

// One box below the rows, with its caption and its cell. The percent field is also the switch
// between scaled and plain text: open and save test whether it is above 0.
struct Lower {
  std::string_view box;
  int left, top;
  std::string_view cell;
  double percent;            // 100: shown in percent, stored as a fraction; 0: the text as typed
  std::string_view caption;  // right of the box
  int captionWidth;
  boxes::Range range;
  std::string_view field;  // what the box holds, for the messages
};
// A stored 0.25 in y3 is shown as 25 in Text69 and goes back as 0.25, while Text67 shows y2
// unscaled.
constexpr std::array<Lower, 4> kLowerBoxes = {{
    {"Text67", 5040, 7560, "y2", 0, "most added continuous top bars", 3600, boxes::kAddedBars,
     "The most continuous bars added to the top layer"},
    {"Text68", 5040, 8000, "z2", 0, "most added continuous bottom bars", 3600, boxes::kAddedBars,
     "The most continuous bars added to the bottom layer"},
    {"Text69", 2040, 7560, "y3", 100, "centre dist., top %", 2300, boxes::kPercent,
     "The distance of the top bars from the centre"},
    {"Text70", 2040, 7995, "z3", 100, "centre dist., bottom %", 2300, boxes::kPercent,
     "The distance of the bottom bars from the centre"},
}};

std::string path(std::string_view box) {
  return "Form11." + std::string(box);
}

void addRow(ui::WindowDesign& design, const Row& row, int height) {
  // Runs through all six columns, copies included. A box takes two characters at most, so 99 is
  // the largest whole number that can be typed.
  for (int column = V; column <= Y; ++column)
    design.controls.push_back({.name = std::string(row.boxes[column]),
                               .kind = Kind::TextBox,
                               .place = {kColumnLefts[column], row.top, 495, height},
                               .maxLength = 2});
  if (!row.label.empty())
    design.controls.push_back(
        {.name = std::string(row.label), .place = {1440, row.labelTop, 1455, 255}});
}

void addHeads(ui::WindowDesign& design, int top) {
  for (int column = V; column <= Y; ++column)
    design.pictureTexts.push_back(
        {.place = {kColumnLefts[column] - 300, top, 1440, 255}, .text = kColumnHeads[column]});
}

ui::WindowDesign form11Design() {
  ui::WindowDesign design{
      .name = "Form11",
      .caption = "beam rebar",
      .width = 13245,
      .height = 8475,
      .border = ui::Border::FixedSingle,
      .font = ui::kTahoma,
      .pictureTexts = {{.place = {3120, 240, 7000, 360},
                        .text = "beam bars",
                        .font = {.points = 11, .bold = true}},
                       {.place = {7800, 1080, 3600, 255}, .text = "the same bars on all storeys"},
                       {.place = {7800, 2430, 3600, 255}, .text = "bars storey by storey"},
                       {.place = {8400, 7320, 3300, 255}, .text = "smart bar placement"}},
      .controls =
          {
              {.name = "Option3", .kind = Kind::Option, .place = {11520, 1080, 255, 255}},
              {.name = "Option2", .kind = Kind::Option, .place = {11520, 2450, 255, 195}},
              {.name = "Option1", .kind = Kind::Option, .place = {13320, 840, 135, 255}},
              {.name = "Check1", .kind = Kind::CheckBox, .place = {11760, 7320, 255, 195}},
              {.name = "Command1",
               .kind = Kind::Button,
               .place = {360, 7320, 975, 375},
               .caption = "ok"},
              {.name = "Command2",
               .kind = Kind::Button,
               .place = {360, 7800, 975, 375},
               .caption = "cancel"},
          },
  };
  // The tables add 80 controls to the six above: 6 boxes for all storeys, 10 rows of 6 boxes and a
  // label, and 4 lower boxes.
  addHeads(design, 1440);
  addRow(design, kAllStoreys, 375);
  addHeads(design, 2890);
  for (const Row& row : kStoreyRows) addRow(design, row, 285);
  for (const Lower& lower : kLowerBoxes) {
    design.controls.push_back({.name = std::string(lower.box),
                               .kind = Kind::TextBox,
                               .place = {lower.left, lower.top, 495, 285}});
    design.pictureTexts.push_back(
        {.place = {lower.left + 600, lower.top, lower.captionWidth, 285}, .text = lower.caption});
  }
  return design;
}

// A row's stored boxes from their cells; each copy follows its box as this fills it.
void fillRow(Worksheet& settings, const Row& row) {
  for (const Stored& stored : kStored) {
    const std::string box = path(row.boxes[stored.box]);
    fillBox(box, cellAt(settings, workbook::address(stored.letter, row.cellRow)));
    // The copy stands one place after its box, V + 1 being VCopy and Z + 1 ZCopy. It takes the
    // text the box now shows rather than the cell, so both read alike.
    if (stored.box == V || stored.box == Z)
      ui::control(path(row.boxes[stored.box + 1])).setText(ui::control(box).text());
  }
}

// Gives an empty text for an empty cell or one that holds Base. The label is then empty too, which
// is what makes rowName fall back on the number of the row.
std::string storeyName(const CellValue& name) {
  if (name.isEmpty() || platform::equalsText(name, kBaseStorey)) return {};
  return platform::toText(name);
}

void open() {
  auto& spreadsheet = links::attachWorkbook(links::kZendhavoWorkbook);
  Worksheet& settings = spreadsheet.worksheet(workbook::DrawingSettingsSheet);
  Worksheet& storeys = spreadsheet.worksheet(workbook::StoreySheet);
  // Anything but 1 in w3 means the same bars on all storeys, Option3.
  const bool storeyByStorey = holds(cellAt(settings, "w3"), 1);
  ui::control(storeyByStorey ? "Form11.Option2" : "Form11.Option3").setValue(1);
  if (holds(cellAt(settings, "w2"), 1)) tick("Form11.Check1", true);
  fillRow(settings, kAllStoreys);
  std::array<std::string, 10> names;
  // Label1 takes its name from a2 and Label10 from a11. All ten are read before any label is set,
  // so a read that throws leaves the labels untouched.
  for (std::size_t i = 0; i < names.size(); ++i)
    names[i] = storeyName(cellAt(storeys, workbook::address("a", static_cast<long>(i) + 2)));
  for (std::size_t i = 0; i < names.size(); ++i)
    ui::control(path(kStoreyRows[i].label)).setText(names[i]);
  for (const Row& row : kStoreyRows) fillRow(settings, row);
  for (const Lower& lower : kLowerBoxes) {
    const CellValue value = cellAt(settings, lower.cell);
    if (lower.percent > 0)
      fillScaled(path(lower.box), value, lower.percent);
    else
      fillBox(path(lower.box), value);
  }
  // The copies in the storey rows cannot be typed in; those in the top row, Text2 and Text4, are
  // not disabled here.
  for (Column copy : {VCopy, ZCopy})
    for (const Row& row : kStoreyRows) ui::control(path(row.boxes[copy])).setEnabled(false);
  ui::window("Form11").show();
}

void saveRow(CellWrites& writes, Worksheet& settings, const Row& row) {
  for (const Stored& stored : kStored)
    writes.text(settings, workbook::address(stored.letter, row.cellRow),
                path(row.boxes[stored.box]));
}

// A storey row names its storey, or its place when the building has no such storey.
std::string rowName(const Row& row) {
  if (row.label.empty()) return "all storeys";
  const std::string& storey = ui::control(path(row.label)).text();
  // With an empty label, sheet row 9 is called "storey row 1" and sheet row 18 "storey row 10".
  return storey.empty() ? "storey row " + std::to_string(row.cellRow - 8) : storey;
}

// The stored boxes of every row and the lower boxes. A storey row may stay empty: the
// building may have fewer storeys than the rows.
std::vector<boxes::Checked> checkedBoxes() {
  std::vector<boxes::Checked> checked;
  auto addRow = [&](const Row& row, bool emptyAllowed) {
    // Four entries for each of eleven rows and four lower boxes give 48 checks. Text1 is called
    // "top bar size, all storeys" in a message.
    for (const Stored& stored : kStored)
      checked.push_back({path(row.boxes[stored.box]),
                         std::string(kColumnNames[stored.box]) + ", " + rowName(row), stored.range,
                         emptyAllowed});
  };
  addRow(kAllStoreys, false);
  for (const Row& row : kStoreyRows) addRow(row, true);
  for (const Lower& lower : kLowerBoxes)
    checked.push_back({path(lower.box), std::string(lower.field), lower.range});
  return checked;
}

void save() {
  Worksheet& settings =
      links::attachWorkbook(links::kZendavoWorkbook).worksheet(workbook::DrawingSettingsSheet);
  // A failed check returns before anything is written, and the window stays open with what was
  // typed.
  if (!boxes::allRight(checkedBoxes())) return;
  CellWrites writes;
  // With neither option selected w3 is not written, whereas w2 is written either way.
  if (selected("Form11.Option3"))
    writes.number(settings, "w3", 0);
  else if (selected("Form11.Option2"))
    writes.number(settings, "w3", 1);
  writes.number(settings, "w2", ticked("Form11.Check1") ? 1 : 0);
  saveRow(writes, settings, kAllStoreys);
  for (const Row& row : kStoreyRows) saveRow(writes, settings, row);
  for (const Lower& lower : kLowerBoxes) {
    if (lower.percent > 0)
      writes.scaled(settings, lower.cell, path(lower.box), lower.percent, lower.field);
    else
      writes.text(settings, lower.cell, path(lower.box));
  }
  // Comes after every box has been handed over, so a throw on the way here ends the save before
  // this call and leaves the window open.
  writes.write();
  // Hidden, not unloaded, so the controls live on; open fills the boxes from the cells again next
  // time.
  ui::window("Form11").hide();
}

}  // namespace

void registerBeamReinforcement() {
  ui::registerWindow(form11Design());
  ui::on("Form2.Command5", ui::Event::Click, open);
  ui::on("Form11.Command1", ui::Event::Click, save);
  ui::on("Form11.Command2", ui::Event::Click, [] { ui::window("Form11").hide(); });
  // Keeps the copy in step while the user types. Text1 alone has such a handler; the other copies
  // take their text in fillRow.
  ui::on("Form11.Text1", ui::Event::Change,
         [] { ui::control("Form11.Text2").setText(ui::control("Form11.Text1").text()); });
}

}  // namespace settings::dialogs
