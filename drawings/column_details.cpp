/*
 * Draws column elevations in the CAD program from the design workbook's cells. drawColumnDetails
 * walks the table rows, runRow fixes the place and the number of storeys, and runStorey reads one
 * storey's cells, has the tie rules applied and hands a Storey to the drawing routines. One
 * DetailRun lives through the whole run, so a value that a row or storey fails to read keeps what
 * was there before. Steps go through the Regime, where a failed assign changes nothing and a
 * failed test counts as true. Storeys must run from the top down, since each takes its position
 * from the one above.
 */
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "drawings/column_details_internal.h"
#include "drawings/drawings.h"
#include "links/links.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/value_key.h"
#include "platform/sheet/sheet.h"
#include "workbook/design_workbook.h"

// The column detail sheets: per row of the column table that carries a column mark, the
// elevation of up to two storeys of its column line, one above the other.
namespace drawings {
namespace {

using details::CellValue;
using details::Point;
using details::Section;
using details::Storey;
using details::StoreyCells;
using details::TextHeights;
using details::TieZoneInputs;
using details::TieZones;
using platform::toNumber;
using platform::toText;
using platform::sheet::Worksheet;

// Columns of the column table and of the section table.
enum Column : long { P = 16, Q = 17, S = 19, X = 24, AC = 29, AD = 30, AK = 37, AO = 41 };
// The storey block: storey j's cells stand in column 42 + j, rows as named.
enum BlockRow : long {
  starterBarRow = 2,
  levelRow = 3,
  confinementRow = 4,
  jointDepthRow = 9,
  levelPrefixRow = 11,
  levelValueRow = 12,
  starterLengthRow = 13,
  clearHeightRow = 16,
};
// Storey 1 stands in column 43 and storey 2 in column 44, so `blockColumn - 1 + j` is the storey
// above and `blockColumn + 1 + j` the one below. The block's rows are fixed, which means that all
// rows of the column table share the same levels and heights.
constexpr long blockColumn = 42;
constexpr double firstStoreyTopY = -5.0;

CellValue at(Worksheet& sheet, std::string_view address) {
  return sheet.range(address).value();
}

// The heights are filled in by position, so their order here must stay that of the fields of
// TextHeights.
TextHeights readTextHeights(Worksheet& settings) {
  auto height = [&](const workbook::SharedCell& cell) { return at(settings, cell.address); };
  return {height(workbook::sectionMarkTextHeight), height(workbook::starterBarTextHeight),
          height(workbook::specialZoneTextHeight), height(workbook::columnSizeTextHeight),
          height(workbook::stirrupTextHeight),     height(workbook::barCalloutTextHeight),
          height(workbook::levelTextHeight)};
}

// The section table's names, read once, since drawing writes no cell: each storey then
// compares only the rows whose name may equal its section's.
class SectionNames {
 public:
  // The rows from 2 to `last` that may match `name`, ascending: those whose name shares its
  // key and those whose comparison fails on an error value; all of them for an error value.
  std::vector<long> mayMatch(Worksheet& table, long last, const CellValue& name) {
    // The names are filed again only when the last row changes. A name altered during the run, or
    // another table with the same last row, would go unnoticed.
    if (last != last_) file(table, last);
    std::vector<long> rows;
    // Comparing with an error value fails on each row, and a failed test counts as a match, so no
    // row may be left out.
    if (name.isError()) {
      for (long k = 2; k <= last; ++k) rows.push_back(k);
      return rows;
    }
    const auto found = byKey_.find(platform::sharedKeyOf(name));
    const std::vector<long> none;
    const std::vector<long>& sharing = found == byKey_.end() ? none : found->second;
    // Both lists ascend and no row is in both, so the merge gives each row once and in order: rows
    // 3 and 7 sharing the key and row 5 failing give 3, 5, 7. The caller needs that order for its
    // last match to win.
    std::merge(sharing.begin(), sharing.end(), failing_.begin(), failing_.end(),
               std::back_inserter(rows));
    return rows;
  }

 private:
  void file(Worksheet& table, long last) {
    last_ = last;
    byKey_.clear();
    failing_.clear();
    for (long k = 2; k <= last; ++k) {
      const CellValue name = table.cell(k, S);
      if (name.isError()) {
        failing_.push_back(k);
      } else {
        // A shared key only makes a row a candidate; lookUpSection still compares the values
        // themselves.
        byKey_[platform::sharedKeyOf(name)].push_back(k);
      }
    }
  }

