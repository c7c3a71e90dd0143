/*
 * Draws the notes and marks of one storey around its elevation: bar call-outs, level marks, break
 * lines and the bars lapping into the storey above. Points that depend on cell values go through
 * Storey::keep under a name, so a coordinate that fails keeps its earlier value instead of
 * stopping the storey. drawBarNote and drawLevelSymbol fix layer, style and scaling for their
 * callers. drawFoot calls the two foot functions where a column line ends.
 */
#include "drawings/column_details_internal.h"
#include "platform/runtime/numbers.h"

// The bar call-out at mid-height, the level mark at the storey's top, the break lines of
// the joint band and the bars that reach into the storey above.
namespace drawings::details {

using platform::numberText;
using platform::toNumber;
using platform::toText;

namespace {

void drawBarNote(const Storey& s, const Deferred<std::string>& content, const Point& at) {
  s.text(content, at, heightOf(s.heights.barCallout))
      .style(detailNoteStyle)
      .layer(detailOutlineLayer)
      .scale(s.mirrorBase, s.factor);
}

// An arrow down onto the level, a short level line and the level text above the arrow; their
// points are named after `name`.
void drawLevelSymbol(const Storey& s, const std::string& name, const Deferred<double>& y,
                     const Deferred<std::string>& level) {
  // Each offset reads `y` by reference, so these values must be used before this call returns.
  const auto above = [&](double dy) { return Deferred<double>([&y, dy] { return y() + dy; }); };
  // The last segment tapers from 0.05 to nothing, which puts the arrow's tip exactly on the level.
  s.line({s.keep(name + "Arrow0", -1.1, above(0.25)), s.keep(name + "Arrow1", -0.6, above(0.25)),
          s.keep(name + "Arrow2", -0.6, above(0.1)), s.keep(name + "Arrow3", -0.6, y)})
      .layer(detailMarkLayer)
      .width(2, 0.05, 0)
      .scale(s.mirrorBase, s.factor);
  s.line({s.keep(name + "Line0", -0.85, y), s.keep(name + "Line1", -0.35, y)})
      .layer(detailLevelLayer)
      .scale(s.mirrorBase, s.factor);
  s.text(level, s.keep(name + "Text", -1.1, above(0.27)), heightOf(s.heights.level))
      .style(detailNoteStyle)
      .layer(detailLevelLayer)
      .scale(s.mirrorBase, s.factor);
}

std::string levelText(const std::string& prefix, double level) {
  // A level of 3.5 m with the prefix "+" becomes "+350".
  return prefix + numberText(100 * level);
}

}  // namespace

void drawBarLeader(const Storey& s) {
  const bool twoSizes = s.regime().test([&] { return !isBlank(s.section.cornerBarSize); });
  // The run ends at 1.53, or at 2.03 when the call-out also has to name the corner bars.
  const double runEnd = 1.53 + (twoSizes ? 0.5 : 0);
  const auto y = [&](double dy) { return Deferred<double>([&s, dy] { return s.midY() + dy; }); };
  s.line({s.keep("barLeader0", 0.83, y(0)), s.keep("barLeader1", 0.9, y(-0.07)),
          s.keep("barLeader2", 1.04, y(-0.21)), s.keep("barLeader3", runEnd, y(-0.21))})
      .width(0, 0, 0.05)
      .layer(detailMarkLayer)
      .scale(s.mirrorBase, s.factor);
}

void drawBarTexts(const Storey& s) {
  drawBarNote(
      s, [&] { return barCalloutText(s.section); },
      s.keep("barCallout", 1.07, [&] { return s.midY() - 0.2; }));
  // The length goes under the leader's run at midY - 0.21: its own text height lower, plus a gap
  // of 0.02.
  drawBarNote(
      s, [&] { return "L=" + toText(s.zones.barLength); },
      s.keep("barLength", 1.08, [&] { return s.midY() - 0.23 - toNumber(s.heights.barCallout); }));
}

void drawFootBarCallout(const Storey& s) {
  const auto y = [&] { return s.bottomY() - 2 * toNumber(s.zones.confinementSpacing) / 100; };
  s.line({s.keep("footBarRun0", 0.76, y), s.keep("footBarRun1", 1.5, y)})
      .layer(detailMarkLayer)
      .scale(s.mirrorBase, s.factor);
  drawBarNote(
      s, [&] { return "L=" + toText(s.cells.starterBarLength); },
      s.keep("footBarLength", 1.04, [&] { return y() - toNumber(s.heights.barCallout) - 0.04; }));
  drawBarNote(
      s, [&] { return barCalloutText(s.section); },
      s.keep("footBarCallout", 1.04, [&] { return y() + 0.03; }));
}

void drawLevelMark(const Storey& s) {
  // The names "level" here and "footLevel" at the foot must differ, or both symbols would share
  // the same kept points.
  drawLevelSymbol(s, "level", s.topY, [&] {
    return levelText(toText(s.cells.levelPrefix), toNumber(s.cells.levelValue));
  });
  // The break line's zigzag stands at the middle of the joint band.
  const auto yj = [&](double dy) {
    return Deferred<double>([&s, dy] { return s.topY - toNumber(s.jointDepth) / 2 + dy; });
  };
  s.line({s.at(0, s.topY + 0.06), s.keep("breakLine1", 0, yj(0.034)),
          s.keep("breakLine2", -0.065, yj(0.016)), s.keep("breakLine3", 0.065, yj(-0.016)),
          s.keep("breakLine4", 0, yj(-0.034)),
          s.keep("breakLine5", 0, [&] { return s.clearTopY() - 0.06; })})
      .layer(detailLevelLayer)
      .scale(s.mirrorBase, s.factor)
      .mirror(s.mirrorBase, s.mirrorPoint);
  // With no storey above there is nothing to lap into; drawOutline draws the bent top bar instead.
  if (s.topOfColumn) return;
  // The bar comes down at 0.64, moves over to 0.57 within the joint depth and runs on to the foot.
  s.line({s.keep("lappedBarTop", 0.64, [&] { return s.topY + toNumber(s.starterBarAbove) / 100; }),
          s.at(0.64, s.topY), s.keep("lappedBarCrank", 0.57, [&] { return s.clearTopY(); }),
          s.keep("lappedBarFoot", 0.57, [&] { return s.bottomY(); })})
      .layer(detailBarLayer)
      .scale(s.mirrorBase, s.factor)
      .mirror(s.mirrorBase, s.mirrorPoint);
}

void drawFootLevelMark(const Storey& s) {
  drawLevelSymbol(
      s, "footLevel", [&] { return s.bottomY(); },
      [&] {
        // The level below was taken as text; read back as a number, empty fails.
        return levelText(s.cells.nextLevelPrefix,
                         toNumber(CellValue::text(s.cells.nextLevelValue)));
      });
}

}  // namespace drawings::details
