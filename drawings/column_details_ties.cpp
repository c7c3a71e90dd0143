/*
 * Draws the ties of one storey's column detail as short horizontal ticks, with the connectors,
 * slashes, leaders and texts that label them. Positions that depend on a cell are passed on as
 * functions, so a bad value upsets only the points that use it. Confinement ticks are worked out
 * from the bottom and the marks on them from the top, and mirroring supplies the other zone; texts
 * are not mirrored, so each zone gets its own. The middle ticks and their marks are drawn by
 * separate entry points and meet only because both take their heights from the same helper.
 */
#include "drawings/column_details_internal.h"
#include "platform/runtime/numbers.h"
#include "workbook/design_workbook.h"

// One tick per tie in the joint band and the confinement zones, two in the middle zone, and
// the call-outs that name them.
namespace drawings::details {

using platform::toNumber;
using platform::toText;

namespace {

constexpr double tickLeft = 0.55, tickRight = 0.85, axis = 0.7;

std::string tieText(const Storey& s, const std::string& spacing) {
  // `%%c` is AutoCAD's code for the diameter sign: size 10 and spacing 15 give "%%c10@15".
  return "%%c" + toText(s.tieBarSize) + "@" + spacing;
}

// Connector, two slashes and a leader from the connector's middle down to the right; the
// whole is mirrored to the lower zone.
void drawUpperZoneMarks(const Storey& s, const Deferred<double>& y1, const Deferred<double>& y2,
                        const Deferred<double>& yc) {
  // The leader drops 0.2 on its way to x = 0.95, then runs level to 1.45. The upper call-out is
  // placed at yc - 0.18, which is 0.02 above this level part, so the two must move together.
  const auto run = [&] { return yc() - 0.2; };
  s.line({s.keep("upperConnector0", axis, y1), s.keep("upperConnector1", axis, y2)})
      .layer(detailMarkLayer)
      .scale(s.mirrorBase, s.factor)
      .mirror(s.midLineStart, s.midLineEnd);
  s.slash("upperSlash", y1, true);
  s.slash("upperSecondSlash", y2, true);
  s.line({s.keep("upperLeader0", axis, yc), s.keep("upperLeader1", 0.95, run),
          s.keep("upperLeader2", 1.45, run)})
      .layer(detailMarkLayer)
      .scale(s.mirrorBase, s.factor)
      .mirror(s.midLineStart, s.midLineEnd);
}

void drawTieCallout(const Storey& s, const Deferred<std::string>& content, const Point& at) {
  s.text(content, at, heightOf(s.heights.stirrup))
      .style(detailNoteStyle)
      .layer(detailMarkLayer)
      .scale(s.mirrorBase, s.factor);
}

// The two middle ticks, one middle spacing apart about mid-height (`side` 1 above, -1 below).
// A spacing that is no number leaves them, and the marks on them, where they were.
double middleTickY(const Storey& s, int side) {
  // Dividing by 200 halves the spacing as well as converting it: a spacing of 20 puts the ticks
  // 0.1 above and 0.1 below mid-height.
  return s.midY() + side * toNumber(s.zones.middleSpacing) / 200;
}

}  // namespace

// A spacing that is no number leaves the band's ticks and marks where they were.
void drawJointTies(const Storey& s) {
  const TieZones& z = s.zones;
  const auto spacing = [&] { return toNumber(z.jointTieSpacing); };
  // The first tie lies half a spacing below the top. With a spacing of 10 the ticks fall 0.05,
  // 0.15 and 0.25 below `topY`, and `leaderY`, 0.10 below it, meets the connector midway between
  // the first two.
  const auto tieY = [&](int t) { return s.topY - spacing() / 200 - spacing() * (t - 1) / 100; };
  const auto leaderY = [&] { return s.topY - spacing() / 100; };
  const auto count = s.regime().value([&] { return toNumber(z.jointTieCount); });
  // Without a count the whole band is left out, its call-out included.
  if (!count) return;
  double leaderEnd = 0;
  forEachTie(*count, [&](int t) {
    const auto y = [&] { return tieY(t); };
    s.line({s.keep("jointTick0", tickLeft, y), s.keep("jointTick1", tickRight, y)})
        .scale(s.mirrorBase, s.factor)
        .layer(detailTieLayer);
    // A zero here leaves the bare ticks: the test stands after the tick and before every mark.
    if (cellIsZero(s, workbook::jointStirrupLabelNumber.address)) return;
    // The connector is built piece by piece, each tie reaching back to the one before it, so the
    // first tie has nothing to draw.
    if (t > 1) {
      s.line({s.keep("jointConnector0", axis, [&] { return tieY(t - 1); }),
              s.keep("jointConnector1", axis, y)})
          .layer(detailMarkLayer)
          .scale(s.mirrorBase, s.factor);
    }
    if (t == 1) {
      const bool withSpacing = cellIsNotZero(s, workbook::jointStirrupLabelSpacing.address);
      // The leader runs under the text, so it is longer when the spacing is part of it, as in
      // "12%%c10@8" against "12%%c10".
      leaderEnd = withSpacing ? 2.2 : 1.85;
      const auto content = [&] {
        const std::string text = toText(z.jointTieCount) + "%%c" + toText(s.tieBarSize);
        return withSpacing ? text + "@" + toText(z.jointTieSpacing) : text;
      };
      drawTieCallout(s, content, s.keep("jointCallout", 1.5, [&] { return leaderY() + 0.02; }));
    }
    s.slash("jointSlash", y, false);
    if (t == 1) {
      // The first segment widens from 0 at the axis to 0.03 at x = 0.8, which makes it an
      // arrowhead pointing at the connector.
      s.line({s.keep("jointLeader0", axis, leaderY), s.keep("jointLeader1", 0.8, leaderY),
              s.keep("jointLeader2", leaderEnd, leaderY)})
          .width(0, 0, 0.03)
          .layer(detailMarkLayer)
          .scale(s.mirrorBase, s.factor);
    }
  });
}

void drawConfinementTies(const Storey& s) {
  const TieZones& z = s.zones;
  // A spacing that is no number leaves the zones' ticks and marks where they were.
  const auto c = [&] { return toNumber(z.confinementSpacing); };
  const double o = z.firstTieOffset;
  forEachTie(toNumber(z.confinementTieCount), [&](int u) {
    // With an offset of 5 and a spacing of 10 the ticks fall 0.05, 0.15 and 0.25 above the bottom.
    const auto y = [&] { return s.bottomY() + o / 100 + c() * (u - 1) / 100; };
    s.line({s.keep("confinementTick0", tickLeft, y), s.keep("confinementTick1", tickRight, y)})
        .layer(detailTieLayer)
        .scale(s.mirrorBase, s.factor)
        .mirror(s.midLineStart, s.midLineEnd);
  });
  for (int side : {1, -1}) {
    const auto y = [&] { return middleTickY(s, side); };
    const std::string name = side > 0 ? "middleTick" : "middleSecondTick";
    s.line({s.keep(name + "0", tickLeft, y), s.keep(name + "1", tickRight, y)})
        .layer(detailTieLayer)
        .scale(s.mirrorBase, s.factor);
  }
  // The marks span the first two ties counted from the top: for offset 5 and spacing 10, y1 is
  // 0.05 and y2 is 0.15 below the clear top, with the leader starting halfway at 0.10.
  const auto y1 = [&] { return s.clearTopY() - o / 100; };
  const auto yc = [&] { return y1() - c() / 200; };
  drawUpperZoneMarks(
      s, y1, [&] { return y1() - c() / 100; }, yc);

  const bool withCount = !cellIsZero(s, workbook::writeMiddleStirrupCount.address);
  drawTieCallout(
      s,
      [&] {
        const std::string text = tieText(s, toText(z.middleSpacing));
        return withCount ? toText(z.middleTieCount) + text : text;
      },
      s.keep(
          "middleCallout", [&] { return -4 * toNumber(s.heights.stirrup); },
          [&] { return s.midY() + 0.02; }));
  auto zoneCallout = [&] {
    return toText(z.confinementTieCount) + tieText(s, toText(z.confinementSpacing));
  };
  drawTieCallout(s, zoneCallout, s.keep("upperCallout", 1, [&] { return yc() - 0.18; }));
  // Measured up from the bottom, half a spacing past the first tie. The 0.22 is the leader's drop
  // of 0.2 turned upwards, plus the same 0.02 gap between text and leader.
  drawTieCallout(s, zoneCallout, s.keep("lowerCallout", 1, [&] {
    return s.bottomY() + o / 100 + c() / 200 + 0.22;
  }));
}

void drawMiddleMarks(const Storey& s) {
  const auto upper = [&] { return middleTickY(s, 1); };
  const auto lower = [&] { return middleTickY(s, -1); };
  s.line({s.keep("middleConnector0", axis, upper), s.keep("middleConnector1", axis, lower)})
      .layer(detailMarkLayer)
      .scale(s.mirrorBase, s.factor);
  s.slash("middleSlash", upper, false);
  s.slash("middleSecondSlash", lower, false);
  const auto mid = [&] { return s.midY(); };
  // This leader runs to the left, unlike the others, and passes 0.02 below the middle call-out.
  s.line({s.keep("middleLeader0", axis, mid), s.keep("middleLeader1", -0.4, mid)})
      .layer(detailMarkLayer)
      .scale(s.mirrorBase, s.factor);
}

}  // namespace drawings::details
