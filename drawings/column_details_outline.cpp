#include "drawings/column_details_internal.h"
#include "platform/runtime/numbers.h"

// The storey's outline with its section-cut mark, and the dimension lines of the starter
// bars and the confinement zones with the size of the section.
namespace drawings::details {

using platform::numberText;
using platform::toText;

namespace {

// The cut line with its arrow, right of the elevation at mid-height.
void drawSectionCutMark(const Storey& s) {
  const double xm = s.detailX + 1.4 + 0.07 + 3 * s.placing.barCallout - 0.33 + 0.5;
  const double ym = s.midY() - 0.2;
  auto mark = s.line({{xm + 0.4, ym},
                      {xm + 0.65, ym},
                      {xm + 0.6, ym},
                      {xm + 0.6, ym + 0.04},
                      {xm + 0.5, ym + 0.04},
                      {xm + 0.6, ym + 0.16},
                      {xm + 0.7, ym + 0.04},
                      {xm + 0.6, ym + 0.04}});
  // The segment running back along the cut line keeps no width.
  for (int segment : {0, 2, 3, 4, 5, 6}) mark.width(segment, 0.01, 0.01);
  mark.scale(s.mirrorBase, s.factor).layer(detailSectionLayer);
}

// A dimension line up from the foot of the clear column, with an arrowhead at each end.
Added<platform::cad::Polyline> dimensionLine(const Storey& s, double dx, double length) {
  const double y = s.bottomY();
  return s.line({s.at(dx, y), s.at(dx, y + 0.1), s.at(dx, y + length - 0.1), s.at(dx, y + length)})
      .width(0, 0, 0.035)
      .width(2, 0.035, 0);
}

void drawZoneText(const Storey& s, double y) {
  s.text(numberText(s.zones.confinementZoneLength), s.at(0.16, y), heightOf(s.heights.specialZone))
      .scale(s.mirrorBase, s.factor)
      .style(detailNoteStyle)
      .layer(detailLevelLayer);
}

}  // namespace

void drawOutline(const Storey& s) {
  const Point axisPoint = s.mirrorPoint;
  if (s.topOfColumn) {
    s.line({s.at(0, s.topY), s.at(1.4, s.topY)})
        .scale(s.mirrorBase, s.factor)
        .layer(detailOutlineLayer);
    s.line({s.at(0.07, s.topY - 0.05), s.at(0.57, s.topY - 0.05), s.at(0.57, s.bottomY())})
        .scale(s.mirrorBase, s.factor)
        .layer(detailBarLayer)
        .mirror(s.mirrorBase, axisPoint);
  }
  s.line({s.at(0, s.clearTopY()), s.at(0.5, s.clearTopY()), s.at(0.5, s.bottomY()),
          s.at(0, s.bottomY())})
      .scale(s.mirrorBase, s.factor)
      .layer(detailOutlineLayer)
      .mirror(s.mirrorBase, axisPoint);
  const double labelX = 1.4 + 0.25 + 1.5 * s.placing.barCallout + 0.5;
  s.text(
       [&] {
         const std::string name = toText(s.cells.sectionName);
         return "sec" + name + "-" + name;
       },
       s.at(labelX, s.midY()), heightOf(s.heights.sectionMark))
      .scale(s.mirrorBase, s.factor)
      .layer(detailSectionLayer)
      .style(detailSectionStyle);
  drawSectionCutMark(s);
}

void drawZoneDimensions(const Storey& s) {
  const double starterBarLength = s.starterBarRise;
  const double zone = s.zones.confinementZoneLength / 100;
  dimensionLine(s, 0.1, starterBarLength).scale(s.mirrorBase, s.factor).layer(detailMarkLayer);
  dimensionLine(s, 0.41, zone)
      .layer(detailMarkLayer)
      .scale(s.mirrorBase, s.factor)
      .mirror(s.midLineStart(), s.midLineEnd());
  s.text([&] { return toText(s.cells.starterBarText); },
         s.at(-0.25, s.bottomY() + starterBarLength / 2 - 0.1), heightOf(s.heights.starterBar))
      .scale(s.mirrorBase, s.factor)
      .style(detailNoteStyle)
      .layer(detailLevelLayer);
  drawZoneText(s, s.bottomY() + zone / 2 - 0.1);
  drawZoneText(s, s.clearTopY() - zone / 2 - 0.08);
  s.text(numberText(s.section.sideB) + "X" + numberText(s.section.sideH),
         s.at(1.4 + 0.07 + 3 * s.placing.barCallout + 0.5, s.midY() - 0.25 - s.placing.columnSize),
         heightOf(s.heights.columnSize))
      .scale(s.mirrorBase, s.factor)
      .style(detailSizeStyle)
      .layer(detailSectionLayer);
}

}  // namespace drawings::details
