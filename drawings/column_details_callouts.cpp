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

// An arrow down onto the level, a short level line and the level text above the arrow.
void drawLevelSymbol(const Storey& s, double y, const Deferred<std::string>& level) {
  s.line({s.at(-1.1, y + 0.25), s.at(-0.6, y + 0.25), s.at(-0.6, y + 0.1), s.at(-0.6, y)})
      .layer(detailMarkLayer)
      .width(2, 0.05, 0)
      .scale(s.mirrorBase, s.factor);
  s.line({s.at(-0.85, y), s.at(-0.35, y)}).layer(detailLevelLayer).scale(s.mirrorBase, s.factor);
  s.text(level, s.at(-1.1, y + 0.27), heightOf(s.heights.level))
      .style(detailNoteStyle)
      .layer(detailLevelLayer)
      .scale(s.mirrorBase, s.factor);
}

std::string levelText(const std::string& prefix, double level) {
  return prefix + numberText(100 * level);
}

}  // namespace

void drawBarLeader(const Storey& s) {
  const bool twoSizes = s.regime().test([&] { return filled(s.section.cornerBarSize); });
  const double runEnd = 1.53 + (twoSizes ? 0.5 : 0);
  const double y = s.midY();
  s.line({s.at(0.83, y), s.at(0.9, y - 0.07), s.at(1.04, y - 0.21), s.at(runEnd, y - 0.21)})
      .width(0, 0, 0.05)
      .layer(detailMarkLayer)
      .scale(s.mirrorBase, s.factor);
}

void drawBarTexts(const Storey& s) {
  drawBarNote(
      s, [&] { return barCalloutText(s.section); }, s.at(1.07, s.midY() - 0.2));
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
  drawLevelSymbol(s, s.topY, [&] {
    return levelText(toText(s.cells.levelPrefix), toNumber(s.cells.levelValue));
  });
  const double yj = s.topY - s.jointDepth / 2;
  s.line({s.at(0, s.topY + 0.06), s.at(0, yj + 0.034), s.at(-0.065, yj + 0.016),
          s.at(0.065, yj - 0.016), s.at(0, yj - 0.034), s.at(0, s.clearTopY() - 0.06)})
      .layer(detailLevelLayer)
      .scale(s.mirrorBase, s.factor)
      .mirror(s.mirrorBase, s.mirrorPoint);
  if (s.topOfColumn) return;
  s.line({s.keep("lappedBarTop", 0.64, [&] { return s.topY + toNumber(s.starterBarAbove) / 100; }),
          s.at(0.64, s.topY), s.at(0.57, s.clearTopY()), s.at(0.57, s.bottomY())})
      .layer(detailBarLayer)
      .scale(s.mirrorBase, s.factor)
      .mirror(s.mirrorBase, s.mirrorPoint);
}

void drawFootLevelMark(const Storey& s) {
  drawLevelSymbol(s, s.bottomY(), [&] {
    // The level below was taken as text; read back as a number, empty fails.
    return levelText(s.cells.nextLevelPrefix, toNumber(CellValue::text(s.cells.nextLevelValue)));
  });
}

}  // namespace drawings::details
