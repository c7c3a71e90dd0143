/*
 * Builds the Form2 window, fills it from the workbook and binds its handlers. The layout comes
 * from constant tables that form2Design turns into controls and picture texts. Each press of the
 * opening button on Form1 shows the window and has a Form2Filler read the cells of two sheets into
 * its boxes. Click handlers then keep paired boxes exclusive and enable or disable the boxes that
 * depend on a choice. Registration declares the window, binds these handlers along with "ok" and
 * "cancel", and goes on to the dialogs that Form2 opens.
 */
#include <string>
#include <utility>
#include <vector>

#include "links/links.h"
#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/ui.h"
#include "settings/boxes.h"
#include "settings/form2.h"
#include "workbook/design_workbook.h"

namespace settings {

namespace ui = platform::ui;
using platform::CellValue;
using platform::sheet::Worksheet;
using ui::Kind;

namespace {

constexpr ui::Font kHeading{.points = 10, .bold = true};
// Shared by the fields of both halves; addField works out the place of the unit from it.
constexpr int kBoxWidth = 735;
constexpr int kRowHeight = 285;
constexpr int kTickSize = 255;

// A text box with its unit right of it and its caption: left of the box in the column
// half, right of the unit in the beam half.
struct Field {
  // Named without the window, because a control's design carries only its own name.
  std::string_view box;
  int left, top;
  // The text the box is designed with; it stands until a filling replaces it.
  std::string_view designed;
  std::string_view unit;
  std::string_view caption;
};

// The two scales have no designed text and no unit, so addField leaves their unit out.
constexpr Field kColumnFields[] = {
    {"Text3", 3240, 2160, "8", "mm", "bar diameter of the column ties"},
    {"Text9", 3240, 2520, "50", "cm", "footing height less cover"},
    {"Text2", 3240, 2950, "50", "mm", "cover of the foundation"},
    {"Text10", 3240, 3360, "50", "cm", "bar length past the bend"},
    {"Text16", 2400, 4960, "", "", "scale, elevations   1 :"},
    {"Text15", 2400, 5400, "", "", "scale, sections   1 :"},
    {"Text7", 2400, 6890, "10", "cm", "ties, special zone"},
    {"Text14", 2400, 7250, "10", "cm", "ties, middle zone"},
};

// All start at 8040, which lets addField use one fixed caption column for this half.
constexpr Field kBeamFields[] = {
    {"Text5", 8040, 1320, "8", "mm", "bar diameter of the beam stirrups"},
    {"Text6", 8040, 1670, "50", "mm", "cover of the beam bars"},
    {"Text8", 8040, 2900, "25", "cm", "length added beyond the theoretical cut-off point"},
    {"Text11", 8040, 5370, "0.2", "", "increase of the spacing of the longitudinal sections"},
    {"Text12", 8040, 5760, "52", "", "anchorage length factor"},
    {"Text13", 8040, 6720, "1", "", "magnification of the joist-direction drawing"},
};

// A check box without a caption of its own; the picture names it beside the box.
struct Tick {
  std::string_view box;
  int left, top;
  // Given in full because the side varies. Most captions end 60 before their box, as for Check8,
  // where 3300 + 3000 = 6300 against 6360; the caption of Check7 starts to the right of its box
  // instead.
  ui::Rect captionPlace;
  std::string_view caption;
};

constexpr Tick kTicks[] = {
    {"Check8", 6360, 5760, {3300, 5760, 3000, 255}, "write the number of middle ties"},
    {"Check6", 6360, 6200, {3960, 6200, 2340, 255}, "code minimum spacings"},
    {"Check5", 6360, 6500, {3960, 6500, 2340, 255}, "spacings typed by hand"},
    {"Check7", 2280, 6240, {2580, 6240, 1300, 255}, "round them"},
    {"Check1", 13680, 4715, {9240, 4715, 4380, 255}, "beam sections: data below each beam"},
    {"Check2", 13680, 5020, {9240, 5020, 4380, 255}, "beam sections: data left of each beam"},
    {"Check4", 13680, 6220, {9240, 6220, 4380, 255}, "mezzanine plans: storey above named too"},
    {"Check3", 13680, 6520, {9240, 6520, 4380, 240}, "mezzanine plans: level code only"},
};

// The tie sketches beside the hook style options, in the frame's own places.
struct Stroke {
  std::string_view name;
  ui::LineEnds ends;
};
// Two sketches of three joined strokes: Line1 ends at 240, 480 where Line2 begins, and Line2 ends
// at 1200, 480 where Line3 begins. Line4 to Line6 do the same further right. Option5 at 1320 and
// Option6 at 3360 stand just past the right-hand end of their sketch.
constexpr Stroke kTieSketches[] = {
    {"Line1", {240, 240, 240, 480}},   {"Line2", {240, 480, 1200, 480}},
    {"Line3", {1200, 480, 960, 240}},  {"Line4", {2400, 240, 2160, 480}},
    {"Line5", {2160, 480, 3240, 480}}, {"Line6", {3240, 480, 3000, 240}},
};

// The designed text travels in the caption member. An empty container leaves the box outside the
// frames.
ui::ControlDesign textBox(std::string_view name, ui::Rect place, std::string_view designed,
                          std::string_view container = {}) {
  return {.name = std::string(name),
          .kind = Kind::TextBox,
          .place = place,
          .caption = designed,
          .container = std::string(container)};
}

// `place` is measured inside the frame named by `container`, so moving the frame takes its options
// along.
ui::ControlDesign option(std::string_view name, ui::Rect place, std::string_view container,
                         std::string_view caption = {}) {
  return {.name = std::string(name),
          .kind = Kind::Option,
          .place = place,
          .caption = caption,
          .container = std::string(container)};
}

// The wording goes into `face` and the caption stays unset, unlike "ok" and "cancel", which use a
// caption.
ui::ControlDesign pictureButton(std::string_view name, ui::Rect place, std::string_view face) {
  return {.name = std::string(name), .kind = Kind::Button, .place = place, .face = face};
}

// Adds one control and one or two picture texts. The texts are set 30 lower than the box.
void addField(ui::WindowDesign& design, const Field& field, bool captionLeft) {
  design.controls.push_back(
      textBox(field.box, {field.left, field.top, kBoxWidth, kRowHeight}, field.designed));
  // Leaves a gap of 60 after the box: for Text3, 3240 + 735 + 60 = 4035.
  const int unitLeft = field.left + kBoxWidth + 60;
  if (!field.unit.empty())
    design.pictureTexts.push_back(
        {.place = {unitLeft, field.top + 30, 400, kRowHeight}, .text = field.unit});
  // On the left, the width makes the caption end 60 before the box: for Text3, 360 + 2820 = 3180
  // against 3240. On the right, a unit starts at 8040 + 735 + 60 = 8835 and is 400 wide, so it
  // ends at 9235, just before the captions at 9240. Moving the beam boxes to the right would make
  // the two overlap.
  const ui::Rect captionPlace = captionLeft
                                    ? ui::Rect{360, field.top + 30, field.left - 420, kRowHeight}
                                    : ui::Rect{9240, field.top + 30, 4320, kRowHeight};
  design.pictureTexts.push_back({.place = captionPlace, .text = field.caption});
}

// The frames with their options, the hidden controls, the label and the buttons.
std::vector<ui::ControlDesign> framesAndButtons() {
  // Text1 starts disabled and is opened by Option4. Text4 and Combo1 are hidden but have to exist,
  // because saving reads both of them and filling writes to Text4. The item "Direction X" is
  // compared word for word when saving, so its spelling must match there.
  return {
      {.name = "Frame2", .kind = Kind::Frame, .place = {360, 3840, 1215, 855}, .caption = "select"},
      option("Option3", {180, 240, kTickSize, kTickSize}, "Frame2"),
      option("Option4", {180, 555, kTickSize, kTickSize}, "Frame2"),
      {.name = "Text1",
       .kind = Kind::TextBox,
       .place = {480, 480, 495, kRowHeight},
       .caption = "45",
       .container = "Frame2",
       .enabled = false},
      {.name = "Frame1",
       .kind = Kind::Frame,
       .place = {7680, 2040, 1935, 780},
       .caption = "select"},
      option("Option1", {500, 220, 1335, 255}, "Frame1", "by program"),
      option("Option2", {500, 480, 1335, 255}, "Frame1", "by your self"),
      {.name = "Frame3",
       .kind = Kind::Frame,
       .place = {1440, 7680, 4095, 735},
       .caption = "Stirrup "},
      option("Option5", {1320, 360, 375, 255}, "Frame3"),
      option("Option6", {3360, 360, 495, 255}, "Frame3"),
      {.name = "Text4",
       .kind = Kind::TextBox,
       .place = {6240, 240, kBoxWidth, kRowHeight},
       .caption = "18",
       .visible = false},
      {.name = "Combo1",
       .kind = Kind::ComboBox,
       .place = {7560, 240, 1815, 315},
       .visible = false,
       .items = {"Direction Y", "Direction X"}},
      {.name = "Label12",
       .place = {360, 4680, 1095, 255},
       .caption = "Code check",
       .foreground = ui::Colour::fixed(0x0000c0)},
      {.name = "Command3", .kind = Kind::Button, .place = {7560, 7440, 1335, 495}, .caption = "ok"},
      {.name = "Command4",
       .kind = Kind::Button,
       .place = {9120, 7440, 1335, 495},
       .caption = "cancel"},
      pictureButton("Command1", {4080, 1200, 2055, 375}, "starter bars"),
      pictureButton("Command2", {3480, 1680, 2655, 375}, "beam depths"),
      pictureButton("Command6", {960, 1680, 2400, 375}, "column drawing"),
      pictureButton("Command8", {7680, 3360, 2055, 495}, "X direction"),
      pictureButton("Command7", {9890, 3360, 1815, 495}, "more settings"),
      pictureButton("Command5", {11880, 3360, 1815, 495}, "beam bars"),
  };
}

ui::WindowDesign form2Design() {
  ui::WindowDesign design{
      .name = "Form2",
      .caption = "tools",
      .width = 14445,
      .height = 8550,
      .border = ui::Border::FixedSingle,
      .font = ui::kTahoma,
      .pictureTexts =
          {
              {.place = {360, 240, 5000, 360}, .text = "column", .font = kHeading},
              {.place = {7680, 840, 5000, 360}, .text = "beam", .font = kHeading},
              {.place = {1680, 4110, 2400, 255}, .text = "cover of the analysis model"},
              {.place = {1680, 4425, 2400, 255}, .text = "cover typed by hand"},
              {.place = {1360, 4350, 360, 255}, .text = "mm"},
          },
      .pictureLines = {{.ends = {7320, 240, 7320, 8310}}},
  };
  // The flag puts column captions to the left of their boxes; the beam fields pass false for the
  // right.
  for (const Field& field : kColumnFields) addField(design, field, true);
  for (const Field& field : kBeamFields) addField(design, field, false);
  for (const Tick& tick : kTicks) {
    design.controls.push_back({.name = std::string(tick.box),
                               .kind = Kind::CheckBox,
                               .place = {tick.left, tick.top, kTickSize, kTickSize}});
    design.pictureTexts.push_back({.place = tick.captionPlace, .text = tick.caption});
  }
  // Added before the search for Text3 below, which has to come after the fields since Text3 is one
  // of them.
  const std::vector<ui::ControlDesign> others = framesAndButtons();
  design.controls.insert(design.controls.end(), others.begin(), others.end());
  for (const Stroke& stroke : kTieSketches)
    design.controls.push_back({.name = std::string(stroke.name),
                               .kind = Kind::Line,
                               .container = "Frame3",
                               .ends = stroke.ends});
  // The keyboard focus starts in the column ties' diameter.
  for (ui::ControlDesign& control : design.controls)
    if (control.name == "Text3") control.tabIndex = 0;
  return design;
}

// ---------------------------------------------------------------- opening

std::string form2(std::string_view control) {
  return "Form2." + std::string(control);
}

// Returns an action to run later instead of setting the box now. It keeps a view of the name, so
// callers pass literals.
auto setter(std::string_view box, int value) {
  return [box, value] { ui::control(form2(box)).setValue(value); };
}

constexpr int kSettings = workbook::DrawingSettingsSheet;
constexpr int kColumns = workbook::ColumnDrawingSheet;

namespace cells = form2_cells;

// These tables hold addresses only; the sheet is chosen in fill, so all cells of one table must
// lie on the same sheet. Text6 and Text8 are left out because their stored values need scaling.
constexpr BoxCell kSizes[] = {{"Form2.Text3", cells::columnTieDiameter.address},
                              {"Form2.Text9", cells::footingHeight.address},
                              {"Form2.Text10", cells::barLengthPastBend.address},
                              {"Form2.Text4", cells::additionalBarDiameter.address},
                              {"Form2.Text5", cells::beamStirrupDiameter.address}};
constexpr BoxCell kSectionScale[] = {{"Form2.Text15", workbook::columnSectionScale.address}};
constexpr BoxCell kBeamNumbers[] = {{"Form2.Text11", cells::sectionSpacingIncrease.address},
                                    {"Form2.Text12", cells::anchorageLengthFactor.address},
                                    {"Form2.Text13", cells::joistDrawingMagnification.address},
                                    {"Form2.Text7", cells::specialZoneTieSpacing.address}};
// The one table that fill reads from the column drawing sheet.
constexpr BoxCell kColumnDetail[] = {{"Form2.Text16", workbook::columnDetailScale.address},
                                     {"Form2.Text2", workbook::foundationCover.address}};
constexpr BoxCell kMiddleSpacing[] = {{"Form2.Text14", cells::middleZoneTieSpacing.address}};

// Holds references to the two worksheets and no values of its own, so it is made afresh for each
// opening and used for a single fill.
class Form2Filler {
 public:
  // Both sheets are looked up before any box changes.
  explicit Form2Filler(platform::sheet::Application& application)
      : settings_(application.worksheet(kSettings)), columns_(application.worksheet(kColumns)) {}

