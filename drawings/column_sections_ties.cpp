#include "drawings/column_sections.h"
#include "platform/ui/ui.h"

// Cross ties of a section: each hooked round two bars, drawn as a double line with a short
// cap at each hook tip. A 90-degree hook runs along the face past the bar's outer side; a
// 135-degree hook ends diagonally inside the section.
namespace drawings::sections {

using platform::cad::Point;

namespace {

// The polyline of a tie hooked round two bars, with the end caps at its two hook tips.
struct Tie {
  platform::cad::Point vertices[6];
  double bulge1 = 0, bulge3 = 0;
  platform::cad::Point firstCapEnd, lastCapEnd;
};

constexpr double hookCos = 0.7071;    // where a 135-degree hook leaves its bar
constexpr double clearance = 0.0015;  // a 90-degree hook keeps this far off the bar
constexpr double capAcross = 0.9125,
                 capAlong = 0.4125;  // a 135-degree hook's cap, per tie diameter

bool isSelected(std::string_view option) {
  return platform::ui::control(option).value() == 1;
}

// The ends of a side tie, which runs under the bars of one row from the left face to the
// right face.
void sideLeftEnd(Tie& tie, bool hook135, double xL, double y, double r, double t) {
  if (hook135) {
    tie.vertices[0] = {xL + 0.03, y + 0.03};
    tie.vertices[1] = {xL - hookCos * r, y + hookCos * r};
    tie.vertices[2] = {xL, y - r};
    tie.bulge1 = 0.7;
    tie.firstCapEnd = {tie.vertices[0].x - capAlong * t, tie.vertices[0].y + capAcross * t};
  } else {
    tie.vertices[0] = {xL - r - clearance, y + 0.06};
    tie.vertices[1] = {xL - r - clearance, y};
    tie.vertices[2] = {xL - clearance, y - r};
    tie.bulge1 = 0.35;
    tie.firstCapEnd = {tie.vertices[0].x - t, tie.vertices[0].y};
  }
}

void sideRightEnd(Tie& tie, bool hook135, double xR, double y, double r, double t) {
  tie.vertices[3] = {xR, y - r};
  if (hook135) {
    tie.vertices[4] = {xR + hookCos * r, y + hookCos * r};
    tie.vertices[5] = {xR - 0.03, y + 0.03};
    tie.bulge3 = 0.7;
    tie.lastCapEnd = {tie.vertices[5].x + capAlong * t, tie.vertices[5].y + capAcross * t};
  } else {
    tie.vertices[4] = {xR + r + clearance, y};
    tie.vertices[5] = {xR + r + clearance, y + 0.06};
    tie.bulge3 = 0.35;
    tie.lastCapEnd = {tie.vertices[5].x + t, tie.vertices[5].y};
  }
}

// The ends of a face tie, which runs down the right side of a top bar and a bottom bar
// standing at the same x.
void faceTopEnd(Tie& tie, bool hook135, double xb, double yT, double r, double t) {
  if (hook135) {
    tie.vertices[0] = {xb - 0.03, yT - 0.03};
    tie.vertices[1] = {xb - hookCos * r, yT + hookCos * r};
    tie.bulge1 = -0.7;
    tie.firstCapEnd = {tie.vertices[0].x - capAcross * t, tie.vertices[0].y + capAlong * t};
  } else {
    tie.vertices[0] = {xb - 0.06, yT + r + clearance};
    tie.vertices[1] = {xb, yT + r + clearance};
    tie.bulge1 = -0.35;
    tie.firstCapEnd = {tie.vertices[0].x, tie.vertices[0].y + t};
  }
  tie.vertices[2] = {xb + r, yT};
}

void faceBottomEnd(Tie& tie, bool hook135, double xb, double yB, double r, double t) {
  tie.vertices[3] = {xb + r, yB};
  if (hook135) {
    tie.vertices[4] = {xb - hookCos * r, yB - hookCos * r};
    tie.vertices[5] = {xb - 0.03, yB + 0.03};
    tie.bulge3 = -0.7;
    tie.lastCapEnd = {tie.vertices[5].x - capAcross * t, tie.vertices[5].y - capAlong * t};
  } else {
    tie.vertices[4] = {xb - hookCos * r, yB - r - clearance};
    tie.vertices[5] = {xb - 0.06, yB - r - clearance};
    tie.bulge3 = -0.35;
    tie.lastCapEnd = {tie.vertices[5].x, tie.vertices[5].y - t};
  }
}

void drawCap(SectionRun& r, const Point& from, const Point& to) {
  auto cap = r.run.addPolyline({from, to}).layer(sectionTieLayer);
  r.s.scale(cap);
}

// Style 1 (also when neither option is selected): a 90-degree and a 135-degree hook;
// style 2: two 135-degree hooks. A command runs without yielding, so every tie of a run
// gets the same style.
int tieHookStyle(SectionRun& r) {
  Regime& regime = r.regime();
  int& style = r.s.tieHookStyle;
  if (regime.test([] { return isSelected("Form2.Option5"); })) style = 1;
  if (regime.test([] { return isSelected("Form2.Option6"); })) style = 2;
  if (style == 0) style = 1;
  return style;
}

void drawTie(SectionRun& r, const Tie& tie, double offsetDistance, bool capsFromLast) {
  const Point* v = tie.vertices;
  auto line = r.run.addPolyline({v[0], v[1], v[2], v[3], v[4], v[5]}).layer(sectionTieLayer);
  r.s.scale(line);
  line.bulge(1, tie.bulge1).bulge(3, tie.bulge3).offset(offsetDistance);
  if (capsFromLast) {
    drawCap(r, v[5], tie.lastCapEnd);
    drawCap(r, v[0], tie.firstCapEnd);
  } else {
    drawCap(r, v[0], tie.firstCapEnd);
    drawCap(r, v[5], tie.lastCapEnd);
  }
}

}  // namespace

// With style 1 the 90-degree hook swaps ends from one tie to the next, starting on the left;
// with style 2 both hooks are 135 degrees.
void drawSideTie(SectionRun& r, int k) {
  const Section& s = r.s;
  const int style = tieHookStyle(r);
  const bool odd = r.s.sideTieCount % 2 != 0;
  const double xL = s.originX + s.coverToBars + s.faceBarRadius;
  const double xR = xL + s.barSpanX;
  const double y = s.originY + s.sectionDepth - s.coverToBars - s.faceBarRadius - k * s.barPitchY;
  Tie tie;
  sideLeftEnd(tie, style == 2 || !odd, xL, y, s.faceBarRadius, s.tieDiameter);
  sideRightEnd(tie, style == 2 || odd, xR, y, s.faceBarRadius, s.tieDiameter);
  drawTie(r, tie, s.tieDiameter * s.scaleFactor, false);
}

// With style 1 the first tie of a row has its 90-degree hook at the top bar.
void drawFaceTie(SectionRun& r, double xb, double yB, double yT) {
  const Section& s = r.s;
  const int style = tieHookStyle(r);
  const bool odd = s.faceTieCount % 2 != 0;
  Tie tie;
  faceTopEnd(tie, style == 2 || !odd, xb, yT, s.faceBarRadius, s.tieDiameter);
  faceBottomEnd(tie, style == 2 || odd, xb, yB, s.faceBarRadius, s.tieDiameter);
  drawTie(r, tie, -s.tieDiameter * s.scaleFactor, true);
}

}  // namespace drawings::sections
