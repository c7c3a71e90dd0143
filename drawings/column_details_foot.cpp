#include "drawings/column_details_internal.h"
#include "platform/runtime/numbers.h"
#include "platform/sheet/sheet.h"
#include "workbook/design_workbook.h"

// Where a column line ends: the footing, the starter bars, the title block, the ties that
// go on into the foundation, the starter bars' call-out and the level of the foot.
namespace drawings::details {

using platform::divide;
using platform::numberText;
using platform::roundHalfEven;
using platform::toNumber;
using platform::toText;

namespace {

enum Column : long { Q = 17, AO = 41 };

double cellNumber(const Storey& s, std::string_view address) {
  return toNumber(s.sheet.range(address).value());
}

// The footing's bottom line: the starter bars' leg (cm) and the foundation's cover below the
// foot. The cover is typed in millimetres, so it is made centimetres before the two are added.
double footingY(const Storey& s) {
  return s.bottomY() -
         (cellNumber(s, "AY8") + cellNumber(s, workbook::foundationCover.address) / 10) / 100;
}

void drawTitleText(const Storey& s, const Deferred<std::string>& content, double below,
                   double height) {
  const std::string name = "title" + numberText(below);
  s.text(content, s.keep(name, 0.29, [&] { return footingY(s) - below; }), height)
      .layer(detailTitleLayer)
      .style(detailTitleStyle)
      .scale(s.mirrorBase, s.factor);
}

void drawTitleBlock(const Storey& s) {
  drawTitleText(
      s, [&] { return "%%UC-" + toText(s.sheet.cell(s.row, AO)); }, 0.4, 0.25);
  drawTitleText(
      s, [&] { return "scale " + toText(s.sheet.range("AW8").value()); }, 0.62, 0.12);
  drawTitleText(
      s, [&] { return "NO = " + toText(s.sheet.cell(s.row, Q)); }, 0.8, 0.12);
}

// By length: ties a confinement spacing apart down to the length below the foot, or, when
// asked, spread evenly over it. By table: the count and spacing the cells give.
void countFoundationTies(const Storey& s) {
  Regime& regime = s.regime();
  FootState& f = s.foot;
  const auto spacing = [&] { return toNumber(s.zones.confinementSpacing); };
  if (!cellIsZero(s, workbook::footingStirrupMode.address)) {
    regime.assign(f.tieSpacing,
                  [&] { return s.sheet.range(workbook::footingStirrupSpacing.address).value(); });
    regime.assign(f.tieCount,
                  [&] { return s.sheet.range(workbook::footingStirrupCount.address).value(); });
    return;
  }
  const auto reach = [&] {
    return cellNumber(s, workbook::footingStirrupLength.address) - spacing() / 2;
  };
  regime.assign(f.tieCount, [&] {
    const double x = divide(reach(), spacing()) + 1;
    const double r = roundHalfEven(x);
    return CellValue::number(divide(r, x) > 1 ? r : r + 1);
  });
  // A single tie has no spacing of its own: it keeps the confinement spacing.
  if (cellIsZero(s, workbook::footingRoundMode.address) ||
      regime.test([&] { return toNumber(f.tieCount) == 1; })) {
    f.tieSpacing = s.zones.confinementSpacing;
  } else {
    regime.assign(f.tieSpacing, [&] {
      return CellValue::number(roundHalfEven(divide(reach(), toNumber(f.tieCount) - 1), 1));
    });
  }
}

// A spacing that is no number leaves the points that need it where they were.
void drawFoundationTies(const Storey& s) {
  const FootState& f = s.foot;
  const auto y1 = [&] { return s.bottomY() - toNumber(s.zones.confinementSpacing) / 200; };
  const auto spacing = [&] { return toNumber(f.tieSpacing) / 100; };
  const auto count = s.regime().value([&] { return toNumber(f.tieCount); });
  if (count) {
    forEachTie(*count, [&](int k) {
      const auto y = [&] { return y1() - (k - 1) * spacing(); };
      s.line({s.keep("foundationTie0", 0.55, y), s.keep("foundationTie1", 0.85, y)})
          .layer(detailTieLayer)
          .scale(s.mirrorBase, s.factor);
    });
  }
  if (!cellIsNotZero(s, "AW15")) return;
  const auto y2 = [&] { return y1() - spacing(); };
  const auto yc = [&] { return y1() - spacing() / 2; };
  const auto leaderRun = [&] { return yc() - 0.2; };
  s.line({s.keep("foundationConnector0", 0.7, y1), s.keep("foundationConnector1", 0.7, y2)})
      .layer(detailMarkLayer)
      .scale(s.mirrorBase, s.factor);
  s.slash("foundationSlash", y1, false);
  s.slash("foundationSecondSlash", y2, false);
  s.line({s.keep("foundationLeader0", 0.7, yc), s.keep("foundationLeader1", 0.45, leaderRun),
          s.keep("foundationLeader2", -0.05, leaderRun)})
      .layer(detailMarkLayer)
      .scale(s.mirrorBase, s.factor);
  s.text(
       [&] {
         return toText(f.tieCount) + "%%C" + toText(s.tieBarSize) + "@" + toText(f.tieSpacing);
       },
       s.keep("foundationCallout", -0.05, [&] { return yc() - 0.17; }), heightOf(s.heights.stirrup))
      .style(detailNoteStyle)
      .scale(s.mirrorBase, s.factor)
      .layer(detailMarkLayer);
}

}  // namespace

void drawFoot(const Storey& s) {
  const auto footing = [&] { return footingY(s); };
  s.line({s.keep("footing0", 0.0, footing), s.keep("footing1", 1.4, footing)})
      .layer(detailOutlineLayer)
      .scale(s.mirrorBase, s.factor);
  const auto leg = [&] { return s.bottomY() - cellNumber(s, "AY8") / 100; };
  s.line({s.keep("starterLeg0", 0.14, leg), s.keep("starterLeg1", 0.64, leg),
          s.keep("starterBarTop", 0.64,
                 [&] { return s.bottomY() + toNumber(s.cells.starterBarText) / 100; })})
      .layer(detailBarLayer)
      .scale(s.mirrorBase, s.factor)
      .mirror(s.mirrorBase, s.mirrorPoint);
  drawTitleBlock(s);
  countFoundationTies(s);
  drawFoundationTies(s);
  drawFootBarCallout(s);
  drawFootLevelMark(s);
}

}  // namespace drawings::details