  // Works from cell to cell, so a failure part-way leaves the earlier boxes filled and the later
  // ones as they were; openForm2 deals with that.
  void fill() {
    fillBoxes(settings_, kSettings, kSizes);
    // Stored fractions shown in the units that the user types.
    read(cells::beamCover, [](const CellValue& value) { fillScaled("Form2.Text6", value, 10); });
    // The reverse of the division made when saving: 0.25 m in the cell stands for 25 cm in the
    // box. The factors here and in the write table must change together.
    read(cells::cutOffExtension,
         [](const CellValue& value) { fillScaled("Form2.Text8", value, 100); });
    fillBoxes(settings_, kSettings, kSectionScale);
    // Each action ticks one box of the pair and does not itself touch the other.
    choose(cells::beamDataBelow, setter("Check1", 1), setter("Check2", 1));
    fillBoxes(settings_, kSettings, kBeamNumbers);
    choose(cells::mezzanineStoreyAboveNamed, setter("Check4", 1), setter("Check3", 1));
    choose(cells::tieSpacingsByHand, setter("Check5", 1), setter("Check6", 1));
    // Comes after the tie spacing choice, whose Click handler can clear Check7, so that the stored
    // rounding is applied last. Being a lone box, it needs an explicit 0 where the pairs tick a
    // partner.
    choose(workbook::roundColumnStirrups, setter("Check7", 1), setter("Check7", 0));
    choose(workbook::writeMiddleStirrupCount, setter("Check8", 1), setter("Check8", 0));
    fillBoxes(columns_, kColumns, kColumnDetail);
    fillBoxes(settings_, kSettings, kMiddleSpacing);
  }

