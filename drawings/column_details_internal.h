#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "drawings/conventions.h"
#include "platform/cad/cad.h"
#include "platform/runtime/cell_value.h"

namespace platform::sheet {
class Worksheet;
}

// The column detail sheets: what their parts share.
namespace drawings::details {

using platform::CellValue;
using platform::cad::Point;

// ---------------------------------------------------------------- tie zone rules

// What the tie zone rules read for one storey: the section's sizes and the cells as they
// hold them. Lengths in cm, bar sizes in mm, levels and heights in m.
struct TieZoneInputs {
  int storey = 1;
  double sectionSideB = 0, sectionSideH = 0;
  CellValue faceBarSize, cornerBarSize;  // the corner size is "" when the section has one size
  CellValue tieBarSize;
  CellValue storeyConfinementLength;
  CellValue topLevel, bottomLevel;
  CellValue starterBarAbove, sectionAbove;
  CellValue clearHeight, jointDepth;
  CellValue confinementOverrideOn, confinementSpacingOverride;
  CellValue roundColumnStirrups, tieSpacingStep;
  CellValue firstTieAtHalfSpacing;
  CellValue tableMiddleSpacing, tableJointTieCount, tableJointTieSpacing;
  CellValue jointStirrupsContinue, jointStirrupsCodeMinimum;
};

// The rules' results, in cm. They live through the whole run: a rule that cannot be worked
// out for a storey leaves the value of the storey before, and one that has never been worked
// out is empty, so that the texts showing it are too.
struct TieZones {
  CellValue codeTieSpacing;
  double confinementLength = 0;
  CellValue barLength;
  CellValue confinementSpacing;  // the workbook's override as it holds it, or the code's
  double firstTieOffset = 0;
  CellValue confinementTieCount, confinementZoneLength;
  CellValue middleSpacing;   // the workbook's as it holds it, unless rounded to the step
  CellValue middleTieCount;  // empty until the rule first succeeds
  CellValue jointTieCount, jointTieSpacing;  // the workbook's as it holds them, or the code's
  // The joint band's count and spacing by the code, and the terms they come from.
  double jointByDepth = 0, jointByConfinement = 0, jointTerm = 0;
  double computedJointTieCount = 0, computedJointTieSpacing = 0;
};

// Code spacing, confinement length, bar length, confinement ties and middle spacing.
void applyConfinementRules(const TieZoneInputs& in, TieZones& zones, Regime& regime);
// The number of middle ties.
void applyMiddleTieRule(const TieZoneInputs& in, TieZones& zones, Regime& regime);
// The number and spacing of the joint ties.
void applyJointTieRules(const TieZoneInputs& in, TieZones& zones, Regime& regime);

// The whole number nearest q (halves to even), one less when that lies above q; and one
// more when it lies below. A q of 0 fails.
double roundDown(double q);
double roundUp(double q);

// ---------------------------------------------------------------- drawing

// Text heights of the detail sheets in m, as the cells hold them: a height that is no
// number fails the texts that use it.
struct TextHeights {
  CellValue sectionMark, starterBar, specialZone, columnSize, stirrup, barCallout, level;
};

// A height as the text that uses it reads it.
inline Deferred<double> heightOf(const CellValue& cell) {
  return Deferred<double>([&cell] { return platform::toNumber(cell); });
}

// The entities' points, kept for the whole run: a coordinate that cannot be worked out for a
// storey (a cell holding a text that is no number) stays where it was for the storey drawn
// before, 0 before the first.
using KeptPoints = std::map<std::string, Point, std::less<>>;

// The storey's section as the lookup found it; kept until another row matches, and empty
// before the first match.
struct Section {
  CellValue barCount, faceBarSize, cornerBarSize, cornerBarPart;
  CellValue sideB, sideH;  // cm
};

// The cells of the storey that its entities show or are placed by, as held; the level of
// the storey below as text, kept from the storey before when it cannot be.
struct StoreyCells {
  CellValue sectionName, starterBarText, starterBarLength;
  CellValue levelPrefix, levelValue;
  std::string nextLevelPrefix, nextLevelValue;
};

// The column foot's values that a foot whose cells cannot be read takes from the one before.
struct FootState {
  CellValue tieCount, tieSpacing;  // as the cells hold them under the table rule
};

// One storey being drawn. Coordinates are metres before the scaling about `mirrorBase`;
// `at(dx, y)` is the point dx right of the detail's left edge.
struct Storey {
  DrawingRun& run;
  platform::sheet::Worksheet& sheet;  // the column drawing worksheet
  const TextHeights& heights;
  KeptPoints& kept;
  const Section& section;
  const StoreyCells& cells;
  const TieZones& zones;
  const CellValue& tieBarSize;
  const CellValue& starterBarAbove;  // how far the bars reach into the storey above, cm
  FootState& foot;
  const CellValue& jointDepth;   // m, as the cell holds it
  const CellValue& clearHeight;  // m, as the cell holds it
  int row = 0;
  double factor = 1;
  double detailX = 0, topY = 0;
  bool topOfColumn = false;
  Point mirrorBase, mirrorPoint;
  // The horizontal line through the scaled mid-height of the clear column: mirroring about
  // it takes what is drawn at the foot to the top.
  Point midLineStart, midLineEnd;

  Regime& regime() const { return run.regime(); }
  Point at(double dx, double y) const { return {detailX + dx, y, 0}; }
  // The same point for a coordinate that may not be computable: the entity's point `name`,
  // each coordinate set on its own, so that one that fails keeps its earlier value.
  Point keep(std::string_view name, const Deferred<double>& dx, const Deferred<double>& y) const;
  // The levels of the clear column: they fail when the joint depth or the clear height is no
  // number, so every point placed by them is a kept point.
  double clearTopY() const;
  double bottomY() const;
  double midY() const;

  Added<platform::cad::Polyline> line(std::initializer_list<Point> vertices) const {
    return run.addPolyline(vertices);
  }
  Added<platform::cad::Text> text(const Deferred<std::string>& content, const Point& insertion,
                                  const Deferred<double>& height) const {
    return run.addText(content, insertion, height);
  }
  // A short oblique stroke across a tie at height y on the column's axis; its ends are the
  // kept points `name`0 and `name`1.
  void slash(std::string_view name, const Deferred<double>& y, bool mirrored) const;
};

void drawOutline(const Storey& s);
void drawZoneDimensions(const Storey& s);
void drawJointTies(const Storey& s);
void drawConfinementTies(const Storey& s);
void drawMiddleMarks(const Storey& s);
void drawBarLeader(const Storey& s);
void drawBarTexts(const Storey& s);
void drawLevelMark(const Storey& s);
void drawFoot(const Storey& s);
void drawFootBarCallout(const Storey& s);
void drawFootLevelMark(const Storey& s);

// Whether a cell of the column drawing worksheet is not 0, or is 0; either test counts as
// passed when it fails, so the caller picks the one that its option is written as.
bool cellIsNotZero(const Storey& s, std::string_view address);
bool cellIsZero(const Storey& s, std::string_view address);

// Runs `draw` for the ties 1, 2, ... up to `count`. The tie counter is a 16-bit whole number
// as the row counter is: a count beyond it draws no tie rather than exhausting the drawing.
void forEachTie(double count, const std::function<void(int)>& draw);

// The bar call-out: count, diameter and the corner bars apart when they differ.
std::string barCalloutText(const Section& section);

}  // namespace drawings::details
