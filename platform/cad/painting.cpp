/*
 * Paints a drawing with QPainter, on paper or on the dark model space ground. paintDrawing fills
 * the ground, sets the transform from drawing units to pixels, and gives each finite entity a pen
 * in its layer's colour before paintEntity picks the routine for its kind. Those routines work in
 * drawing units; only paintText replaces the transform, to bring in the font's own pixels, and
 * restores it afterwards. Routines that fill shapes set the brush and must clear it again, since
 * later outlines share the painter.
 */
#include "platform/cad/painting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/cad/faces.h"

namespace platform::cad {

const QColor kModelSpaceGround(33, 40, 48);

namespace {

// ---------------------------------------------------------------- colours

QColor wheelColour(int number) {
  // Takes 10 to 249: the tens choose a hue in steps of 15 degrees, the last digit the shade. 53
  // has hue 60, value 0.65 and, being odd, saturation 0.5.
  const int hue = (number / 10 - 1) * 15;
  const int shade = number % 10;
  static constexpr double kValues[] = {1.0, 0.65, 0.5, 0.3, 0.15};
  const double value = kValues[shade / 2];
  const double saturation = shade % 2 == 0 ? 1.0 : 0.5;
  return QColor::fromHsvF(hue / 360.0, saturation, value);
}

// ---------------------------------------------------------------- texts

// A piece of a text between underline codes.
struct Run {
  QString text;
  bool underlined = false;
};

// "%%c"/"%%C" is the diameter sign; "%%u"/"%%U" turns underlining on and off.
std::vector<Run> runsOf(const std::string& text) {
  // Starts with one empty run, so back() is valid from the first character on.
  std::vector<Run> runs(1);
  const QString all = QString::fromStdString(text);
  for (qsizetype i = 0; i < all.size(); ++i) {
    // An unknown code is kept as text: only its first percent sign is added here, and the scan
    // goes on at the second. "%%%c" therefore gives a percent sign and the diameter sign.
    if (all.mid(i, 2) == "%%" && i + 2 < all.size()) {
      const QChar code = all[i + 2].toLower();
      if (code == 'c') {
        runs.back().text += QChar(0x2205);
        i += 2;
        continue;
      }
      if (code == 'u') {
        // The new run takes the opposite state of the last one, so "%%uAB%%uC" gives an empty run,
        // AB underlined and C plain.
        runs.push_back({{}, !runs.back().underlined});
        i += 2;
        continue;
      }
    }
    runs.back().text += all[i];
  }
  return runs;
}

enum class Anchor { BaselineLeft, BaselineRight, TopLeft, TopRight, Middle };

// A single-line text in its style, `height` drawing units tall (the height of its
// capitals), turned by `angle`, placed at `at` by its anchor.
void paintText(QPainter& painter, const QTransform& view, const std::string& text,
               const TextStyle* style, const Point& at, double height, double angle,
               Anchor anchor) {
  QFont font = styleFace(style ? style->font : std::string());
  const QFontMetricsF metrics(font);
  // A font without a cap height would divide by zero below, so its ascent stands in.
  const double capitals = metrics.capHeight() > 0 ? metrics.capHeight() : metrics.ascent();
  const double perPixel = height / capitals;
  const double widthFactor = style ? style->widthFactor : 1;
  const std::vector<Run> runs = runsOf(text);
  double width = 0;
  for (const Run& run : runs) width += metrics.horizontalAdvance(run.text);

  // Where the first run's baseline starts, in font pixels with y downwards. A positive y therefore
  // lowers the text and puts the anchor at its top or middle.
  double x = 0, y = 0;
  switch (anchor) {
    case Anchor::BaselineLeft:
      break;
    case Anchor::BaselineRight:
      x = -width;
      break;
    case Anchor::TopLeft:
      y = capitals;
      break;
    case Anchor::TopRight:
      x = -width;
      y = capitals;
      break;
    case Anchor::Middle:
      x = -width / 2;
      y = capitals / 2;
      break;
  }
  // From the font's pixels (y downwards) to the drawing.
  const double c = std::cos(angle), s = std::sin(angle);
  // The width factor stretches only the direction along the baseline. At angle 0 the second row is
  // (0, -perPixel), which turns the font's downward y into the drawing's upward one.
  const QTransform place(perPixel * widthFactor * c, perPixel * widthFactor * s, perPixel * s,
                         -perPixel * c, at.x, at.y);
  painter.save();
  // Qt applies the left factor first: font pixels to drawing, then drawing to window. setTransform
  // replaces the current transform, which is why `view` has to be passed in.
  painter.setTransform(place * view);
  for (const Run& run : runs) {
    font.setUnderline(run.underlined);
    painter.setFont(font);
    painter.drawText(QPointF(x, y), run.text);
    x += metrics.horizontalAdvance(run.text);
  }
  painter.restore();
}

// ---------------------------------------------------------------- polylines

QPointF at(const Point& p) {
  return {p.x, p.y};
}

// Points along one segment, a line or an arc, and the widths at each.
struct Stretch {
  // Both lists have the same length, and bandOf reads them by one index.
  std::vector<QPointF> points;
  std::vector<double> widths;
};

Stretch stretchOf(const Vertex& from, const Vertex& to) {
  const Point a{from.x, from.y}, b{to.x, to.y};
  int steps = 1;
  Arc arc;
  if (from.bulge != 0) {
    arc = arcOf(a, b, from.bulge);
    // Steps of at most 5 degrees: a sweep of 1 radian takes 12. Two is the least, so that a
    // shallow arc still bends.
    steps = std::max(2, static_cast<int>(std::ceil(std::abs(arc.sweep) / (std::numbers::pi / 36))));
  }
  Stretch stretch;
  const double start = std::atan2(a.y - arc.centre.y, a.x - arc.centre.x);
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    if (from.bulge == 0) {
      stretch.points.emplace_back(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    } else {
      const double angle = start + t * arc.sweep;
      stretch.points.emplace_back(arc.centre.x + arc.radius * std::cos(angle),
                                  arc.centre.y + arc.radius * std::sin(angle));
    }
    // The width changes evenly from the start to the end of the segment.
    stretch.widths.push_back(from.startWidth + t * (from.endWidth - from.startWidth));
  }
  return stretch;
}

// The band that a wide segment fills: its points moved half the width to each side.
QPolygonF bandOf(const Stretch& stretch) {
  const size_t n = stretch.points.size();
  std::vector<QPointF> left(n), right(n);
  for (size_t i = 0; i < n; ++i) {
    // An inner point takes its direction from both neighbours, an end point from its only one, so
    // the band's edges follow the curve.
    const QPointF before = stretch.points[i == 0 ? 0 : i - 1];
    const QPointF after = stretch.points[i + 1 == n ? i : i + 1];
    const QPointF along = after - before;
    const double length = std::hypot(along.x(), along.y());
    const QPointF normal =
        length > 0 ? QPointF(-along.y() / length, along.x() / length) : QPointF();
    const double half = stretch.widths[i] / 2;
    left[i] = stretch.points[i] + half * normal;
    right[i] = stretch.points[i] - half * normal;
  }
  // Goes out along the left side and back along the right to make one outline. From (0, 0) to (10,
  // 0) at width 2 it is (0, 1), (10, 1), (10, -1), (0, -1).
  QPolygonF band(left.begin(), left.end());
  for (auto it = right.rbegin(); it != right.rend(); ++it) band << *it;
  return band;
}

void paintPolyline(QPainter& painter, const Polyline& polyline, const QColor& colour) {
  const auto& vertices = polyline.vertices();
  const size_t segments = polyline.closed() ? vertices.size() : vertices.size() - 1;
  QPainterPath thin;
  for (size_t i = 0; i < segments; ++i) {
    const Vertex& from = vertices[i];
    const Stretch stretch = stretchOf(from, vertices[(i + 1) % vertices.size()]);
    // A segment with a width at either end is filled as its own polygon. The others gather in one
    // path, drawn after the loop and so on top of the bands.
    if (from.startWidth > 0 || from.endWidth > 0) {
      painter.setBrush(colour);
      painter.drawPolygon(bandOf(stretch));
      // Without this the path of thin segments would be filled as well.
      painter.setBrush(Qt::NoBrush);
      continue;
    }
    thin.moveTo(stretch.points.front());
    for (const QPointF& p : stretch.points) thin.lineTo(p);
  }
  painter.drawPath(thin);
}

// ---------------------------------------------------------------- other entities

void paintLine(QPainter& painter, const Line& line) {
  painter.drawLine(at(line.from), at(line.to));
}

void paintDimension(QPainter& painter, const QTransform& view, const Dimension& dimension,
                    const QColor& colour) {
  const DimensionStyle& style = dimensionStyleOf(dimension);
  const DimensionDrawing drawing = dimensionDrawing(dimension, style);
  for (const Line& line : {drawing.dimensionLine, drawing.extension1, drawing.extension2})
    paintLine(painter, line);
  painter.setBrush(colour);
  for (const Arrowhead& arrow : {drawing.arrow1, drawing.arrow2})
    painter.drawPolygon(QPolygonF({at(arrow.tip), at(arrow.left), at(arrow.right)}));
  painter.setBrush(Qt::NoBrush);
  // The text style comes from the dimension style. The Middle anchor matches textMiddle, which is
  // the centre of the figure and not its baseline.
  paintText(painter, view, drawing.measurement, dimension.document().findTextStyle(style.textStyle),
            drawing.textMiddle, style.textHeight, drawing.textAngle, Anchor::Middle);
}

Anchor anchorOf(const Text& text) {
  const bool right = text.alignment() == Text::Alignment::Right;
  if (text.baseline() == Text::Baseline::Top) return right ? Anchor::TopRight : Anchor::TopLeft;
  return right ? Anchor::BaselineRight : Anchor::BaselineLeft;
}

// A box seen from above: the outlines of its bottom and top faces.
void paintBox(QPainter& painter, const Box& box) {
  // Relies on corners 0 to 3 going round one face in order and 4 to 7 round the other.
  const auto& c = box.corners();
  for (size_t face : {0, 4})
    painter.drawPolygon(
        QPolygonF({at(c[face]), at(c[face + 1]), at(c[face + 2]), at(c[face + 3])}));
}

void paintEntity(QPainter& painter, const QTransform& view, const Entity& entity,
                 const QColor& colour) {
  switch (entity.kind()) {
    case EntityKind::Polyline:
      paintPolyline(painter, static_cast<const Polyline&>(entity), colour);
      break;
    case EntityKind::Text: {
      const auto& text = static_cast<const Text&>(entity);
      paintText(painter, view, text.text(), entity.document().findTextStyle(text.styleName()),
                text.insertion(), text.height(), text.rotation(), anchorOf(text));
      break;
    }
    case EntityKind::Circle: {
      const auto& circle = static_cast<const Circle&>(entity);
      painter.drawEllipse(at(circle.centre()), circle.radius(), circle.radius());
      break;
    }
    case EntityKind::Dimension:
      paintDimension(painter, view, static_cast<const Dimension&>(entity), colour);
      break;
    case EntityKind::Box:
      paintBox(painter, static_cast<const Box&>(entity));
      break;
  }
}

}  // namespace

QColor colourOf(int number) {
  static const QColor kFirst[] = {{0, 0, 0},       {255, 0, 0},    {255, 255, 0}, {0, 255, 0},
                                  {0, 255, 255},   {0, 0, 255},    {255, 0, 255}, {255, 255, 255},
                                  {128, 128, 128}, {192, 192, 192}};
  // Entry 0 of the table only fills the place, so that the number itself is the index.
  if (number >= 1 && number <= 9) return kFirst[number];
  if (number >= 10 && number <= 249) return wheelColour(number);
  if (number >= 250 && number <= 255) {
    // Runs from 51 at 250 to 255 at 255; the product is divided as an integer, so 253 gives 51 +
    // 122 = 173.
    const int grey = 51 + (number - 250) * 204 / 5;
    return {grey, grey, grey};
  }
  // Numbers outside 1 to 255 are shown as colour 7.
  return kFirst[7];
}

// Puts the view's centre in the middle of the window and turns y upwards. With scale 2, centre
// (10, 5) and a size of 200 by 100 the shift is (80, 60), and the centre lands on (100, 50).
QTransform View::transform(const QSizeF& size) const {
  return {
      scale, 0, 0, -scale, size.width() / 2 - centreX * scale, size.height() / 2 + centreY * scale};
}

View View::fitting(const Extents& extents, const QSizeF& size) {
  if (extents.empty()) return {};
  // A single point has no width or height; the lower limit keeps the divisions below finite.
  const double width = std::max(extents.width(), 1e-6);
  const double height = std::max(extents.height(), 1e-6);
  const double margin = 0.95;
  const Point middle = extents.middle();
  // The tighter direction decides: a box of 100 by 50 in a window of 400 by 400 gets 0.95 * 4 =
  // 3.8.
  return {middle.x, middle.y, margin * std::min(size.width() / width, size.height() / height)};
}

namespace {

QColor colourOn(Ground ground, int number) {
  return ground == Ground::Paper ? QColor(Qt::black) : colourOf(number);
}

}  // namespace

void paintDrawing(QPainter& painter, const Document& drawing, const View& view, const QSizeF& size,
                  Ground ground) {
  // Filled before the view's transform is set, as `size` is in window units.
  painter.fillRect(QRectF(QPointF(), size),
                   ground == Ground::Paper ? QColor(Qt::white) : kModelSpaceGround);
  painter.setRenderHint(QPainter::Antialiasing);
  const QTransform transform = view.transform(size);
  painter.setTransform(transform);
  for (const auto& entity : drawing.entities()) {
    if (!entity->finite()) continue;  // as the DXF writer leaves it out
    const Layer* layer = drawing.findLayer(entity->layer());
    // An entity whose layer is not found is drawn in colour 7.
    const QColor colour = colourOn(ground, layer ? layer->colour : 7);
    QPen pen(colour, 1);
    // A cosmetic pen stays one pixel wide at any zoom; otherwise the 1 would be a drawing unit.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    paintEntity(painter, transform, *entity, colour);
  }
  // Leaves the painter with no transform at all, not with one the caller may have set before.
  painter.resetTransform();
}

}  // namespace platform::cad