 private:
  // Any position other than kSettings means the column drawing sheet, so a cell on a third sheet
  // would be read from the wrong place.
  Worksheet& sheet(int position) { return position == kSettings ? settings_ : columns_; }

  // Hands the value to `use` through fromCell, which is also given the cell itself and not just
  // its sheet.
  template <class Use>
  void read(const workbook::SharedCell& cell, Use&& use) {
    workbook::fromCell(sheet(cell.sheet), cell, std::forward<Use>(use));
  }

  template <class One, class Zero>
  void choose(const workbook::SharedCell& cell, One whenOne, Zero whenZero) {
    // Captures both actions by reference, so the reading has to finish before this method returns.
    read(cell, [&](const CellValue& value) { onOneOrZero(value, whenOne, whenZero); });
  }

  Worksheet& settings_;
  Worksheet& columns_;
};

// Shown first, then filled; a filling that fails part-way hides it again, so that a window
// holding some of the workbook's values and some stale ones is never saved over them.
void openForm2() {
  ui::window("Form2").show();
  try {
    // The filler is a temporary that lives until fill returns; attaching the workbook is inside
    // the try as well, so a failure there also hides the window.
    Form2Filler(links::attachWorkbook(links::kZendavoWorkbook)).fill();
  } catch (const platform::Failure&) {
    ui::window("Form2").hide();
    // Passes the same failure on, so the caller still learns that the opening did not succeed.
    throw;
  }
}

// ---------------------------------------------------------------- linked boxes and options

// Ticking a box of a pair clears its partner; clearing it changes nothing else.
struct Pair {
  std::string_view box, partner;
};
// Every pair is listed in both directions, because a handler knows only the partner of its own
// box.
constexpr Pair kPairs[] = {{"Check1", "Check2"}, {"Check2", "Check1"}, {"Check3", "Check4"},
                           {"Check4", "Check3"}, {"Check5", "Check6"}, {"Check6", "Check5"}};

// Rounding belongs to the code-minimum spacings only.
void applyRoundingChoice(std::string_view box) {
  // Check5 clears the rounding as well as disabling it, so that a later save stores 0 and not an
  // old tick. Check6 only enables the box again and does not bring the earlier tick back. Boxes of
  // the other pairs pass through without effect.
  ui::Control& rounding = ui::control("Form2.Check7");
  if (box == "Check5") {
    rounding.setValue(0);
    rounding.setEnabled(false);
  } else if (box == "Check6") {
    rounding.setEnabled(true);
  }
}

void bindPairs() {
  for (const Pair& pair : kPairs) {
    // The pair is copied into the handler; its views refer to literals and stay valid.
    ui::on(form2(pair.box), ui::Event::Click, [pair] {
      // Lets only a ticked box act. If clearing the partner raises its Click in turn, that handler
      // ends here and the two do not keep calling each other.
      if (ui::control(form2(pair.box)).value() != 1) return;
      ui::control(form2(pair.partner)).setValue(0);
      applyRoundingChoice(pair.box);
    });
  }
}

struct Enabling {
  std::string_view option;
  // The state given to all of `boxes` when the option is clicked; the option's opposite has a row
  // of its own with the other value.
  bool enable;
  std::vector<std::string_view> boxes;
};

void bindEnabling() {
  // A local table, so each handler keeps its own copy of a row, including the list of boxes.
  // Option3 and Option4 switch Text1, while Option5 and Option6 switch Text7 and Text2.
  const Enabling enablings[] = {{"Option3", false, {"Text1"}},
                                {"Option4", true, {"Text1"}},
                                {"Option5", false, {"Text7", "Text2"}},
                                {"Option6", true, {"Text7", "Text2"}}};
  for (const Enabling& enabling : enablings) {
    ui::on(form2(enabling.option), ui::Event::Click, [enabling] {
      // Changes only whether the box can be used; its text stays and is still read when saving.
      for (std::string_view box : enabling.boxes)
        ui::control(form2(box)).setEnabled(enabling.enable);
    });
  }
}

}  // namespace

void registerForm2() {
  ui::registerWindow(form2Design());
  // The opener belongs to a button of Form1, and it fills the window anew on every click.
  ui::on("Form1.colbeam", ui::Event::Click, openForm2);
  bindPairs();
  bindEnabling();
  ui::on("Form2.Command3", ui::Event::Click, saveForm2);
  // Hides the window without writing any cell.
  ui::on("Form2.Command4", ui::Event::Click, [] { ui::window("Form2").hide(); });
  registerStoreyDialogs();
  registerBeamStirrupDialog();
  registerXDirectionDialog();
  registerCoverTableWindow();
}

}  // namespace settings
