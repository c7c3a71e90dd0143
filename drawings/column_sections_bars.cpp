#include <initializer_list>

#include "drawings/column_sections.h"
#include "platform/runtime/numbers.h"

// The longitudinal bars of a section: the side loop over the bar rows of the left and right
// faces (the corner bars among them) and the face loop over the bars between the corners
// of the bottom and top faces, each bar drawn as a ring with a leader to the label point.
namespace drawings::sections {

using platform::numberText;
using platform::toNumber;
using platform::cad::Point;

namespace {

constexpr double ringWidth = 0.04;
constexpr double wideTiePitch = 0.15;  // from this pitch on, every bar between corners is tied

// Up to eight ties, at every second bar from the third, unless the bars stand wide apart.
bool everySecondBar(int index) {
  return index >= 2 && index <= 16 && index % 2 == 0;
}

// Where the dots of a corner row move when the corner bars differ from the face bars, so
// that the rings of different sizes still sit inside the hoop's corner.
struct CornerShift {
  Point left, right;
};

CornerShift cornerShift(const Section& s, int k, int lastRow) {
  const double d = s.cornerBarRadius - s.faceBarRadius;
  CornerShift shift;
  if (k == 0) {
    shift = d > 0 ? CornerShift{{0, 0}, {-2 * d, 0}}
                  : CornerShift{{-0.25 * d, -0.25 * d}, {-2 * d, -0.5 * d}};
  }
  if (k == lastRow) {
    shift = d > 0 ? CornerShift{{-d / 20, -2 * d}, {-2 * d, -2 * d}}
                  : CornerShift{{-3 * d / 20, -1.7 * d}, {-1.7 * d, -1.7 * d}};
  }
  return shift;
}

// A ring drawn with two half-circle segments of the given width.
void drawRing(SectionRun& r, std::initializer_list<Point> vertices, int first, int second) {
  auto ring = r.run.addPolyline(vertices)
                  .layer(sectionBarLayer)
                  .width(first, ringWidth, ringWidth)
                  .bulge(first, 1)
                  .width(second, ringWidth, ringWidth)
                  .bulge(second, 1);
  r.s.scale(ring);
}

// The bottom bars' ring keeps a straight stroke along its diameter before its two arcs.
void drawFaceRing(SectionRun& r, const Point& centre, double barRadius) {
  const double x = centre.x, y = centre.y, half = barRadius / 2;
  drawRing(r, {{x, y + half}, {x, y - half}, {x, y + half}, {x, y - half}}, 1, 2);
}

void drawCornerCallout(SectionRun& r, const Point& centre) {
  const Section& s = r.s;
  auto circle = r.run.addCircle(centre, s.cornerBarDiameter).layer(sectionLeaderLayer);
  s.scale(circle);
  auto leader = r.run
                    .addPolyline({{centre.x + s.cornerBarRadius, centre.y},
                                  {centre.x + s.cornerBarRadius + 0.52, centre.y}})
                    .layer(sectionLeaderLayer);
  s.scale(leader);
  auto text =
      r.run
          .addText("4%%c" + numberText(s.cornerBarDiameter * 1000) + " " + s.cornerBarSuffix,
                   {centre.x + 0.065, centre.y + 0.005}, 0.035)
          .layer(sectionOutlineLayer)
          .style(sectionTextStyle);
  s.scale(text);
}

// The two bars of row k counted from the bottom, their leaders and the corner call-out.
void drawSideBars(SectionRun& r, int k, int lastRow) {
  Section& s = r.s;
  Regime& regime = r.regime();
  const bool equal = s.equalDiameters();
  const bool cornerRow = !equal && (k == 0 || k == lastRow);
  const double rho = cornerRow ? s.cornerBarRadius : s.faceBarRadius;
  const CornerShift shift = cornerRow ? cornerShift(s, k, lastRow) : CornerShift{};
  const double x = s.originX + s.coverToBars + rho;
  const double y = s.originY + s.coverToBars + rho + k * s.barPitchY;
  const Point rightCentre{x + s.barSpanX + shift.right.x, y + shift.right.y};
  drawBarDot(r, {x + shift.left.x, y + shift.left.y}, rho);
  drawBarDot(r, rightCentre, rho);

  const Point leftBar{s.originX + s.coverToBars + s.faceBarRadius,
                      s.originY + s.coverToBars + s.faceBarRadius + k * s.barPitchY};
  const Point rightBar{leftBar.x + s.barSpanX, leftBar.y};
  auto barCountWithoutCorners = [&] { return numberText(toNumber(r.cell("X")) - 4); };
  if (regime.test([&] { return equal || !r.separateCornerCallout(); })) {
    drawLeader(r, leftBar);
    drawLeader(r, rightBar);
    regime.assign(s.labelBarCount,
                  [&] { return equal ? platform::toText(r.cell("X")) : barCountWithoutCorners(); });
    return;
  }
  regime.assign(s.labelBarCount, barCountWithoutCorners);
  if (k >= 1 && k <= lastRow - 1) {
    drawLeader(r, leftBar);
    drawLeader(r, rightBar);
  }
  if (regime.test([&] { return r.separateCornerCallout() && k == 0; })) {
    drawCornerCallout(r, rightCentre);
  }
}

bool sideTieAt(const Section& s, int k) {
  const bool wide = s.barPitchY >= wideTiePitch;
  return k <= s.barsAlongDepth - 2 && !(wide && k == 0) && (everySecondBar(k) || wide);
}

}  // namespace

void drawBarDot(SectionRun& r, const Point& centre, double barRadius) {
  const double x = centre.x, y = centre.y, half = barRadius / 2;
  drawRing(r, {{x, y + half}, {x, y - half}, {x, y + half}}, 1, 0);
}

void drawLeader(SectionRun& r, const Point& from) {
  auto leader = r.run.addPolyline({from, r.s.labelPoint()}).layer(sectionLeaderLayer);
  r.s.scale(leader);
}

// The side tie of pass k belongs to row k counted from the top, its bars to row k counted
// from the bottom: over the loop both cover the same rows.
void drawSideLoop(SectionRun& r) {
  Section& s = r.s;
  const int lastRow = s.barsAlongDepth - 1;
  for (int k = 0; k <= lastRow; ++k) {
    if (r.regime().test([&] { return sideTieAt(s, k); })) {
      ++s.sideTieCount;
      drawSideTie(r, k);
    }
    drawSideBars(r, k, lastRow);
  }
}

void drawFaceLoop(SectionRun& r) {
  Section& s = r.s;
  for (int j = 1; j <= s.barsAlongWidth - 2; ++j) {
    const double xb = s.originX + s.coverToBars + s.faceBarRadius + j * s.barPitchX;
    const double yB = s.originY + s.coverToBars + s.faceBarRadius;
    const double yT = yB + s.barSpanY;
    if (r.regime().test([&] { return everySecondBar(j) || s.barPitchX >= wideTiePitch; })) {
      ++s.faceTieCount;
      drawFaceTie(r, xb, yB, yT);
    }
    drawLeader(r, {xb, yT});
    drawLeader(r, {xb, yB});
    drawFaceRing(r, {xb, yB}, s.faceBarRadius);
    drawBarDot(r, {xb, yT}, s.faceBarRadius);
  }
}

}  // namespace drawings::sections
