/*
 * Runs two dialogs with one set of functions, each dialog described by a StoreyDialog that gives
 * its window, ten rows of box and cell, default texts and value range. bind() registers the window
 * and ties its opener on Form2 and its own two buttons to open(), save() and putDefaults(). Values
 * travel from the settings sheet into the boxes on opening, and back only on a save whose boxes
 * all pass the check.
 */
#include <array>
#include <string>
#include <vector>

#include "links/links.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/ui.h"
#include "settings/boxes.h"
#include "settings/form2.h"
#include "workbook/box_ranges.h"
#include "workbook/design_workbook.h"

namespace settings {

namespace ui = platform::ui;
namespace boxes = workbook::boxes;
using ui::Kind;

namespace {

constexpr std::size_t kStoreys = 10;

// Row captions, top storey first.
constexpr std::array<std::string_view, kStoreys> kStoreyNames = {
    "top storey",
    "one storey below the top",
    "two storeys below the top",
    "three storeys below the top",
    "four storeys below the top",
    "five storeys below the top",
    "six storeys below the top",
    "seven storeys below the top",
    "eight storeys below the top",
    "nine storeys below the top",
};

// One value a storey, row 1 the top storey; the boxes of the first two rows do not follow
// the rows' order.
struct StoreyDialog {
  std::string_view window;
  std::string_view caption;
  int width;
  int top;
  // One row index picks the box and its cell here, its default below and its caption in
  // kStoreyNames, so a row that moves must move in all of them.
  std::array<BoxCell, kStoreys> rows;
  std::array<std::string_view, kStoreys> defaults;
  // Shown before the workbook is read, or only once it has been read.
  bool shownFirst;
  // What each row holds, as a message names it, and what it may be.
  std::string_view quantity;
  boxes::Range range;
};

// Row 1 is Text2 with B26 and row 2 is Text1 with C26: the cells run in storey order, the box
// names do not.
const StoreyDialog kStarterBars{
    .window = "Form3",
    .caption = "entezar",
    .width = 6465,
    .top = 2880,
    .rows = {{{"Form3.Text2", "B26"},
              {"Form3.Text1", "C26"},
              {"Form3.Text3", "D26"},
              {"Form3.Text4", "E26"},
              {"Form3.Text5", "F26"},
              {"Form3.Text6", "G26"},
              {"Form3.Text7", "H26"},
              {"Form3.Text8", "I26"},
              {"Form3.Text9", "J26"},
              {"Form3.Text10", "K26"}}},
    .defaults = {"100", "110", "120", "120", "120", "120", "120", "120", "120", "120"},
    .shownFirst = true,
    .quantity = "starter-bar height",
    .range = boxes::kStarterBarHeight,
};

// The first row uses Text11, and the cells are B27 to K27. Messages call these values beam depth,
// so go by the quantity rather than the constant's name.
const StoreyDialog kSlabThicknesses{
    .window = "Form4",
    .caption = "tool",
    .width = 6045,
    .top = 3105,
    .rows = {{{"Form4.Text11", "B27"},
              {"Form4.Text2", "C27"},
              {"Form4.Text3", "D27"},
              {"Form4.Text4", "E27"},
              {"Form4.Text5", "F27"},
              {"Form4.Text6", "G27"},
              {"Form4.Text7", "H27"},
              {"Form4.Text8", "I27"},
              {"Form4.Text9", "J27"},
              {"Form4.Text10", "K27"}}},
    .defaults = {"40", "40", "40", "40", "40", "40", "40", "40", "40", "40"},
    .shownFirst = false,
    .quantity = "beam depth",
    .range = boxes::kStoreyDepth,
};

// "Form3.Text2" gives "Text2".
std::string_view controlName(std::string_view path) {
  // Without a dot find() gives npos, and npos + 1 wraps to 0, so the whole path comes back.
  return path.substr(path.find('.') + 1);
}

ui::WindowDesign design(const StoreyDialog& dialog) {
  ui::WindowDesign design{
      .name = std::string(dialog.window),
      .caption = dialog.caption,
      .width = dialog.width,
      .height = 4380,
      .placement = ui::Placement::Designed,
      .left = 8010,
      .top = dialog.top,
      .border = ui::Border::FixedSingle,
      .font = ui::kTahoma,
      .controls = {{.name = "Command2",
                    .kind = Kind::Button,
                    .place = {2880, 120, 1335, 495},
                    .face = "defaults"},
                   {.name = "Command1",
                    .kind = Kind::Button,
                    .place = {4320, 120, 1335, 495},
                    .face = "save"}},
  };
  for (std::size_t row = 0; row < kStoreys; ++row) {
    // Rows step down by 345 from 840: row 0 stands at 840 and row 9 at 3945, where its box ends at
    // 4230, inside the window height of 4380.
    const int top = 840 + 345 * static_cast<int>(row);
    const ui::Rect place{4320, top, 945, 285};
    design.controls.push_back({.name = std::string(controlName(dialog.rows[row].box)),
                               .kind = Kind::TextBox,
                               .place = place,
                               .caption = dialog.defaults[row]});
    design.pictureTexts.push_back({.place = {240, top + 30, 3960, 285}, .text = kStoreyNames[row]});
    design.pictureTexts.push_back(boxes::unitBeside(place, dialog.range));
  }
  return design;
}

platform::sheet::Worksheet& storeySheet() {
  return settingsSheet(links::kZendhavoWorkbook, workbook::DrawingSettingsSheet);
}

// storeySheet() is called for the fillBoxes() call, so a window with shownFirst is already up
// while the sheet is fetched; the other kind appears with its boxes filled.
void open(const StoreyDialog& dialog) {
  ui::Window& window = ui::window(dialog.window);
  if (dialog.shownFirst) window.show();
  fillBoxes(storeySheet(), workbook::DrawingSettingsSheet, dialog.rows);
  if (!dialog.shownFirst) window.show();
}

std::vector<boxes::Checked> checkedBoxes(const StoreyDialog& dialog) {
  std::vector<boxes::Checked> checked;
  for (std::size_t row = 0; row < kStoreys; ++row)
    checked.push_back({std::string(dialog.rows[row].box),
                       std::string(dialog.quantity) + ", " + std::string(kStoreyNames[row]),
                       dialog.range});
  return checked;
}

// A failed check returns before any cell is written and leaves the window open for the user to
// correct the value.
void save(const StoreyDialog& dialog) {
  platform::sheet::Worksheet& sheet = storeySheet();
  if (!boxes::allRight(checkedBoxes(dialog))) return;
  writeBoxes(sheet, dialog.rows);
  ui::window(dialog.window).hide();
}

// Changes the boxes only; the cells keep their values until save().
void putDefaults(const StoreyDialog& dialog) {
  for (std::size_t row = 0; row < kStoreys; ++row)
    ui::control(dialog.rows[row].box).setText(dialog.defaults[row]);
}

// The handlers keep a reference to the dialog, so it must outlive them. The two constants above
// last as long as the program; a temporary passed here would leave the handlers with a dangling
// reference.
void bind(std::string_view opener, const StoreyDialog& dialog) {
  ui::registerWindow(design(dialog));
  ui::on(opener, ui::Event::Click, [&dialog] { open(dialog); });
  const std::string window(dialog.window);
  ui::on(window + ".Command1", ui::Event::Click, [&dialog] { save(dialog); });
  ui::on(window + ".Command2", ui::Event::Click, [&dialog] { putDefaults(dialog); });
}

}  // namespace

void registerStoreyDialogs() {
  bind("Form2.Command1", kStarterBars);
  bind("Form2.Command2", kSlabThicknesses);
}

}  // namespace settings
