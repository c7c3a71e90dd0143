/*
 * Draws the storey's outline, its section label and cut mark, and the dimensions of the starter
 * bars and confinement zones. Positions right of the elevation grow with the bar call-out's text
 * height, which leaves room for that text. Shapes the same on both sides are drawn once and
 * mirrored after scaling. The upper confinement dimension is the lower one mirrored about the
 * mid-height line, while its text is placed separately.
 */
#include "drawings/column_details_internal.h"
#include "platform/runtime/numbers.h"

// The storey's outline with its section-cut mark, and the dimension lines of the starter
// bars and the confinement zones with the size of the section.
namespace drawings::details {

using platform::toNumber;
using platform::toText;

namespace {

// The cut line with its arrow, right of the elevation at mid-height.
void drawSectionCutMark(const Storey& s) {
  // With a call-out height of 0.15 this gives 2.09, so the cut line starts at 2.49.
  const auto xm = [&s] { return 1.4 + 0.07 + 3 * toNumber(s.heights.barCallout) - 0.33 + 0.5; };
  const auto ym = [&s] { return s.midY() - 0.2; };
  auto vertex = [&](int n, double dx, double dy) {
    // x and y are separate functions because they fail separately: an unreadable text height holds
    // back x while y still follows the storey.
    return s.keep(
        "cutMark" + std::to_string(n), [&] { return xm() + dx; }, [&] { return ym() + dy; });
  };
  // The path draws the cut line, steps back to 0.6 and goes round a triangle with its tip at 0.16.
  auto mark = s.line({vertex(0, 0.4, 0), vertex(1, 0.65, 0), vertex(2, 0.6, 0),
                      vertex(3, 0.6, 0.04), vertex(4, 0.5, 0.04), vertex(5, 0.6, 0.16),
                      vertex(6, 0.7, 0.04), vertex(7, 0.6, 0.04)});
  // The segment running back along the cut line keeps no width.
  for (int segment : {0, 2, 3, 4, 5, 6}) mark.width(segment, 0.01, 0.01);
  mark.scale(s.mirrorBase, s.factor).layer(detailSectionLayer);
}

// A dimension line up from the foot of the clear column, with an arrowhead at each end.
Added<platform::cad::Polyline> dimensionLine(const Storey& s, std::string_view name, double dx,
                                             const Deferred<double>& length) {
  const auto y = [&s] { return s.bottomY(); };
  const std::string upper(name);
  // The arrowheads take 0.1 at each end: a length of 0.6 from a foot at 3.0 gives 3.0, 3.1, 3.5
  // and 3.6. Scaling and layer are left to the caller.
  return s
      .line({s.keep(upper + "0", dx, y), s.keep(upper + "1", dx, [&] { return y() + 0.1; }),
             s.keep(upper + "2", dx, [&] { return y() + length() - 0.1; }),
             s.keep(upper + "3", dx, [&] { return y() + length(); })})
      .width(0, 0, 0.035)
      .width(2, 0.035, 0);
}

void drawZoneText(const Storey& s, std::string_view name, const Deferred<double>& y) {
  s.text([&] { return toText(s.zones.confinementZoneLength); }, s.keep(name, 0.16, y),
         heightOf(s.heights.specialZone))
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
    // The first two points use plain numbers and cannot fail; only the foot depends on cells, so
    // only it is kept.
    s.line({s.at(0.07, s.topY - 0.05), s.at(0.57, s.topY - 0.05),
            s.keep("topBarFoot", 0.57, [&] { return s.bottomY(); })})
        .scale(s.mirrorBase, s.factor)
        .layer(detailBarLayer)
        .mirror(s.mirrorBase, axisPoint);
  }
  const auto clearTop = [&] { return s.clearTopY(); };
  const auto bottom = [&] { return s.bottomY(); };
  // The path stays open along the left edge, showing the joint's underside, the column's side and
  // the foot line.
  s.line({s.keep("outline0", 0, clearTop), s.keep("outline1", 0.5, clearTop),
          s.keep("outline2", 0.5, bottom), s.keep("outline3", 0, bottom)})
      .scale(s.mirrorBase, s.factor)
      .layer(detailOutlineLayer)
      .mirror(s.mirrorBase, axisPoint);
  const Point label = s.keep(
      "sectionLabel", [&] { return 1.4 + 0.25 + 1.5 * toNumber(s.heights.barCallout) + 0.5; },
      [&] { return s.midY(); });
  s.text(
       [&] {
         // A section named 3 is labelled "sec3-3".
         const std::string name = toText(s.cells.sectionName);
         return "sec" + name + "-" + name;
       },
       label, heightOf(s.heights.sectionMark))
      .scale(s.mirrorBase, s.factor)
      .layer(detailSectionLayer)
      .style(detailSectionStyle);
  drawSectionCutMark(s);
}

void drawZoneDimensions(const Storey& s) {
  // The cell is in cm, so 80 draws 0.8 m. If it is no number, the line keeps its earlier upper
  // points, but the text below still shows the cell as held.
  const auto starterBarLength = [&] { return toNumber(s.cells.starterBarText) / 100; };
  const auto zone = [&] { return toNumber(s.zones.confinementZoneLength) / 100; };
  dimensionLine(s, "starterDimension", 0.1, starterBarLength)
      .scale(s.mirrorBase, s.factor)
      .layer(detailMarkLayer);
  // The mid-height line is already in scaled coordinates, so the mirroring has to follow the
  // scaling.
  dimensionLine(s, "zoneDimension", 0.41, zone)
      .layer(detailMarkLayer)
      .scale(s.mirrorBase, s.factor)
      .mirror(s.midLineStart, s.midLineEnd);
  // Dividing by 200 gives half the length in metres: 80 puts the text 0.3 above the foot, after
  // the 0.1 shift down.
  s.text([&] { return toText(s.cells.starterBarText); },
         s.keep("starterText", -0.25,
                [&] { return s.bottomY() + toNumber(s.cells.starterBarText) / 200 - 0.1; }),
         heightOf(s.heights.starterBar))
      .scale(s.mirrorBase, s.factor)
      .style(detailNoteStyle)
      .layer(detailLevelLayer);
  // For a zone of 60 cm the lower text sits 0.2 above the foot and the upper one 0.38 below the
  // clear top.
  drawZoneText(s, "lowerZoneText", [&] { return s.bottomY() + zone() / 2 - 0.1; });
  drawZoneText(s, "upperZoneText", [&] { return s.clearTopY() - zone() / 2 - 0.08; });
  // The size stands under the cut line at midY - 0.2, lower by its own text height and 0.05.
  s.text([&] { return toText(s.section.sideB) + "X" + toText(s.section.sideH); },
         s.keep(
             "sizeText", [&] { return 1.4 + 0.07 + 3 * toNumber(s.heights.barCallout) + 0.5; },
             [&] { return s.midY() - 0.25 - toNumber(s.heights.columnSize); }),
         heightOf(s.heights.columnSize))
      .scale(s.mirrorBase, s.factor)
      .style(detailSizeStyle)
      .layer(detailSectionLayer);
}

}  // namespace drawings::details
