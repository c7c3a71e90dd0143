#pragma once

#include <cstdint>
#include <string>

#include "drawings/conventions.h"
#include "platform/cad/cad.h"
#include "platform/runtime/cell_value.h"
#include "platform/sheet/sheet.h"

// The sheet of column cross-sections, shared by its files: the quantities of a section row
// and the steps that draw one row. Lengths are in metres before the sheet's scaling.
namespace drawings::sections {

// The vertices of a dimension drawn by hand and where its text goes.
struct HandDimension {
  platform::cad::Point vertices[12];
  platform::cad::Point textAt;
};

// What a run reads and computes. It lives through the run: a quantity that cannot be read
// or computed keeps the previous row's value, or zero (empty) in the first row.
struct Section {
  double scaleFactor = 0;
  std::string cornerBarSuffix;
  double sectionWidth = 0, sectionDepth = 0, sectionGap = 0;
  platform::CellValue previousWidth;
  double originX = 0, originY = 0, titleY = 0;
  double tieDiameter = 0, coverToBars = 0;
  std::string coverLabel;
  double faceBarDiameter = 0, cornerBarDiameter = 0;
  double faceBarRadius = 0, cornerBarRadius = 0, largerBarRadius = 0;
  std::string sectionMark, faceBarSizeText, dimensionTextY, dimensionTextZ, scaleText;
  std::int16_t barsAlongWidth = 0, barsAlongDepth = 0;  // whole numbers, as counts are
  double barSpanX = 0, barSpanY = 0, barPitchX = 0, barPitchY = 0;
  int sideTieCount = 0, faceTieCount = 0;
  int tieHookStyle = 0;  // 0 until the first tie of the run resolves it
  std::string labelBarCount;
  double leaderExtension = 0;
  HandDimension dimensions[6];

  platform::cad::Point labelPoint() const {
    return {originX + coverToBars + 0.6 * barSpanX, originY + coverToBars + 0.4 * barSpanY};
  }
  bool equalDiameters() const { return faceBarDiameter == cornerBarDiameter; }
  // 100 / n enlarges the sheet to its scale 1:n about the origin.
  template <class E>
  void scale(Added<E>& entity) const {
    entity.scale({0, 0, 0}, scaleFactor);
  }
};

// One run: where it draws, the worksheets it reads and its quantities.
struct SectionRun {
  DrawingRun& run;
  platform::sheet::Worksheet& sectionSheet;
  platform::sheet::Worksheet& settings;
  Section& s;
  int row;

  Regime& regime() { return run.regime(); }
  // The cell of the section table in `column`, in this row or `rowOffset` rows from it.
  platform::CellValue cell(const char* column, int rowOffset = 0) const;
  // Whether the four corner bars get their own call-out (the cell is read at each test).
  bool separateCornerCallout() const;
};

// A side tie across the bar row k counted from the top, and a face tie down the bars at x.
void drawSideTie(SectionRun& r, int k);
void drawFaceTie(SectionRun& r, double x, double bottomY, double topY);
// The side loop: side ties, the bars of the left and right faces, their leaders and the
// corner call-out.
void drawSideLoop(SectionRun& r);
// The face loop: the bars between the corners of the bottom and top faces with their ties.
void drawFaceLoop(SectionRun& r);
// A bar drawn as a ring as wide across as the bar's radius, round `centre`.
void drawBarDot(SectionRun& r, const platform::cad::Point& centre, double barRadius);
// A two-vertex polyline to the label point, where the bar label starts.
void drawLeader(SectionRun& r, const platform::cad::Point& from);
// Bar label, title, dimensions, scale note, outline and hoop, in the sheet's order.
void drawAnnotations(SectionRun& r);

}  // namespace drawings::sections