  // -1 stands for nothing filed yet. A table that really ended there would have no rows to file
  // either, as they begin at 2.
  long last_ = -1;
  std::unordered_map<platform::ValueKey, std::vector<long>, platform::ValueKeyHash> byKey_;
  std::vector<long> failing_;
};

// What carries from row to row and storey to storey.
struct DetailRun {
  DetailRun(DrawingRun& run, Worksheet& sheet, Worksheet& sections, const TextHeights& heights,
            double factor)
      : run(run), sheet(sheet), sections(sections), heights(heights), factor(factor) {}

  DrawingRun& run;
  Worksheet& sheet;
  Worksheet& sections;
  TextHeights heights;
  // Points by name, kept for the whole run; Storey::keep fills them.
  details::KeptPoints kept;
  SectionNames sectionNames;
  double factor;
  // The slot counts up over the rows, and the top of a storey is worked out from the value left
  // here by the storey above.
  double detailSlot = 0, detailX = 0, storeyTopY = 0;
  std::int16_t storeyLimit = 0;
  CellValue columnMark;
  // Never cleared between storeys: a name found in no row leaves the section of the storey before
  // in place.
  Section section;
  StoreyCells cells;
  TieZoneInputs inputs;
  TieZones zones;
  details::FootState foot;
  Point mirrorBase, mirrorPoint, midLineStart, midLineEnd;

