/*
 * Draws the sheet of column cross-sections, one for each row of the section table, and reports
 * whether it could. For each row it reads the sizes, covers and bars into one shared record, then
 * draws the side ties and bars, the face ties and bars, and finally the labels, dimensions and
 * hoop. The order matters: the drawing steps work from what reading left in the record, and the
 * bar spans need the cover to be known. The record lasts for the whole run, and each section's
 * place along x is built on the one before it.
 */
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "drawings/column_sections.h"
#include "drawings/drawings.h"
#include "links/links.h"
#include "platform/runtime/numbers.h"
#include "platform/ui/messages.h"
#include "workbook/design_workbook.h"

// The sheet of column cross-sections: one section per row of the section table, side by
// side along x, every entity scaled about the origin to the sheet's scale.
namespace drawings {

namespace sections {

using platform::CellValue;
using platform::numberText;
using platform::toNumber;
using platform::toText;

namespace {

// Cells of the drawing settings that only this sheet reads.
constexpr const char* cornerBarSuffix = "D25";
// Cells of the section sheet above its table.
constexpr const char* tieDiameter = "U1";
// Used as it stands, without a division, so it is in metres like the tie diameter.
constexpr const char* uniformCover = "AF3";
// Covers taken by (row, column) position.
constexpr long coverColumnK = 11;
constexpr long coverColumnV = 22;

CellValue at(platform::sheet::Worksheet& sheet, std::string_view address) {
  return sheet.range(address).value();
}

void readPlacement(SectionRun& r) {
  Regime& regime = r.regime();
  Section& s = r.s;
  regime.assign(s.sectionWidth, [&] { return toNumber(r.cell("D")); });
  // Kept as a cell so that it can be tested for blank below; it is the width in the row above,
  // since that section lies to the left.
  regime.assign(s.previousWidth, [&] { return r.cell("D", -1); });
  regime.assign(s.sectionDepth, [&] { return toNumber(r.cell("C")); });
  regime.assign(s.sectionGap,
                [&] { return toNumber(at(r.settings, workbook::sectionGap.address)); });
  // A blank cell above, as can happen in row 2, counts as a section 2 wide.
  if (regime.test([&] { return isBlank(r.cell("D", -1)); })) {
    s.previousWidth = CellValue::number(2);
  }
  // The first section starts four metres a section left of the origin; every later one
  // follows the previous row's width and the gap.
  if (r.row == 2) {
    // With a blank cell above, a gap of 1 and three sections, the first origin is 0 + 2 + 1 - 12 =
    // -9. If that section is 0.5 wide, the next starts at -9 + 0.5 + 1 = -7.5.
    regime.assign(s.originX, [&] {
      return s.originX + toNumber(s.previousWidth) + s.sectionGap -
             4 * toNumber(at(r.sectionSheet, workbook::sectionCount.address));
    });
  } else {
    regime.assign(s.originX, [&] { return s.originX + toNumber(s.previousWidth) + s.sectionGap; });
  }
  s.originY = 0;
  s.titleY = s.originY - 0.2;
}

void readCover(SectionRun& r, platform::sheet::Worksheet& flags) {
  Regime& regime = r.regime();
  Section& s = r.s;
  // Must come first, since each branch adds it: the distance to the bars is the cover plus the
  // tie's thickness.
  regime.assign(s.tieDiameter, [&] { return toNumber(at(r.sectionSheet, tieDiameter)); });
  // The cover has three sources, tried in order: one cell for all sections, then column K of the
  // row if the flag is filled, then column V. With a tie of 0.01 and 0.04 in column K, the bars
  // start 0.05 from the face and the label reads "4".
  if (regime.test([&] {
        return platform::equalsNumber(at(r.settings, workbook::coverByHand.address), 1);
      })) {
    regime.assign(s.coverToBars,
                  [&] { return s.tieDiameter + toNumber(at(r.sectionSheet, uniformCover)); });
    regime.assign(s.coverLabel, [&] { return toText(r.cell("AA")); });
  } else if (regime.test([&] { return !isBlank(at(flags, workbook::coverSourceFlag.address)); })) {
    auto cover = [&] { return toNumber(r.sectionSheet.cell(r.row, coverColumnK)); };
    regime.assign(s.coverToBars, [&] { return s.tieDiameter + cover(); });
    // Only this branch derives the label from the cover. The others take it from column AA, and it
    // is later read back as a number in centimetres to place two dimensions, so the text matters
    // beyond display.
    regime.assign(s.coverLabel, [&] { return numberText(cover() * 100); });
  } else {
    regime.assign(s.coverToBars, [&] {
      return s.tieDiameter + toNumber(r.sectionSheet.cell(r.row, coverColumnV));
    });
    regime.assign(s.coverLabel, [&] { return toText(r.cell("AA")); });
  }
}

void readBars(SectionRun& r) {
  Regime& regime = r.regime();
  Section& s = r.s;
  // Bar sizes are in millimetres: 20 becomes 0.02.
  regime.assign(s.faceBarDiameter, [&] { return toNumber(r.cell("P")) / 1000; });
  regime.assign(s.cornerBarDiameter, [&] { return toNumber(r.cell("Q")) / 1000; });
  s.faceBarRadius = s.faceBarDiameter / 2;
  s.cornerBarRadius = s.cornerBarDiameter / 2;
  s.largerBarRadius = s.cornerBarRadius > s.faceBarRadius ? s.cornerBarRadius : s.faceBarRadius;
  regime.assign(s.sectionMark, [&] { return toText(r.cell("R")); });
  regime.assign(s.faceBarSizeText, [&] { return toText(r.cell("P")); });
  regime.assign(s.dimensionTextY, [&] { return toText(r.cell("Y")); });
  regime.assign(s.dimensionTextZ, [&] { return toText(r.cell("Z")); });
  regime.assign(s.scaleText,
                [&] { return toText(at(r.settings, workbook::columnSectionScale.address)); });
  regime.assign(s.barsAlongWidth, [&] { return platform::toCount(r.cell("L")); });
  regime.assign(s.barsAlongDepth, [&] { return platform::toCount(r.cell("M")); });
  // The span runs between the centres of the outermost bars, hence one whole diameter off. A width
  // of 0.5 with 0.05 to the bars and 0.02 bars gives 0.38, and three bars along it a pitch of
  // 0.19.
  s.barSpanX = s.sectionWidth - 2 * s.coverToBars - s.faceBarDiameter;
  s.barSpanY = s.sectionDepth - 2 * s.coverToBars - s.faceBarDiameter;
  // A single bar makes the divisor zero, which is why this goes through `platform::divide` within
  // the regime.
  regime.assign(s.barPitchX, [&] { return platform::divide(s.barSpanX, s.barsAlongWidth - 1); });
  regime.assign(s.barPitchY, [&] { return platform::divide(s.barSpanY, s.barsAlongDepth - 1); });
}

void readRow(SectionRun& r, platform::sheet::Worksheet& flags) {
  Regime& regime = r.regime();
  Section& s = r.s;
  regime.assign(s.scaleFactor, [&] {
    return platform::divide(100, toNumber(at(r.settings, workbook::columnSectionScale.address)));
  });
  regime.assign(s.cornerBarSuffix, [&] { return toText(at(r.settings, cornerBarSuffix)); });
  readPlacement(r);
  readCover(r, flags);
  readBars(r);
  s.sideTieCount = 0;
}

// The spreadsheet, as attachWorkbook gives it, but a workbook file that is not in the
// current folder is reported before any application is started for it.
platform::sheet::Application* attachSectionWorkbook() {
  // With a spreadsheet application already running, the file is not looked for.
  if (!platform::sheet::Application::running()) {
    std::error_code error;
    // The name is relative to the current folder. Taking an error code keeps a failed lookup from
    // throwing, so it ends in the same message as a missing file.
    if (!std::filesystem::is_regular_file("zendhavo.xlsm", error)) {
      platform::ui::messageBox("File Not Exist");
      return nullptr;
    }
  }
  return &links::attachWorkbook(links::kZendhavoWorkbook);
}

}  // namespace

CellValue SectionRun::cell(const char* column, int rowOffset) const {
  // An offset of -1 in row 2 reads row 1, above the first section.
  return sectionSheet.range(workbook::address(column, row + rowOffset)).value();
}

bool SectionRun::separateCornerCallout() const {
  return platform::equalsNumber(at(settings, workbook::separateCornerCallout.address), 1);
}

}  // namespace sections

bool drawColumnSections() {
  using namespace sections;
  platform::sheet::Application* spreadsheet = attachSectionWorkbook();
  // Returns before the drawing application is attached.
  if (!spreadsheet) return false;
  platform::sheet::Worksheet& sectionSheet = spreadsheet->worksheet(workbook::ColumnSectionSheet);
  platform::sheet::Worksheet& settings = spreadsheet->worksheet(workbook::DrawingSettingsSheet);
  platform::sheet::Worksheet& flags = spreadsheet->worksheet(workbook::FlagSheet);
  DrawingRun run(links::attachCad());

  const std::int16_t lastRow = workbook::atCell(workbook::sectionCount, [&] {
    // Sections start in row 2, so the last row is the count plus one: five sections fill rows 2 to
    // 6.
    return platform::toInt16(toNumber(sectionSheet.range(workbook::sectionCount.address).value()) +
                             1);
  });
  Section section;
  for (int row = 2; row <= lastRow; ++row) {
    run.switchOnSkipping();
    SectionRun r{run, sectionSheet, settings, section, row};
    readRow(r, flags);
    drawSideLoop(r);
    // Cleared between the two loops, not with the side count in `readRow`, so it has not yet been
    // reset for this row while the side loop runs.
    section.faceTieCount = 0;
    drawFaceLoop(r);
    drawAnnotations(r);
  }
  // False here means that the run found no drawing, the second way to fail after the missing
  // workbook.
  return !run.foundNoDrawing();
}

}  // namespace drawings
