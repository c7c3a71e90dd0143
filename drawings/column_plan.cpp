/*
 * Draws the column layout plan from one worksheet: first the grid lines with bubbles, labels and
 * spacing dimensions, then the columns with their outlines, sizes and labels, and last a fixed
 * title block. Each sheet row goes through the same steps: its cells are read into a record,
 * positions are computed from that record, and entities are added where the row's cells call for
 * them. Reading has to come before placing, because placing works from the record alone. The
 * record outlives the row, so what a row shows can rest on values read earlier.
 */
#include <cstdint>
#include <optional>
#include <string>

#include "drawings/conventions.h"
#include "drawings/drawings.h"
#include "links/links.h"
#include "platform/runtime/cell_value.h"
#include "platform/runtime/numbers.h"
#include "platform/sheet/sheet.h"
#include "workbook/design_workbook.h"

// The column layout plan. Workbook positions are shifted by 2 in x and in y, so that the
// workbook's (0, 0) lies at (2, 2) of model space; the fixed parts are in model space.
namespace drawings {
namespace {

using platform::CellValue;
using platform::toNumber;
using platform::toText;
using platform::cad::Point;
using platform::sheet::Worksheet;

// The bounds of the grid rows and of the column rows on the plan worksheet.
constexpr workbook::SharedCell planGridRowCount{workbook::ColumnPlanSheet, "K1"};
// Holds one more than the last column row, unlike the grid bound, which is the last row itself.
constexpr workbook::SharedCell planColumnRowCount{workbook::ColumnPlanSheet, "Q1"};

// Columns of the plan worksheet.
enum Column : long { K = 11, L, M, N, O, P, Q, S = 19, T, W = 23, Y = 25, Z, AA, AB, AC, AD };

// Columns are turned with these values rather than pi and a true quarter turn, so that a
// plan matches those already issued from the same workbook.
constexpr double outlinePi = 3.14;
constexpr double textPi = 3.1415;
constexpr double quarterTurn = 1.57;

constexpr double boxHeight = 2.0;
constexpr double sizeTextHeight = 0.18;
constexpr double labelHeight = 0.26;
// The label offset of an unmarked column: that of a marked 45 by 45 cm column.
constexpr double unmarkedLabelOffset = 0.315;

// Both sides are evaluated before they are combined, so that an error value on either
// side makes the test fail (and so pass), whatever the other side holds.
bool both(bool first, bool second) {
  // The call itself does the work: both arguments are computed before the body runs. Writing &&
  // directly in the tests would skip the right side whenever the left is false.
  return first && second;
}
bool either(bool first, bool second) {
  return first || second;
}

// What the grid rows read and place. It lives through the loop: a value that cannot be
// read or computed keeps the previous row's.
struct GridRow {
  double x = 0, y = 0, rightEnd = 0, topEnd = 0, verticalOverhang = 0, horizontalOverhang = 0,
         labelHeight = 0;
  // Kept as cells rather than numbers: the next positions must still be testable for blankness,
  // labels may be text, and the radius is converted only by the positions and circles that need
  // it.
  CellValue nextX, nextY, bubbleRadius, verticalLabel, horizontalLabel;
  Point verticalBottom, verticalTop, verticalBubble, verticalLabelAt;
  Point horizontalLeft, horizontalRight, horizontalBubble, horizontalLabelAt;
  Point horizontalSpacingFirst, horizontalSpacingSecond, verticalSpacingFirst,
      verticalSpacingSecond;
};

void readGridRow(Regime& regime, Worksheet& plan, int g, GridRow& r) {
  auto number = [&](double& target, long row, long column) {
    regime.assign(target, [&] { return toNumber(plan.cell(row, column)); });
  };
  auto cell = [&](CellValue& target, long row, long column) {
    regime.assign(target, [&] { return plan.cell(row, column); });
  };
  number(r.x, g, L);
  // The following row's position is needed for the spacing dimension. After the last entry it is
  // blank, and that is what ends the chain of dimensions.
  cell(r.nextX, g + 1, L);
  number(r.y, g, M);
  cell(r.nextY, g + 1, M);
  // These ends, like the bubble radius and label height below, come from fixed cells of column K
  // and are the same for the whole grid, though they are read again with each row.
  number(r.rightEnd, 4, K);
  number(r.topEnd, 6, K);
  number(r.verticalOverhang, g, P);
  number(r.horizontalOverhang, g, Q);
  cell(r.bubbleRadius, 8, K);
  number(r.labelHeight, 10, K);
  cell(r.verticalLabel, g, N);
  cell(r.horizontalLabel, g, O);
}

void placeGridRow(DrawingRun& run, GridRow& r) {
  auto radius = [&r] { return toNumber(r.bubbleRadius); };
  // For a top end of 20 and an overhang of 1 the line runs from y = 2 to y = 23.
  const double top = r.topEnd + 2 + r.verticalOverhang;
  run.place(r.verticalBottom, r.x + 2, 2);
  run.place(r.verticalTop, r.x + 2, top);
  // One radius beyond the end of the line, so that the circle touches it.
  run.place(r.verticalBubble, r.x + 2,
            [&] { return r.topEnd + 2 + radius() + r.verticalOverhang; });
  // Text starts at its lower left, so the point is moved back by 0.65 and down by 0.33 of the
  // letter height to bring a short label near the bubble's centre.
  run.place(r.verticalLabelAt, r.x + 2 - 0.65 * r.labelHeight,
            [&] { return r.topEnd + 2 + radius() - 0.33 * r.labelHeight + r.verticalOverhang; });
  // The x values here are not shifted: with no overhang the line starts at model x = 0, which is 2
  // to the left of the workbook's zero.
  run.place(r.horizontalLeft, -r.horizontalOverhang, r.y + 2);
  run.place(r.horizontalRight, r.rightEnd + 1, r.y + 2);
  run.place(
      r.horizontalBubble, [&] { return -radius() - r.horizontalOverhang; }, r.y + 2);
  run.place(
      r.horizontalLabelAt, [&] { return -radius() - 0.65 * r.labelHeight - r.horizontalOverhang; },
      r.y + 2 - 0.33 * r.labelHeight);
  // The dimension stands 1 inside the line's left end. For y = 0 and a next y of 5 it runs from 2
  // to 7 and so measures 5.
  run.place(r.horizontalSpacingFirst, 1 - r.horizontalOverhang, r.y + 2);
  run.place(r.horizontalSpacingSecond, 1 - r.horizontalOverhang,
            [&] { return toNumber(r.nextY) + 2; });
  // The dimension between vertical lines lies 0.5 below the top end of this row's line.
  run.place(r.verticalSpacingFirst, r.x + 2, top - 0.5);
  run.place(
      r.verticalSpacingSecond, [&] { return toNumber(r.nextX) + 2; }, top - 0.5);
}

void drawGridRow(DrawingRun& run, Worksheet& plan, int g, GridRow& r) {
  Regime& regime = run.regime();
  readGridRow(regime, plan, g, r);
  placeGridRow(run, r);
  auto radius = [&r] { return toNumber(r.bubbleRadius); };
  // A row can hold an x, a y or both, so the two directions are tested apart and their lists may
  // differ in length.
  if (regime.test([&] { return !isBlank(plan.cell(g, L)); })) {
    run.addPolyline({r.verticalBottom, r.verticalTop}).layer(gridLineLayer);
    run.addCircle(r.verticalBubble, radius).layer(gridBubbleLayer);
    run.addText([&] { return toText(r.verticalLabel); }, r.verticalLabelAt, r.labelHeight)
        .style(gridLabelStyle);
  }
  if (regime.test([&] { return !isBlank(plan.cell(g, M)); })) {
    run.addPolyline({r.horizontalLeft, r.horizontalRight}).layer(gridLineLayer);
    run.addCircle(r.horizontalBubble, radius).layer(gridBubbleLayer);
    run.addText([&] { return toText(r.horizontalLabel); }, r.horizontalLabelAt, r.labelHeight)
        .style(gridLabelStyle);
  }
  if (regime.test([&] { return both(!isBlank(plan.cell(g, M)), !isBlank(r.nextY)); })) {
    // Giving the first point as the text position too puts the dimension line directly through the
    // measured points.
    run.addDimAligned(r.horizontalSpacingFirst, r.horizontalSpacingSecond, r.horizontalSpacingFirst)
        .style(gridDimensionStyle);
  }
  if (regime.test([&] { return both(!isBlank(plan.cell(g, L)), !isBlank(r.nextX)); })) {
    run.addDimAligned(r.verticalSpacingFirst, r.verticalSpacingSecond, r.verticalSpacingFirst)
        .style(gridDimensionStyle);
  }
}

// What the column rows read and place, living through the loop as the grid rows' does.
struct ColumnRow {
  double width = 0, depth = 0, outlineTurn = 0, labelledWidth = 0, labelledDepth = 0, textTurn = 0;
  Point centre, outlineStart, outlineEnd, markedLabelAt, unmarkedLabelAt, widthTextAt, depthTextAt;
};

void readColumnRow(DrawingRun& run, Worksheet& plan, int c, ColumnRow& r) {
  Regime& regime = run.regime();
  auto number = [&](long column) { return toNumber(plan.cell(c, column)); };
  // Sizes are in centimetres on the sheet and in metres here: 45 becomes 0.45. The labelled sizes
  // have their own columns and need not equal the drawn ones.
  regime.assign(r.width, [&] { return number(AA) / 100; });
  regime.assign(r.depth, [&] { return number(AB) / 100; });
  run.place(
      r.centre, [&] { return number(S) + 2; }, [&] { return number(T) + 2; });
  regime.assign(r.outlineTurn, [&] { return number(Y) / 180 * outlinePi; });
  regime.assign(r.labelledWidth, [&] { return number(AC) / 100; });
  regime.assign(r.labelledDepth, [&] { return number(AD) / 100; });
  regime.assign(r.textTurn, [&] { return number(Y) * textPi / 180; });
}

void placeColumnRow(DrawingRun& run, ColumnRow& r) {
  const double cx = r.centre.x;
  const double cy = r.centre.y;
  // The outline is a single thick line up the middle: a 40 by 60 cm column is a segment 0.6 long
  // drawn 0.4 wide.
  run.place(r.outlineStart, cx, cy - r.depth / 2);
  run.place(r.outlineEnd, cx, cy + r.depth / 2);
  // 0.7 of a side lies outside the half side of 0.5: for 45 by 45 cm the label starts 0.315 right
  // of and below the centre, while the corner is at 0.225.
  run.place(r.markedLabelAt, cx + 0.7 * r.labelledWidth, cy - 0.7 * r.labelledDepth);
  run.place(r.unmarkedLabelAt, cx + unmarkedLabelOffset, cy - unmarkedLabelOffset);
  // The width text starts level with the column's left edge and above it; the depth text starts
  // level with the bottom edge, to the left, and is turned to read upwards.
  run.place(r.widthTextAt, cx - 0.5 * r.labelledWidth, cy + 0.7 * r.labelledDepth);
  run.place(r.depthTextAt, cx - 0.7 * r.labelledWidth, cy - 0.5 * r.labelledDepth);
}

void drawSizeTexts(DrawingRun& run, Worksheet& plan, int c, const ColumnRow& r) {
  // At exactly 90 degrees the texts keep their unturned places, although the outline is still
  // turned.
  const bool turned =
      run.regime().test([&] { return !platform::equalsNumber(plan.cell(c, Y), 90); });
  auto widthText =
      run.addText(platform::numberText(r.labelledWidth * 100), r.widthTextAt, sizeTextHeight)
          .style(columnSizeStyle);
  if (turned) widthText.rotate(r.centre, r.textTurn);
  // Turned about its own start first, while that point is still valid; the turn about the centre
  // then carries the text away from it.
  auto depthText =
      run.addText(platform::numberText(r.labelledDepth * 100), r.depthTextAt, sizeTextHeight)
          .style(columnSizeStyle)
          .rotate(r.depthTextAt, quarterTurn);
  if (turned) depthText.rotate(r.centre, r.textTurn);
}

void drawColumnRow(DrawingRun& run, Worksheet& plan, Worksheet& settings, int c, ColumnRow& r) {
  Regime& regime = run.regime();
  readColumnRow(run, plan, c, r);
  placeColumnRow(run, r);
  auto marked = [&] { return !isBlank(plan.cell(c, Z)); };
  auto raised = [&] {
    return platform::equalsNumber(settings.range(workbook::raisedColumnMark.address).value(), 1);
  };
  auto markedOrRaised = [&] { return either(marked(), raised()); };
  if (regime.test(marked)) {
    run.addPolyline({r.outlineStart, r.outlineEnd})
        .layer(filledColumnLayer)
        .width(0, r.width, r.width)
        .rotate(r.centre, r.outlineTurn);
  }
  // The setting gives unmarked columns a box and a label as well, but never the filled outline.
  if (regime.test(markedOrRaised)) {
    run.addBox(r.centre, r.width, r.depth, boxHeight).rotate(r.centre, r.outlineTurn);
  }
  // Stands outside the tests, so an unmarked column still shows its sizes.
  drawSizeTexts(run, plan, c, r);
  if (regime.test(markedOrRaised)) {
    // An unmarked column gets the fixed offset, whatever its labelled size.
    const Point& at = regime.test(marked) ? r.markedLabelAt : r.unmarkedLabelAt;
    run.addText([&] { return "C" + toText(plan.cell(c, W)); }, at, labelHeight)
        .style(planLabelStyle)
        .layer(columnLabelLayer);
  }
}

void drawTitleBlock(DrawingRun& run) {
  run.addPolyline({{2, 0.75}, {11.4, 0.75}}).layer(planTitleRuleLayer).width(0, 0.05, 0.05);
  run.addText("column plan", {2, 1}, 0.46).style(planLabelStyle).layer(planTitleLayer);
  run.addText("Scale  1:100", {2, 0.25}, 0.36).style(planLabelStyle).layer(planScaleNoteLayer);
}

}  // namespace

void drawColumnPlan() {
  auto& spreadsheet = links::attachWorkbook(links::kZendhavoWorkbook);
  Worksheet& plan = spreadsheet.worksheet(workbook::ColumnPlanSheet);
  Worksheet& settings = spreadsheet.worksheet(workbook::DrawingSettingsSheet);
  DrawingRun run(links::attachCad());
  run.prompt(" Zendavo! ");

  const int lastGridRow = workbook::fromCell(plan, planGridRowCount, platform::toCount);
  GridRow grid;
  // Row 1 holds the bounds, so the data starts in row 2.
  for (int g = 2; g <= lastGridRow; ++g) {
    run.switchOnSkipping();
    drawGridRow(run, plan, g, grid);
  }

  const std::optional<std::int16_t> lastColumnRow = run.regime().value([&] {
    return workbook::fromCell(plan, planColumnRowCount, [](const CellValue& n) {
      // A cell holding 12 makes row 11 the last one drawn.
      return platform::toInt16(toNumber(n) - 1);
    });
  });
  ColumnRow column;
  // With no usable bound the loop does not run, and the title block is still drawn.
  for (int c = 2; lastColumnRow && c <= *lastColumnRow; ++c) {
    run.switchOnSkipping();
    drawColumnRow(run, plan, settings, c, column);
  }

  drawTitleBlock(run);
}

}  // namespace drawings
