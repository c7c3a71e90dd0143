/*
 * Checks what the Form2 controls hold and stores it in the drawing settings and column drawing
 * sheets. The numeric boxes are first converted into one map, which the range tests and the
 * numeric writes share, so both see the same numbers. Two sets of checks follow, and a failure in
 * either returns before a cell is changed. Only then does a table of cells and value sources run
 * from top to bottom, each source giving a value or leaving its cell alone, and the window is
 * hidden at the end.
 */
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "links/links.h"
#include "platform/runtime/failure.h"
#include "platform/runtime/numbers.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "settings/boxes.h"
#include "settings/form2.h"
#include "workbook/box_ranges.h"
#include "workbook/design_workbook.h"

namespace settings {

namespace ui = platform::ui;
using platform::CellValue;
using platform::sheet::Worksheet;

namespace {

// Takes a control's name without its window, so a full name such as "Form2.Text3" must not be
// passed.
ui::Control& form2(std::string_view control) {
  return ui::control("Form2." + std::string(control));
}

// ---------------------------------------------------------------- numbers

// The boxes that are taken as numbers, in the order of conversion, and what they hold. A box
// the engineer cannot see names the cell it was filled from, where it can be mended.
struct NumberBox {
  // Also the key of the number in `Numbers`, so range tests and writes must spell it the same way.
  std::string_view box;
  std::string_view field;
  // Left empty for a visible box; readNumbers tells the two kinds apart by the address.
  workbook::SharedCell source = {};
};
// Only Text4 carries a cell, because the window's design keeps that box hidden.
constexpr NumberBox kNumberBoxes[] = {
    {"Text1", "The column cover typed by hand"},
    {"Text2", "The cover of the foundation"},
    {"Text3", "The bar diameter of the column ties"},
    {"Text9", "The footing height less cover"},
    {"Text10", "The bar length after the bend in the footing"},
    {"Text12", "The anchorage length factor"},
    {"Text13", "The magnification of the joist-direction drawing"},
    {"Text4", "The diameter of the additional bars", form2_cells::additionalBarDiameter},
    {"Text5", "The bar diameter of the beam stirrups"},
    {"Text6", "The cover of the beam bars"},
    {"Text7", "The tie spacing of the special zone"},
    {"Text14", "The tie spacing of the middle zone"},
    {"Text8", "The length added beyond the theoretical cut-off point"},
};

using Numbers = std::map<std::string_view, double>;

// Every box must hold a number before any range is tested.
Numbers readNumbers() {
  // The keys are views of the names in kNumberBoxes, which last as long as the program, so the map
  // can be returned.
  Numbers numbers;
  for (const NumberBox& entry : kNumberBoxes) {
    const std::string box = "Form2." + std::string(entry.box);
    numbers[entry.box] =
        entry.source.address.empty()
            ? boxNumber(box, entry.field)
            : workbook::atCell(entry.source, [&] { return boxNumber(box, entry.field); });
  }
  return numbers;
}

// ---------------------------------------------------------------- range tests

constexpr std::string_view kTieDiameter = "shomare khamoot ra eslah konid , vahed mm ast";
constexpr std::string_view kColumnCover = " cover sotoon eslah shavad , vahed mm ast ";
constexpr std::string_view kBeamCover = " cover tir eslah shavad , vahed mm ast ";
constexpr std::string_view kColumnTies =
    " faseleye khamoot haye sotoon eslah shavad , vahed cm ast ";

// An upper test fails above its bound, a lower one below it; the bounds pass.
struct RangeTest {
  // Must be listed in kNumberBoxes, since its number is looked up with `at`, which throws for an
  // unknown key.
  std::string_view box;
  bool upper;
  // In the unit that the user types, not the stored one: 75 for Text6 is in mm, while its cell
  // would receive 7.5.
  double bound;
  std::string_view message;
  // A second message shown straight after the first; empty when there is none.
  std::string_view followUp = {};
};

// Each box has an upper and a lower row, and a number can fail only one of them. The order of the
// rows decides the order of the messages and which box gets the focus.
constexpr RangeTest kRangeTests[] = {
    {"Text3", true, 16, kTieDiameter},
    {"Text3", false, 8,
     "shomare khamoot ra check konid, vahed mm ast , tebghe mabhase 9 moghararate meli "
     "9-23-3-1-2-5 ghotre khamoot nabayad az 8 mm kamtar bashad "},
    {"Text10", true, 200, "toole pas az kham ra eslah konid , vahed cm ast"},
    {"Text10", false, 5,
     "toole pas az kham ra eslah konid, vahed cm ast , aadad kamtar as 5cm nabashad"},
    {"Text9", true, 200, "ertefaee pey ra  eslah konid , vahed cm ast"},
    {"Text9", false, 30,
     "ertefaee pey ra  eslah konid , vahed cm ast , aadad kamtar as 30cm nabashad"},
    {"Text4", true, 32,
     " qotre milgerd taqviyati eslah shavad , vahed mm ast( qotre kamtar az 32 bashad) "},
    {"Text4", false, 6, "qotre milgerd taqviyati eslah shavad , vahed mm ast"},
    {"Text5", true, 16, kTieDiameter},
    {"Text5", false, 4, kTieDiameter},
    {"Text6", true, 75, kColumnCover},
    {"Text6", false, 25, kBeamCover},
    {"Text1", true, 75, kColumnCover},
    {"Text1", false, 25, kBeamCover},
    {"Text7", true, 15, kColumnTies,
     " fasele ye khamoot haye kenari dar qab khameshi motevaset va vije nemitavanad as 15 cm "
     "bishtar bashad"},
    {"Text7", false, 5, kColumnTies},
    {"Text14", true, 25, kColumnTies,
     " fasele ye khamoot haye miyani dar qab khameshi motevaset va vije nemitavanad as 25 cm "
     "bishtar bashad"},
    {"Text14", false, 5, kColumnTies},
    {"Text8", true, 50,
     " toole ezafe shode be mahale ghatee theori az 50 cm bishtar ast , deqat shavad vahed cm "
     "ast . faselye pishfarz istgah haye tarrahi etabs 50 cm ast , banabarin  faseleye bish az "
     "50 cm manteqi nist "},
    {"Text8", false, 0, "toole ezafe shode be mahale ghatee theori nemitavanad manfi bashad "},
};

// The boxes that the tests above leave unbounded, the scales and the spacing increase, which
// are saved as typed, among them.
namespace boxes = workbook::boxes;
// Text2, Text12 and Text13 have also been converted by readNumbers; Text11, Text15 and Text16 are
// not in that table and are looked at here for the first time.
const boxes::Checked kCheckedBoxes[] = {
    {"Form2.Text2", "cover of the foundation", boxes::kFoundationCover},
    {"Form2.Text16", "scale of the elevations 1:n", boxes::kScale},
    {"Form2.Text15", "scale of the sections 1:n", boxes::kScale},
    {"Form2.Text11", "increase of the spacing of the longitudinal sections",
     boxes::kSpacingIncrease},
    {"Form2.Text12", "anchorage length factor", boxes::kAnchorageFactor},
    {"Form2.Text13", "magnification of the joist-direction drawing", boxes::kMagnification},
};

// Strict on both sides: for Text3, 8 and 16 pass, while 7.9 and 16.1 fail.
bool fails(const RangeTest& test, double number) {
  return test.upper ? number > test.bound : number < test.bound;
}

// Runs every test, telling the user of each one that fails; the box of the first test that
// fails, nothing when all pass.
std::optional<std::string_view> firstFailedRangeTest(const Numbers& numbers) {
  // Set once and never replaced, so later failures still show their messages but do not move the
  // focus.
  std::optional<std::string_view> first;
  for (const RangeTest& test : kRangeTests) {
    if (!fails(test, numbers.at(test.box))) continue;
    ui::messageBox(test.message);
    if (!test.followUp.empty()) ui::messageBox(test.followUp);
    if (!first) first = test.box;
  }
  return first;
}

// ---------------------------------------------------------------- writing

// What one cell receives, or nothing when the controls leave it as it was.
using CellSource = std::function<std::optional<CellValue>(const Numbers&)>;

// The source is a function rather than a value, so that the table can be built once and still
// deliver what the controls hold at each save.
struct Write {
  workbook::SharedCell cell;
  CellSource value;
};

// The divisor turns the typed unit into the stored one: 50 mm in Text6 becomes 5 cm with 10, and
// 25 cm in Text8 becomes 0.25 m with 100. The view is captured, so `box` must outlive the table,
// as a literal does.
CellSource number(std::string_view box, double divisor = 1) {
  return [box, divisor](const Numbers& numbers) {
    return CellValue::number(numbers.at(box) / divisor);
  };
}

// Ignores the converted numbers and reads the control itself at save time, which is why its boxes
// need no entry in kNumberBoxes.
CellSource typed(std::string_view box) {
  return [box](const Numbers&) { return boxes::cellValue(form2(box)); };
}

// Turns a yes-or-no question into 1 or 0, so unlike tickedOf it always writes its cell.
CellSource whole(std::function<bool()> isOne) {
  return [isOne = std::move(isOne)](const Numbers&) { return CellValue::number(isOne() ? 1 : 0); };
}

bool isSet(std::string_view control) {
  return form2(control).value() == 1;
}

// A pair of linked boxes: the value of the ticked one; none ticked writes nothing.
CellSource tickedOf(std::string_view forOne, std::string_view forZero) {
  return [forOne, forZero](const Numbers&) -> std::optional<CellValue> {
    // `forOne` is asked first, so it would win if both boxes were ticked.
    if (isSet(forOne)) return CellValue::number(1);
    if (isSet(forZero)) return CellValue::number(0);
    return std::nullopt;
  };
}

// A lone box: 1 ticked, 0 clear, nothing when greyed.
CellSource stateOf(std::string_view box) {
  return [box](const Numbers&) -> std::optional<CellValue> {
    const int value = form2(box).value();
    // 2 is the greyed state; the cell then keeps its value.
    if (value == 2) return std::nullopt;
    return CellValue::number(value);
  };
}

constexpr int kSettings = workbook::DrawingSettingsSheet;
constexpr int kColumns = workbook::ColumnDrawingSheet;
// Named because saveForm2 compares each written cell with it to decide whether to show the
// X-direction dialog.
constexpr workbook::SharedCell kDirection{kSettings, "S9"};

const std::vector<Write>& writes() {
  namespace cells = form2_cells;
  // Built on the first save and reused. Rows are written in this order, and each cell must lie on
  // a sheet that saveForm2 has put in its map. S12 receives 1 whenever Option2 is not chosen, so
  // also when neither option of that frame is.
  static const std::vector<Write> table = {
      {{kSettings, "D18"}, number("Text1", 10)},
      {cells::columnTieDiameter, number("Text3")},
      {cells::footingHeight, number("Text9")},
      {cells::barLengthPastBend, number("Text10")},
      {cells::additionalBarDiameter, number("Text4")},
      {cells::beamStirrupDiameter, number("Text5")},
      {cells::beamCover, number("Text6", 10)},
      {cells::specialZoneTieSpacing, number("Text7")},
      {cells::middleZoneTieSpacing, number("Text14")},
      {cells::cutOffExtension, number("Text8", 100)},
      {workbook::columnSectionScale, typed("Text15")},
      {kDirection, whole([] { return form2("Combo1").text() == "Direction X"; })},
      {{kSettings, "S12"}, whole([] { return !isSet("Option2"); })},
      {workbook::coverByHand, whole([] { return isSet("Option4"); })},
      {cells::beamDataBelow, tickedOf("Check1", "Check2")},
      {cells::sectionSpacingIncrease, typed("Text11")},
      {cells::anchorageLengthFactor, number("Text12")},
      {cells::joistDrawingMagnification, number("Text13")},
      {cells::mezzanineStoreyAboveNamed, tickedOf("Check4", "Check3")},
      {cells::tieSpacingsByHand, tickedOf("Check5", "Check6")},
      {workbook::roundColumnStirrups, stateOf("Check7")},
      {workbook::writeMiddleStirrupCount, stateOf("Check8")},
      {workbook::columnDetailScale, typed("Text16")},
      {workbook::foundationCover, number("Text2")},
  };
  return table;
}

}  // namespace

void saveForm2() {
  auto& application = links::attachWorkbook(links::kZendhavoWorkbook);
  // Both sheets are fetched before any box is read. A sheet number missing here would give a null
  // pointer in the write loop, because `[]` adds an empty entry, so a row on a third sheet needs
  // its own line.
  std::map<int, Worksheet*> sheets;
  sheets[kSettings] = &application.worksheet(kSettings);
  sheets[kColumns] = &application.worksheet(kColumns);
  const Numbers numbers = readNumbers();
  const std::optional<std::string_view> failed = firstFailedRangeTest(numbers);
  // Runs even after a failed range test, so one press of "ok" goes through both sets of checks.
  const bool allRight = boxes::allRight(kCheckedBoxes);
  // The range tests speak first, so their box is the first to mend.
  if (failed) form2(*failed).focus();
  // The last exit before writing; the window stays open with what was typed.
  if (failed || !allRight) return;
  for (const Write& write : writes()) {
    const std::optional<CellValue> value = write.value(numbers);
    if (!value) continue;
    // Rows above kDirection are already stored when the X-direction dialog is shown, and those
    // below it are written after that call returns.
    sheets[write.cell.sheet]->range(write.cell.address).setValue(*value);
    // The X-direction beam plan comes up as soon as that direction is chosen.
    if (write.cell == kDirection && platform::equalsNumber(*value, 1)) showXDirectionDialog();
  }
  // Reached only when the whole table has run; an exception from a write leaves the window
  // showing.
  ui::window("Form2").hide();
}

}  // namespace settings