  Regime& regime() { return run.regime(); }
  // Takes the sheet's own column number, so callers add `blockColumn` themselves.
  CellValue block(long blockRow, long column) { return sheet.cell(blockRow, column); }
};

// The last row of the section table whose name matches wins.
void lookUpSection(DetailRun& d) {
  Regime& regime = d.regime();
  Worksheet& table = d.sections;
  // The names start in row 2, so a count of 12 makes row 13 the last. A count that can't be read
  // ends the lookup with the section unchanged.
  const auto last = regime.value([&] {
    return platform::toInt16(toNumber(table.range(workbook::sectionCount.address).value()) + 1);
  });
  if (!last) return;
  for (long k : d.sectionNames.mayMatch(table, *last, d.cells.sectionName)) {
    // A comparison that fails counts as a match, so a row with an error value for a name is taken
    // over like a matching one.
    if (!regime.test([&] { return platform::sameValue(table.cell(k, S), d.cells.sectionName); })) {
      continue;
    }
    Section& s = d.section;
    regime.assign(s.faceBarSize, [&] { return table.cell(k, P); });
    // With equal sizes the whole count goes to one size and the corner part stays empty. Otherwise
    // four bars are set apart for the corners: 12 bars of sizes 16 and 20 become 8 of 16 and 4 of
    // 20. A comparison that fails is treated as equal.
    if (regime.test([&] { return platform::sameValue(table.cell(k, P), table.cell(k, Q)); })) {
      s.cornerBarSize = CellValue::text("");
      regime.assign(s.barCount, [&] { return table.cell(k, X); });
      s.cornerBarPart = CellValue::text(" ");
    } else {
      regime.assign(s.cornerBarSize, [&] { return table.cell(k, Q); });
      regime.assign(s.barCount, [&] { return CellValue::number(toNumber(table.cell(k, X)) - 4); });
      s.cornerBarPart = CellValue::text("+4%%C");
    }
    regime.assign(s.sideB, [&] { return CellValue::number(100 * toNumber(table.cell(k, AC))); });
    regime.assign(s.sideH, [&] { return CellValue::number(100 * toNumber(table.cell(k, AD))); });
  }
}

// Needs lookUpSection to have run for this storey, as the sides and bar sizes come from the
// section. The table has one column per storey for each input, hence the offsets with `j`; column
// 18 + j holds the name above, 19 + j the storey's own.
void readConfinementInputs(DetailRun& d, long r, int j) {
  TieZoneInputs& in = d.inputs;
  Worksheet& sheet = d.sheet;
  in.storey = j;
  in.sectionSideB = toNumber(d.section.sideB);
  in.sectionSideH = toNumber(d.section.sideH);
  in.faceBarSize = d.section.faceBarSize;
  in.cornerBarSize = d.section.cornerBarSize;
  in.tieBarSize = at(sheet, "AS8");
  in.storeyConfinementLength = d.block(confinementRow, blockColumn + j);
  in.sectionAbove = sheet.cell(r, 18 + j);
  in.confinementOverrideOn = at(sheet, "AQ8");
  in.confinementSpacingOverride = at(sheet, "AQ6");
  in.roundColumnStirrups = at(sheet, workbook::roundColumnStirrups.address);
  in.tieSpacingStep = at(sheet, "AV17");
  in.firstTieAtHalfSpacing = at(sheet, "AS14");
  in.tableMiddleSpacing = sheet.cell(r, 267 + j);
}

void readJointInputs(DetailRun& d, long r, int j) {
  TieZoneInputs& in = d.inputs;
  in.tableJointTieCount = d.sheet.cell(r, 219 + j);
  in.tableJointTieSpacing = d.sheet.cell(r, 235 + j);
  in.jointStirrupsContinue = at(d.sheet, workbook::jointStirrupsContinue.address);
  in.jointStirrupsCodeMinimum = at(d.sheet, workbook::jointStirrupsCodeMinimum.address);
}

void readStoreyLevels(DetailRun& d, int j) {
  TieZoneInputs& in = d.inputs;
  // For storey 1 this is column 42, just before the block's first storey.
  in.starterBarAbove = d.block(starterBarRow, blockColumn - 1 + j);
  in.topLevel = d.block(levelRow, blockColumn + j);
  in.bottomLevel = d.block(levelRow, blockColumn + 1 + j);
  in.clearHeight = d.block(clearHeightRow, blockColumn + j);
  in.jointDepth = d.block(jointDepthRow, blockColumn + j);
}

void readStoreyTexts(DetailRun& d, int j) {
  StoreyCells& c = d.cells;
  c.levelPrefix = d.block(levelPrefixRow, blockColumn + j);
  // Turning a cell into text can fail on an error value; the text of the storey before then stays.
  d.regime().assign(c.nextLevelPrefix,
                    [&] { return toText(d.block(levelPrefixRow, blockColumn + 1 + j)); });
  c.levelValue = d.block(levelValueRow, blockColumn + j);
  d.regime().assign(c.nextLevelValue,
                    [&] { return toText(d.block(levelValueRow, blockColumn + 1 + j)); });
  c.starterBarLength = d.block(starterLengthRow, blockColumn + j);
}

// The top of storey 1 is fixed; a storey below starts where the one above ends, whether
// or not that one was drawn. Its clear height and its joint depth are taken off one by one,
// so that a cell that is no number leaves out only its own step.
void placeStoreyTop(DetailRun& d, int j) {
  // With a top of -5, a clear height of 3 and a joint depth of 0.5, storey 2 starts at -8.5.
  if (j == 1) {
    d.storeyTopY = firstStoreyTopY;
    return;
  }
  d.regime().assign(d.storeyTopY, [&] {
    return d.storeyTopY - toNumber(d.block(clearHeightRow, blockColumn - 1 + j));
  });
  d.regime().assign(d.storeyTopY, [&] {
    return d.storeyTopY - toNumber(d.block(jointDepthRow, blockColumn - 1 + j));
  });
}

void drawStorey(DetailRun& d, long r, int j, bool topOfColumn) {
  Regime& regime = d.regime();
  // The joint rules work on the zones that the confinement and middle tie rules have already been
  // given, so they come after both.
  readJointInputs(d, r, j);
  details::applyJointTieRules(d.inputs, d.zones, regime);
  const CellValue& jointDepth = d.inputs.jointDepth;
  const CellValue& clearHeight = d.inputs.clearHeight;
  d.run.place(d.mirrorBase, d.detailX + 0.7, 0);
  // One and a half tie spacings below the joint, the spacing divided by 100 to fit the drawing's
  // lengths: a top of -5, a joint of 0.5 and a spacing of 10 give -5.65.
  d.run.place(d.mirrorPoint, d.detailX + 0.7, [&] {
    return d.storeyTopY - toNumber(jointDepth) - 1.5 * toNumber(d.zones.confinementSpacing) / 100;
  });
  // The mid-height after scaling, since strokes are scaled about `mirrorBase`, whose y is 0,
  // before they are mirrored here. With factor 2, top -5, clear height 3 and joint depth 0.5 it is
  // -14, twice what midY() gives.
  const auto midLineY = [&] {
    const double f = d.factor;
    return f * d.storeyTopY - (f * toNumber(clearHeight)) / 2 - f * toNumber(jointDepth);
  };
  d.run.place(d.midLineStart, d.detailX + 0.7, midLineY);
  d.run.place(d.midLineEnd, d.detailX + 0.8, midLineY);
  const Storey s{d.run,
                 d.sheet,
                 d.heights,
                 d.kept,
                 d.section,
                 d.cells,
                 d.zones,
                 d.inputs.tieBarSize,
                 d.inputs.starterBarAbove,
                 d.foot,
                 jointDepth,
                 clearHeight,
                 static_cast<int>(r),
                 d.factor,
                 d.detailX,
                 d.storeyTopY,
                 topOfColumn,
                 d.mirrorBase,
                 d.mirrorPoint,
                 d.midLineStart,
                 d.midLineEnd};
  details::drawOutline(s);
  details::drawZoneDimensions(s);
  details::drawJointTies(s);
  details::drawConfinementTies(s);
  details::drawBarLeader(s);
  details::drawMiddleMarks(s);
  details::drawBarTexts(s);
  details::drawLevelMark(s);
  // The column line goes on when the next storey down names a section; a cell that cannot
  // be told apart from the empty text counts as naming one.
  if (!regime.test([&] { return !isBlank(d.sheet.cell(r, 20 + j)); })) details::drawFoot(s);
}

// The order matters: the section is looked up by the name just read, and the rules use the levels
// and inputs read before them. The lookup, the texts and the middle tie rule also run for a row
// without a mark, so their results carry on to later rows.
void runStorey(DetailRun& d, long r, int j) {
  Regime& regime = d.regime();
  Worksheet& sheet = d.sheet;
  regime.assign(d.cells.sectionName, [&] { return sheet.cell(r, 19 + j); });
  regime.assign(d.cells.starterBarText, [&] { return d.block(starterBarRow, blockColumn + j); });
  lookUpSection(d);
  readStoreyLevels(d, j);
  const auto marked = [&] { return !isBlank(d.columnMark); };
  // An unmarked row leaves the top where it was. A mark that is an error value counts as present.
  if (regime.test(marked)) placeStoreyTop(d, j);
  if (regime.test(marked)) {
    readConfinementInputs(d, r, j);
    details::applyConfinementRules(d.inputs, d.zones, regime);
  }
  readStoreyTexts(d, j);
  details::applyMiddleTieRule(d.inputs, d.zones, regime);
  // Storey 1 is a top whenever it is named, whatever column 19 holds; a lower storey only if the
  // name above it is blank. A failing check counts as a top.
  const bool topOfColumn = regime.test([&] {
    const bool named = !isBlank(d.cells.sectionName);
    const bool nothingAbove = j == 1 || isBlank(sheet.cell(r, 18 + j));
    return named && nothingAbove;
  });
  if (regime.test([&] {
        const bool named = !isBlank(d.cells.sectionName);
        return marked() && named;
      })) {
    drawStorey(d, r, j, topOfColumn);
  }
}

void runRow(DetailRun& d, long r) {
  Regime& regime = d.regime();
  Worksheet& sheet = d.sheet;
  // A row with something in AK stays in the slot of the row before and is drawn at the same x.
  if (regime.test([&] { return isBlank(sheet.cell(r, AK)); })) d.detailSlot += 1;
  // The slot is the row number in the position column. Position 3 with factor 2 gives 30.
  regime.assign(d.detailX, [&] {
    const CellValue position = at(
        sheet, workbook::address(workbook::detailPositionColumn, static_cast<long>(d.detailSlot)));
    return d.factor * (toNumber(position) * 5);
  });
  // The storeys drawn are a count, so Q1 + 1 is made whole first; never more than two.
  const auto storeys = [&] {
    return platform::toInt16(toNumber(at(sheet, workbook::storeyCount.address)) + 1);
  };
  // Q1 = 0 gives one storey, and 1 or more gives two. If Q1 can't be read, the test counts as true
  // but the assign fails, so the limit of the row before stays, which is 0 at first and draws
  // nothing.
  if (regime.test([&] { return storeys() < 3; })) {
    regime.assign(d.storeyLimit, storeys);
  } else {
    d.storeyLimit = 2;
  }
  regime.assign(d.columnMark, [&] { return sheet.cell(r, AO); });
  for (int j = 1; j <= d.storeyLimit; ++j) runStorey(d, r, j);
}

}  // namespace

namespace details {

// `dx` is measured from the detail's own x, while `y` is absolute. A new name starts from a
// default Point; a known one is placed anew in the same entry.
Point Storey::keep(std::string_view name, const Deferred<double>& dx,
                   const Deferred<double>& y) const {
  auto found = kept.find(name);
  if (found == kept.end()) found = kept.emplace(std::string(name), Point{}).first;
  run.place(
      found->second, [&] { return detailX + dx(); }, y);
  return found->second;
}

double Storey::clearTopY() const {
  return topY - toNumber(jointDepth);
}

double Storey::bottomY() const {
  return topY - toNumber(jointDepth) - toNumber(clearHeight);
}

double Storey::midY() const {
  return topY - toNumber(jointDepth) - toNumber(clearHeight) / 2;
}

// A short 45-degree stroke centred on x 0.7, the x of `mirrorBase`, so scaling leaves it centred
// there. Scaling has to come before mirroring because the mid line is given in scaled coordinates.
void Storey::slash(std::string_view name, const Deferred<double>& y, bool mirrored) const {
  const std::string end(name);
  auto stroke = line({keep(end + "0", 0.675, [&] { return y() - 0.025; }),
                      keep(end + "1", 0.725, [&] { return y() + 0.025; })});
  stroke.layer(detailMarkLayer).scale(mirrorBase, factor);
  if (mirrored) stroke.mirror(midLineStart, midLineEnd);
}

// True also when the comparison fails, as is cellIsZero, so the two are not opposites: for such a
// cell both hold.
bool cellIsNotZero(const Storey& s, std::string_view address) {
  return s.regime().test(
      [&] { return !platform::equalsNumber(s.sheet.range(address).value(), 0); });
}

bool cellIsZero(const Storey& s, std::string_view address) {
  return s.regime().test([&] { return platform::equalsNumber(s.sheet.range(address).value(), 0); });
}

void forEachTie(double count, const std::function<void(int)>& draw) {
  if (count > std::numeric_limits<std::int16_t>::max()) return;
  for (int tie = 1; tie <= count; ++tie) draw(tie);
}

// `%%C` is AutoCAD's code for the diameter sign. 12 bars of sizes 16 and 20 read "8%%C16+4%%C20";
// with one size for all, "12%%C16" and a trailing space.
std::string barCalloutText(const Section& section) {
  using platform::toText;
  return toText(section.barCount) + "%%C" + toText(section.faceBarSize) +
         toText(section.cornerBarPart) + toText(section.cornerBarSize);
}

}  // namespace details

void drawColumnDetails() {
  auto& spreadsheet = links::attachWorkbook(links::kZendavoWorkbook);
  Worksheet& sheet = spreadsheet.worksheet(workbook::ColumnDrawingSheet);
  Worksheet& sections = spreadsheet.worksheet(workbook::ColumnSectionSheet);
  Worksheet& settings = spreadsheet.worksheet(workbook::DrawingSettingsSheet);
  DrawingRun run(links::attachCad());
  run.prompt(" Tashvorin ,    ");
  const TextHeights heights = readTextHeights(settings);
  // A scale of 50 gives the factor 2, a scale of 100 draws at full size.
  const double factor =
      workbook::fromCell(sheet, workbook::columnDetailScale,
                         [](const CellValue& n) { return platform::divide(100, toNumber(n)); });
  DetailRun d(run, sheet, sections, heights, factor);

  run.switchOnSkipping();
  // A count of 10 covers rows 2 to 11. If it can't be read there is no last row and no detail is
  // drawn.
  const std::optional<std::int16_t> lastRow = run.regime().value(
      [&] { return platform::toInt16(toNumber(at(sheet, workbook::columnRowCount.address)) + 1); });
  for (long r = 2; lastRow && r <= *lastRow; ++r) runRow(d, r);
}

}  // namespace drawings
