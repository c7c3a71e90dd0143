#include <initializer_list>
#include <string>

#include "drawings/column_sections.h"
#include "platform/runtime/numbers.h"

// What closes every section: the bar label, the title with its underline and scale note,
// six dimensions drawn by hand, the outline and the hoop round the bars.
namespace drawings::sections {

using platform::numberText;
using platform::cad::Point;

namespace {

constexpr double tick = 0.01;  // half the length of a dimension's end strokes
constexpr double hoopBulge = 0.4;

void drawBarLabel(SectionRun& r) {
  Section& s = r.s;
  s.leaderExtension = 0;
  const Point at{s.originX + s.coverToBars + s.barSpanX + 0.1,
                 s.originY + s.coverToBars + 0.4 * s.barSpanY + 0.01};
  const std::string shortForm = s.labelBarCount + "%%c" + s.faceBarSizeText;
  if (r.regime().test([&] { return r.separateCornerCallout() || s.equalDiameters(); })) {
    auto text =
        r.run.addText(shortForm, at, 0.04).layer(sectionOutlineLayer).style(sectionTextStyle);
    s.scale(text);
    return;
  }
  auto text = r.run
                  .addText(shortForm + "+4%%c" + numberText(s.cornerBarDiameter * 1000) + " " +
                               s.cornerBarSuffix,
                           at, 0.035)
                  .layer(sectionOutlineLayer)
                  .style(sectionTextStyle);
  s.scale(text);
  s.leaderExtension = 0.15;
}

void drawBarLabelLeader(SectionRun& r) {
  const Section& s = r.s;
  const Point end{s.originX + s.coverToBars + s.barSpanX + 0.25 + s.leaderExtension,
                  s.originY + s.coverToBars + 0.4 * s.barSpanY};
  auto leader = r.run.addPolyline({s.labelPoint(), end}).layer(sectionLeaderLayer);
  s.scale(leader);
}

void drawTitle(SectionRun& r) {
  const Section& s = r.s;
  auto title =
      r.run.addText("section" + s.sectionMark + "-" + s.sectionMark, {s.originX, s.titleY}, 0.07)
          .layer(sectionDimensionLayer)
          .style(sectionTextStyle);
  s.scale(title);
}

void drawScaleNote(SectionRun& r) {
  const Section& s = r.s;
  auto note = r.run.addText("scale 1:" + s.scaleText, {s.originX + 0.1, s.titleY - 0.055}, 0.04)
                  .layer(sectionLeaderLayer)
                  .style(sectionTextStyle);
  s.scale(note);
}

void drawUnderline(SectionRun& r) {
  const Section& s = r.s;
  auto line = r.run.addPolyline({{s.originX, s.titleY}, {s.originX + 0.4, s.titleY}})
                  .layer(sectionOutlineLayer);
  s.scale(line);
}

// A dimension from A to B: a stroke across the line and a 45-degree stroke through each end,
// vertices 5 to 6 being the dimension line itself. Each coordinate of each vertex is worked
// out on its own, so that one which cannot be keeps its value alone.
void placeHandDimension(DrawingRun& run, HandDimension& d, bool horizontal,
                        const Deferred<double>& ax, const Deferred<double>& ay,
                        const Deferred<double>& bx, const Deferred<double>& by) {
  const double nx = horizontal ? 0 : tick, ny = horizontal ? tick : 0;
  const double oblique = horizontal ? tick : -tick;
  struct Offset {
    bool atB;
    double dx, dy;
  };
  const Offset offsets[12] = {
      {false, -nx, -ny},   {false, nx, ny},          {false, 0, 0},
      {false, tick, tick}, {false, -tick, -tick},    {false, 0, 0},
      {true, 0, 0},        {true, -nx, -ny},         {true, nx, ny},
      {true, 0, 0},        {true, oblique, oblique}, {true, -oblique, -oblique}};
  for (int i = 0; i < 12; ++i) {
    const Offset& o = offsets[i];
    const Deferred<double>& x = o.atB ? bx : ax;
    const Deferred<double>& y = o.atB ? by : ay;
    run.place(
        d.vertices[i], [&] { return x() + o.dx; }, [&] { return y() + o.dy; });
  }
}

// The six dimensions in their order: width, top-left cover, top-right cover, depth,
// bottom-left cover, top-left cover along the depth. Two of them stand where the cover
// label puts them; a label that is not a number leaves those coordinates as they were.
void placeDimensions(SectionRun& r) {
  Section& s = r.s;
  DrawingRun& run = r.run;
  HandDimension* d = s.dimensions;
  const double x = s.originX, y = s.originY, width = s.sectionWidth, depth = s.sectionDepth;
  const double top = y + depth, cover = s.coverToBars - s.tieDiameter;
  auto labelCover = [&] {
    return platform::toNumber(platform::CellValue::text(s.coverLabel)) / 100;
  };
  placeHandDimension(run, d[0], true, x, top + 0.03, x + width, top + 0.03);
  run.place(d[0].textAt, x + 0.5 * width - 0.03, top + 0.035);
  placeHandDimension(run, d[1], true, x, top + 0.07, x + cover, top + 0.07);
  run.place(d[1].textAt, x + 0.5 * cover - 0.025, top + 0.10);
  placeHandDimension(
      run, d[2], true, [&] { return x + width - labelCover(); }, top + 0.07,
      [&] { return x + width - labelCover() + cover; }, top + 0.07);
  run.place(
      d[2].textAt, [&] { return x + width - labelCover() + 0.5 * cover - 0.025; }, top + 0.10);
  placeHandDimension(run, d[3], false, x - 0.03, y, x - 0.03, top);
  run.place(d[3].textAt, x - 0.125, y + 0.5 * depth);
  placeHandDimension(run, d[4], false, x - 0.07, y, x - 0.07, y + cover);
  run.place(d[4].textAt, x - 0.145, y + 0.5 * cover - 0.01);
  placeHandDimension(
      run, d[5], false, x - 0.07, [&] { return top - labelCover(); }, x - 0.07, top);
  run.place(d[5].textAt, x - 0.145, [&] { return top - 0.5 * labelCover() - 0.01; });
}

void drawHandDimension(SectionRun& r, const HandDimension& d, const std::string& text,
                       double height) {
  const platform::cad::Point* v = d.vertices;
  auto line =
      r.run.addPolyline({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]})
          .layer(sectionDimensionLayer);
  r.s.scale(line);
  auto label = r.run.addText(text, d.textAt, height)
                   .layer(sectionDimensionTextLayer)
                   .style(sectionTextStyle);
  r.s.scale(label);
}

void drawDimensions(SectionRun& r) {
  const Section& s = r.s;
  const HandDimension* d = s.dimensions;
  drawHandDimension(r, d[0], s.dimensionTextZ, 0.04);
  drawHandDimension(r, d[1], s.coverLabel, 0.03);
  drawHandDimension(r, d[2], s.coverLabel, 0.03);
  drawHandDimension(r, d[3], s.dimensionTextY, 0.04);
  drawHandDimension(r, d[4], s.coverLabel, 0.03);
  drawHandDimension(r, d[5], s.coverLabel, 0.03);
}

void drawOutline(SectionRun& r) {
  const Section& s = r.s;
  const double x = s.originX, y = s.originY;
  auto outline = r.run
                     .addPolyline({{x, y},
                                   {x + s.sectionWidth, y},
                                   {x + s.sectionWidth, y + s.sectionDepth},
                                   {x, y + s.sectionDepth}})
                     .layer(sectionOutlineLayer)
                     .closed(true);
  s.scale(outline);
}

// The hoop's faces: x of the bars' outer surface on the left and right, y at the bottom and top.
struct HoopFaces {
  double xL, xR, yB, yT;
};

// A closed line of the hoop, its corners turned by bulges on the given vertices.
void drawHoopLine(SectionRun& r, std::initializer_list<Point> vertices,
                  std::initializer_list<int> rounded) {
  auto line = r.run.addPolyline(vertices).closed(true).layer(sectionTieLayer);
  for (int vertex : rounded) line.bulge(vertex, hoopBulge);
  r.s.scale(line);
}

// Two lines a tie diameter apart, rounded about the corner bars; both hook ends sit at the
// top-right corner, one leaving the inner line, the other a separate leg.
void drawHoop(SectionRun& r) {
  const Section& s = r.s;
  const HoopFaces f{s.originX + s.coverToBars, s.originX + s.sectionWidth - s.coverToBars,
                    s.originY + s.coverToBars, s.originY + s.sectionDepth - s.coverToBars};
  const double t = s.tieDiameter, rad = s.largerBarRadius, rP = s.faceBarRadius;
  drawHoopLine(r,
               {{f.xL + rad, f.yB - t},
                {f.xR - rad, f.yB - t},
                {f.xR + t, f.yB + rad},
                {f.xR + t, f.yT - rad},
                {f.xR - rad, f.yT + t},
                {f.xL + rad, f.yT + t},
                {f.xL - t, f.yT - rad},
                {f.xL - t, f.yB + rad}},
               {1, 3, 5, 7});
  drawHoopLine(r,
               {{f.xL + rad, f.yB},
                {f.xR - rad, f.yB},
                {f.xR, f.yB + rad},
                {f.xR, f.yT - rad - 1.4 * t - 0.005},
                {f.xR - 0.04, f.yT - rad - t / 1.4 - 0.045},
                {f.xR - t / 1.4 - 0.04, f.yT - t / 1.4 - 0.045},
                {f.xR, f.yT - rad - 0.005},
                {f.xR, f.yT - rad},
                {f.xR - rad, f.yT},
                {f.xL + rad, f.yT},
                {f.xL, f.yT - rad},
                {f.xL, f.yB + rad}},
               {1, 7, 9, 11});
  auto leg = r.run
                 .addPolyline({{f.xR - rP - 0.005, f.yT},
                               {f.xR - rP - 0.045, f.yT - 0.04},
                               {f.xR - rP - 0.045 - t / 1.4, f.yT - 0.04 + t / 1.4},
                               {f.xR - rP - 0.005 - 1.4 * t, f.yT}})
                 .layer(sectionTieLayer);
  s.scale(leg);
}

}  // namespace

void drawAnnotations(SectionRun& r) {
  drawBarLabel(r);
  drawTitle(r);
  drawBarLabelLeader(r);
  placeDimensions(r);
  drawDimensions(r);
  drawScaleNote(r);
  drawOutline(r);
  drawUnderline(r);
  drawHoop(r);
}

}  // namespace drawings::sections
