/*
 * Builds Form13 from two tables and moves its values between the boxes and the drawing settings
 * sheet. Each table row gives a box its place, cell, caption and range, and the design, filling,
 * check and save all loop over the tables, so a new row reaches each of these steps. open() fills
 * the window and then shows it; save() checks the boxes, gathers the writes, carries them out and
 * hides the window. Parameters go over as typed, heights are scaled, and the options and check
 * boxes stand for codes in N18 to N20.
 */
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "links/links.h"
#include "platform/runtime/numbers.h"
#include "platform/ui/ui.h"
#include "settings/boxes.h"
#include "settings/dialogs.h"
#include "workbook/box_ranges.h"
#include "workbook/design_workbook.h"

// Form13: the hooked-bar parameters, the text heights of the drawings and the beam tie
// options.
namespace settings::dialogs {

namespace {

namespace ui = platform::ui;
namespace boxes = workbook::boxes;
using ui::Kind;

// box is the bare control name; path() puts Form13 before it where a control is looked up. The
// places of the caption and the unit are worked out from left and top.
struct Field {
  std::string_view box;
  int left, top;
  std::string_view cell;
  std::string_view caption;
  boxes::Range range;
};

// The parameters of the hooked-bar development length, kept as typed.
constexpr std::array<Field, 8> kParameters = {{
    {"Text1", 2640, 1200, "s25", "k1", boxes::kCodeFactor},
    {"Text2", 2640, 1600, "s24", "k2", boxes::kCodeFactor},
    {"Text3", 2640, 2045, "s26", "beta", boxes::kCodeFactor},
    {"Text4", 2640, 2480, "s27", "lambda", boxes::kCodeFactor},
    {"Text5", 6120, 1200, "s31", "phi s", boxes::kReductionFactor},
    {"Text6", 6120, 1600, "s30", "fy", boxes::kSteelStrength},
    {"Text7", 6120, 2045, "s29", "phi c", boxes::kReductionFactor},
    {"Text8", 6120, 2480, "s28", "f'c", boxes::kConcreteStrength},
}};

// Text heights, typed in centimetres and stored in metres, with the "defult" heights.
struct Height {
  Field field;
  int standard;
};
// A height's range follows from its standard height.
constexpr Height height(std::string_view box, int left, int top, std::string_view cell,
                        std::string_view caption, int standard) {
  // textHeight() turns the standard height into the allowed range, so changing a standard also
  // changes what save() accepts.
  return {{box, left, top, cell, caption, boxes::textHeight(standard)}, standard};
}
constexpr std::array<Height, 12> kHeights = {{
    height("Text9", 3720, 4080, workbook::sectionMarkTextHeight.address, "section cut labels", 15),
    height("Text10", 3720, 4560, workbook::starterBarTextHeight.address, "starter bars", 11),
    height("Text11", 3720, 5010, workbook::specialZoneTextHeight.address, "special zone", 11),
    height("Text12", 3720, 5460, workbook::columnSizeTextHeight.address, "column size", 11),
    height("Text13", 3720, 5895, workbook::stirrupTextHeight.address, "ties", 11),
    height("Text14", 3720, 6300, workbook::barCalloutTextHeight.address, "bar call-outs", 13),
    height("Text15", 3720, 6720, workbook::levelTextHeight.address, "level codes", 13),
    height("Text16", 8160, 4080, "n29", "additional bars", 25),
    height("Text17", 8160, 4530, "n30", "beam dimensions", 21),
    height("Text18", 8160, 4980, "n31", "main bars", 25),
    height("Text19", 8160, 5430, "n32", "beam type", 35),
    height("Text20", 8160, 5865, "n33", "beam specifications", 21),
}};

// One factor serves both ways: 0.15 in the cell shows as 15 in the box, and 15 typed is stored as
// 0.15.
constexpr double kCentimetresPerMetre = 100;

// Where a height's caption stands: the drawing it belongs to, the column detail drawing
// on the left and the beam drawings on the right.
std::string groupOf(const Field& field) {
  // The height boxes stand at 3720 or 8160, so 5000 parts the two columns. A box moved across that
  // line changes the drawing named in its message.
  return field.left < 5000 ? "column detail drawing" : "beam drawings";
}

std::string path(std::string_view box) {
  return "Form13." + std::string(box);
}

// A box and its unit text both start from this place, so both must be given the same width: 855
// for parameters, 735 for heights.
ui::Rect placeOf(const Field& field, int width) {
  return {field.left, field.top, width, 285};
}

ui::ControlDesign textBox(const Field& field, int width, int tabIndex) {
  return {.name = std::string(field.box),
          .kind = Kind::TextBox,
          .place = placeOf(field, width),
          .tabIndex = tabIndex};
}

// The caption ends 120 to the left of its box. For Text1, at 2640 with a caption width of 1200, it
// runs from 1320 to 2520.
ui::PictureText captionOf(const Field& field, int width) {
  return {.place = {field.left - width - 120, field.top, width, 285},
          .text = field.caption,
          .align = ui::Align::Right};
}

ui::ControlDesign choice(std::string_view name, Kind kind, ui::Rect place, int tabIndex) {
  return {.name = std::string(name), .kind = kind, .place = place, .tabIndex = tabIndex};
}

ui::ControlDesign button(std::string_view name, int left, int top, std::string_view caption,
                         int tabIndex) {
  return {.name = std::string(name),
          .kind = Kind::Button,
          .place = {left, top, 975, 375},
          .caption = caption,
          .tabIndex = tabIndex};
}

ui::WindowDesign form13Design() {
  ui::WindowDesign design{
      .name = "Form13",
      .caption = "more",
      .width = 9870,
      .height = 9660,
      .border = ui::Border::FixedSingle,
      .font = ui::kTahoma,
      .pictureTexts =
          {
              {.place = {240, 600, 9000, 300}, .text = "development length of hooked bars"},
              {.place = {240, 3600, 4500, 300}, .text = "column detail drawing (cm)"},
              {.place = {5040, 3600, 4500, 300}, .text = "beam drawings (cm)"},
              {.place = {240, 7800, 9000, 300}, .text = "beam ties"},
              {.place = {6120, 8160, 3240, 255}, .text = "Av/s section by section"},
              {.place = {2400, 8160, 3240, 255}, .text = "Av/s of the first section"},
              {.place = {5000, 8610, 4360, 255}, .text = "spacings rounded down to 2.5 cm"},
              {.place = {5000, 8990, 4360, 255}, .text = "spacings rounded to the nearest 2.5 cm"},
              {.place = {5000, 9280, 4360, 255}, .text = "spacings not rounded"},
          },
  };
  // Counts on through all the controls, so the order of the pushes is the tab order: 0 to 7 for
  // the parameters, 8 and 9 for ok and cancel, 10 to 21 for the heights, 22 for defult, and 23 to
  // 27 for the options and check boxes.
  int tab = 0;
  for (const Field& field : kParameters) {
    design.controls.push_back(textBox(field, 855, tab++));
    design.pictureTexts.push_back(captionOf(field, 1200));
    if (!field.range.unit.empty())
      design.pictureTexts.push_back(boxes::unitBeside(placeOf(field, 855), field.range));
  }
  design.controls.push_back(button("Command1", 600, 8760, "ok", tab++));
  design.controls.push_back(button("Command2", 1680, 8760, "cancel", tab++));
  for (const Height& height : kHeights) {
    design.controls.push_back(textBox(height.field, 735, tab++));
    design.pictureTexts.push_back(captionOf(height.field, 2000));
    design.pictureTexts.push_back(
        boxes::unitBeside(placeOf(height.field, 735), height.field.range));
  }
  design.controls.push_back(button("Command3", 6120, 6600, "defult", tab++));
  design.controls.push_back(choice("Option1", Kind::Option, {9480, 8160, 255, 195}, tab++));
  design.controls.push_back(choice("Option2", Kind::Option, {5760, 8160, 255, 195}, tab++));
  design.controls.push_back(choice("Check1", Kind::CheckBox, {9480, 8610, 255, 255}, tab++));
  design.controls.push_back(choice("Check2", Kind::CheckBox, {9480, 8990, 255, 195}, tab++));
  design.controls.push_back(choice("Check3", Kind::CheckBox, {9480, 9280, 255, 255}, tab++));
  return design;
}

void fill(Worksheet& settings) {
  for (const Field& field : kParameters) fillBox(path(field.box), cellAt(settings, field.cell));
  for (const Height& height : kHeights)
    fillScaled(path(height.field.box), cellAt(settings, height.field.cell), kCentimetresPerMetre);
  // N18 is 1 for Option1, Av/s section by section, and 0 for Option2, Av/s of the first section.
  // Both options are set each time so that no earlier choice remains; a value that matches neither
  // leaves the pair as it was.
  const CellValue average = cellAt(settings, "n18");
  if (holds(average, 0)) {
    ui::control("Form13.Option1").setValue(0);
    ui::control("Form13.Option2").setValue(1);
  }
  if (holds(average, 1)) {
    ui::control("Form13.Option1").setValue(1);
    ui::control("Form13.Option2").setValue(0);
  }
  // N19 tells whether spacings are rounded and N20 whether they are rounded down: 1 and 1 tick
  // Check1, 1 and 0 tick Check2, and 0 in N19 ticks Check3 whatever N20 holds.
  const CellValue rounded = cellAt(settings, "n19");
  const CellValue down = cellAt(settings, "n20");
  if (holds(rounded, 1) && holds(down, 1)) tick("Form13.Check1", true);
  if (holds(rounded, 1) && holds(down, 0)) tick("Form13.Check2", true);
  if (holds(rounded, 0)) tick("Form13.Check3", true);
  // The rounding mode is shown, not chosen here.
  for (std::string_view box : {"Form13.Check1", "Form13.Check2", "Form13.Check3"})
    ui::control(box).setEnabled(false);
}

// Filling comes first, so the window appears with the sheet's current values and unsaved entries
// from an earlier opening are replaced.
void open() {
  fill(links::attachWorkbook(links::kZendhavoWorkbook).worksheet(workbook::DrawingSettingsSheet));
  ui::window("Form13").show();
}

std::vector<boxes::Checked> checkedBoxes() {
  std::vector<boxes::Checked> checked;
  for (const Field& field : kParameters)
    checked.push_back({path(field.box), std::string(field.caption), field.range});
  for (const Height& height : kHeights)
    checked.push_back({path(height.field.box),
                       groupOf(height.field) + ", " + std::string(height.field.caption),
                       height.field.range});
  return checked;
}

void save() {
  Worksheet& settings =
      links::attachWorkbook(links::kZendavoWorkbook).worksheet(workbook::DrawingSettingsSheet);
  // No write has been gathered yet, so a failed check leaves the sheet unchanged and the window
  // open.
  if (!boxes::allRight(checkedBoxes())) return;
  CellWrites writes;
  for (const Field& field : kParameters) writes.text(settings, field.cell, path(field.box));
  for (const Height& height : kHeights)
    writes.scaled(settings, height.field.cell, path(height.field.box), kCentimetresPerMetre,
                  "The text height of the " + std::string(height.field.caption));
  // Anything but a selected Option1 is stored as 0, and that includes neither option being
  // selected.
  writes.number(settings, "n18", selected("Form13.Option1") ? 1 : 0);
  // The reverse of the reading in fill(). With Check3 only N19 is written and N20 keeps its value,
  // which fill() ignores when N19 is 0. With no box ticked neither cell is written.
  if (ticked("Form13.Check1")) {
    writes.number(settings, "n19", 1);
    writes.number(settings, "n20", 1);
  }
  if (ticked("Form13.Check2")) {
    writes.number(settings, "n19", 1);
    writes.number(settings, "n20", 0);
  }
  if (ticked("Form13.Check3")) writes.number(settings, "n19", 0);
  writes.write();
  ui::window("Form13").hide();
}

// Sets the twelve heights only, in centimetres as the boxes show them. The eight parameters keep
// what was typed, and the sheet changes only on ok.
void putStandardHeights() {
  for (const Height& height : kHeights)
    ui::control(path(height.field.box)).setText(platform::numberText(height.standard));
}

}  // namespace

void registerTextHeights() {
  ui::registerWindow(form13Design());
  ui::on("Form2.Command7", ui::Event::Click, open);
  ui::on("Form13.Command1", ui::Event::Click, save);
  ui::on("Form13.Command2", ui::Event::Click, [] { ui::window("Form13").hide(); });
  ui::on("Form13.Command3", ui::Event::Click, putStandardHeights);
  // fill() only ticks and never clears, so it relies on this link to keep a single box ticked.
  linkExclusive({"Form13.Check1", "Form13.Check2", "Form13.Check3"});
}

}  // namespace settings::dialogs
