/*
 * Works out plane geometry for the drawing: similarity transforms, arcs from bulges, polyline
 * offsets, dimension layouts and extents. offsetVertices turns each segment into a Piece moved
 * sideways, trims or extends neighbours to where they meet, and turns the pieces back into
 * vertices; arcs come in through arcOf and go out through their sweep. dimensionDrawing lays a
 * dimension out from three points and a style, and drawnFinite tests that same layout. No state is
 * kept between calls, and angles are in radians, counter-clockwise positive.
 */
#include "platform/cad/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "platform/cad/checks.h"
#include "platform/runtime/numbers.h"

namespace platform::cad {
namespace {

// An absolute limit for lengths and radii, but a relative one where the code multiplies it by the
// sizes compared.
constexpr double kTiny = 1e-12;

struct Vec {
  double x = 0, y = 0;
};

Vec operator-(const Point& a, const Point& b) {
  return {a.x - b.x, a.y - b.y};
}
Point operator+(const Point& p, const Vec& v) {
  return {p.x + v.x, p.y + v.y, p.z};
}
Vec operator*(double f, const Vec& v) {
  return {f * v.x, f * v.y};
}
double dot(const Vec& a, const Vec& b) {
  return a.x * b.x + a.y * b.y;
}
double cross(const Vec& a, const Vec& b) {
  return a.x * b.y - a.y * b.x;
}
double length(const Vec& v) {
  return std::hypot(v.x, v.y);
}
// The vector must have length: for a zero vector this is infinity times 0, which is NaN.
Vec unit(const Vec& v) {
  return (1 / length(v)) * v;
}
Vec leftNormal(const Vec& v) {
  return {-v.y, v.x};
}
double distance(const Point& a, const Point& b) {
  return length(a - b);
}

// The angle difference b - a brought into (-pi, pi].
double angleStep(double a, double b) {
  // The remainder picks the shortest turn, so from 3 to -3 is about 0.283 and not -6. It can be
  // exactly -pi, which the next line makes pi.
  double step = std::remainder(b - a, 2 * std::numbers::pi);
  if (step <= -std::numbers::pi) step += 2 * std::numbers::pi;
  return step;
}

double angleOf(const Vec& v) {
  return std::atan2(v.y, v.x);
}

// One segment of the offset shape: a line, or an arc about a centre.
struct Piece {
  bool isArc = false;
  Point start, end;
  Point centre;
  double radius = 0;
  double sweep = 0;
  // Points into the vertex list given to offsetVertices, so a piece must not outlive that list.
  const Vertex* source = nullptr;  // the vertex the segment starts at, for its widths
};

Piece offsetPiece(const Point& from, const Point& to, const Vertex& source, double by) {
  Piece piece;
  piece.source = &source;
  if (source.bulge == 0) {
    // Travel along +x has the left normal (0, 1), so `by` = 2 moves the line to y = -2, on its
    // right.
    const Vec right = -by * leftNormal(unit(to - from));
    piece.start = from + right;
    piece.end = to + right;
    return piece;
  }
  const Arc arc = arcOf(from, to, source.bulge);
  piece.isArc = true;
  piece.centre = arc.centre;
  piece.sweep = arc.sweep;
  // Right of travel is away from the centre on a counter-clockwise arc.
  piece.radius = arc.radius + (arc.sweep > 0 ? by : -by);
  // The negated comparison makes a NaN radius fail as well. A counter-clockwise arc of radius 3
  // offset by -3 is left with radius 0 and fails.
  if (!(piece.radius > kTiny)) throw Failure("The offset distance is larger than an arc's radius");
  // Scaling both ends about the centre keeps their angles, so the sweep of the source arc still
  // holds.
  const double f = piece.radius / arc.radius;
  piece.start = arc.centre + f * (from - arc.centre);
  piece.end = arc.centre + f * (to - arc.centre);
  return piece;
}

std::vector<Point> lineCircle(const Point& p, const Vec& u, const Point& c, double r) {
  // Solves for the distance t along the line at which p + t * u is r away from c; the quadratic is
  // this short only because u has length 1.
  const Vec w = p - c;
  const double b = dot(u, w);
  const double disc = b * b - (dot(w, w) - r * r);
  // A line that touches the circle may miss it by a rounding error.
  if (disc < -1e-9 * r * r) return {};
  const double root = std::sqrt(std::max(0.0, disc));
  return {p + (-b - root) * u, p + (-b + root) * u};
}

std::vector<Point> circleCircle(const Point& c1, double r1, const Point& c2, double r2) {
  const Vec between = c2 - c1;
  const double d = length(between);
  // Circles about one centre, too far apart or one inside the other give no point.
  if (d < kTiny || d > r1 + r2 || d < std::abs(r1 - r2)) return {};
  // The distance from c1 to the line through both crossings. Two radii of 5 with centres 6 apart
  // give along = 36 / 12 = 3 and across = 4.
  const double along = (d * d + r1 * r1 - r2 * r2) / (2 * d);
  const double across = std::sqrt(std::max(0.0, r1 * r1 - along * along));
  const Vec u = unit(between);
  const Point foot = c1 + along * u;
  return {foot + across * leftNormal(u), foot + (-across) * leftNormal(u)};
}

std::vector<Point> intersections(const Piece& a, const Piece& b) {
  if (!a.isArc && !b.isArc) {
    const Vec u = a.end - a.start;
    const Vec w = b.end - b.start;
    const double c = cross(u, w);
    // The cross product is both lengths times the sine of the angle between them, so this test for
    // parallel lines does not depend on how long they are.
    if (std::abs(c) < kTiny * length(u) * length(w)) return {};
    return {a.start + (cross(b.start - a.start, w) / c) * u};
  }
  if (a.isArc && b.isArc) return circleCircle(a.centre, a.radius, b.centre, b.radius);
  const Piece& line = a.isArc ? b : a;
  const Piece& arc = a.isArc ? a : b;
  return lineCircle(line.start, unit(line.end - line.start), arc.centre, arc.radius);
}

// Where two consecutive offset pieces meet, extended or trimmed, or none when
// they do not meet near the corner.
std::optional<Point> corner(const Piece& a, const Piece& b) {
  // The tolerance grows with the coordinates, as their rounding errors do; the 1 keeps it above
  // zero near the origin.
  const double scale = 1 + std::abs(a.end.x) + std::abs(a.end.y);
  // Segments that run straight on end here. Their lines are parallel, so intersections would find
  // nothing for them.
  if (distance(a.end, b.start) < kTiny * scale) return a.end;
  // Two circles, or a line and a circle, can cross twice; the crossing closest to the middle of
  // the gap is taken.
  const Point near{(a.end.x + b.start.x) / 2, (a.end.y + b.start.y) / 2};
  std::optional<Point> best;
  for (const Point& p : intersections(a, b)) {
    if (!best || distance(p, near) < distance(*best, near)) best = p;
  }
  return best;
}

void moveStart(Piece& piece, const Point& p) {
  // The sweep must change before `start` is overwritten, as the turn is measured from the old
  // start. Moving the start 0.1 forward on a counter-clockwise arc shortens its sweep by 0.1.
  if (piece.isArc)
    piece.sweep -= angleStep(angleOf(piece.start - piece.centre), angleOf(p - piece.centre));
  piece.start = p;
}

void moveEnd(Piece& piece, const Point& p) {
  if (piece.isArc)
    piece.sweep += angleStep(angleOf(piece.end - piece.centre), angleOf(p - piece.centre));
  piece.end = p;
}

Vertex vertexAt(const Point& p, double bulge, const Vertex& widths) {
  return {p.x, p.y, bulge, widths.startWidth, widths.endWidth};
}

std::vector<Piece> offsetPieces(const std::vector<Vertex>& vertices, bool closed, double by) {
  std::vector<Piece> pieces;
  const size_t count = closed ? vertices.size() : vertices.size() - 1;
  for (size_t i = 0; i < count; ++i) {
    const Vertex& v = vertices[i];
    const Vertex& next = vertices[(i + 1) % vertices.size()];
    const Point from{v.x, v.y}, to{next.x, next.y};
    // Repeated vertices have no direction, and unit would give NaN for them. Skipping them means
    // there can be fewer pieces than segments.
    if (distance(from, to) < kTiny) continue;
    pieces.push_back(offsetPiece(from, to, v, by));
  }
  return pieces;
}

}  // namespace

Point Transform::apply(const Point& p) const {
  return {xx * p.x + xy * p.y + shift.x, yx * p.x + yy * p.y + shift.y, zz * p.z + shift.z};
}

double Transform::scale() const {
  // The determinant of a similarity is its length factor squared, negative for a mirror: scaling
  // by 3 gives sqrt(9) = 3, a mirror gives 1.
  return std::sqrt(std::abs(xx * yy - xy * yx));
}

bool Transform::reflects() const {
  return xx * yy - xy * yx < 0;
}

double Transform::mapAngle(double angle) const {
  // Maps the unit vector at that angle without the shift, since a direction does not move. A
  // mirror in the x axis turns 30 degrees into -30.
  const double c = std::cos(angle), s = std::sin(angle);
  return std::atan2(yx * c + yy * s, xx * c + xy * s);
}

Transform Transform::rotation(const Point& base, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  Transform t{c, -s, s, c, 1, {}};
  // The shift brings `base` back onto itself. A quarter turn about (1, 0) takes it to (0, 1), and
  // the shift (1, -1) returns it.
  t.shift = {base.x - (c * base.x - s * base.y), base.y - (s * base.x + c * base.y), 0};
  return t;
}

// The linear part keeps the component along the axis and negates the one across it. The points
// must differ, or the axis has no direction.
Transform Transform::mirror(const Point& a, const Point& b) {
  const Vec u = unit(b - a);
  Transform t{2 * u.x * u.x - 1, 2 * u.x * u.y, 2 * u.x * u.y, 2 * u.y * u.y - 1, 1, {}};
  t.shift = {a.x - (t.xx * a.x + t.xy * a.y), a.y - (t.yx * a.x + t.yy * a.y), 0};
  return t;
}

Transform Transform::scaling(const Point& base, double factor) {
  const double keep = 1 - factor;
  return {factor, 0, 0, factor, factor, {keep * base.x, keep * base.y, keep * base.z}};
}

// The bulge is the tangent of a quarter of the sweep and must not be 0. From (0, 0) to (2, 0) with
// bulge 0.5 the centre is (1, 0.75) and the radius 1.25. Beyond a bulge of 1 the centre changes
// sides, as the arc is more than a half circle.
Arc arcOf(const Point& from, const Point& to, double bulge) {
  const Vec chord = to - from;
  const double half = length(chord) / 2;
  const Point middle = from + 0.5 * chord;
  Arc arc;
  arc.sweep = 4 * std::atan(bulge);
  arc.centre = middle + (half * (1 - bulge * bulge) / (2 * bulge)) * leftNormal(unit(chord));
  arc.radius = distance(arc.centre, from);
  return arc;
}

// The centre lies `offset` from the chord's middle, as arcOf finds it; the radius is worked
// out from the chord rather than measured, which needs no angle.
bool arcFinite(const Point& from, const Point& to, double bulge) {
  const Vec chord = to - from;
  const double half = length(chord) / 2;
  const double offset = half * (1 - bulge * bulge) / (2 * bulge);
  const double radius = half * (1 + bulge * bulge) / (2 * std::abs(bulge));
  // The reciprocal overflows for a chord so short that unit in arcOf could overflow too. No point
  // of the circle is further from the chord's middle than the offset plus the radius.
  return std::isfinite(1 / half) && isFiniteAround(from + 0.5 * chord, std::abs(offset) + radius);
}

// Offsetting (0, 0), (4, 0), (4, 4) by 1 gives lines at y = -1 and x = 5; both are extended to (5,
// -1), and the result is (0, -1), (5, -1), (5, 4).
std::vector<Vertex> offsetVertices(const std::vector<Vertex>& vertices, bool closed,
                                   double distance) {
  std::vector<Piece> pieces = offsetPieces(vertices, closed, distance);
  if (pieces.empty()) throw Failure("A polyline without length cannot be offset");
  const size_t joints = closed ? pieces.size() : pieces.size() - 1;
  std::vector<bool> bridged(pieces.size(), false);
  for (size_t i = 0; i < joints; ++i) {
    Piece& a = pieces[i];
    Piece& b = pieces[(i + 1) % pieces.size()];
    if (const auto p = corner(a, b)) {
      moveEnd(a, *p);
      moveStart(b, *p);
    } else {
      // Both pieces keep their own ends, and a straight segment will join them.
      bridged[i] = true;
    }
  }
  std::vector<Vertex> result;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    // The inverse of arcOf, taken from the sweep as the corners have left it.
    const double bulge = piece.isArc ? std::tan(piece.sweep / 4) : 0;
    result.push_back(vertexAt(piece.start, bulge, *piece.source));
    if (bridged[i]) result.push_back(vertexAt(piece.end, 0, Vertex{}));
  }
  // An open shape needs its last end written out; on a closed one that end leads back to the first
  // vertex.
  if (!closed) result.push_back(vertexAt(pieces.back().end, 0, vertices.back()));
  return result;
}

namespace {

Point along(const Point& p, const Vec& direction, double f) {
  return {p.x + f * direction.x, p.y + f * direction.y, p.z};
}

// The direction of `u` turned so that a text along it reads left to right or upwards.
double readingAngle(const Vec& u) {
  double angle = angleOf(u);
  // The small tolerance keeps upright text at +90 degrees despite rounding and flips -90 to +90. A
  // direction of 180 degrees becomes 0.
  if (angle > std::numbers::pi / 2 + 1e-9 || angle <= -std::numbers::pi / 2 + 1e-9) {
    angle += angle > 0 ? -std::numbers::pi : std::numbers::pi;
  }
  return angle;
}

}  // namespace

DimensionDrawing dimensionDrawing(const Dimension& dimension, const DimensionStyle& style) {
  const Point& p1 = dimension.firstPoint();
  const Point& p2 = dimension.secondPoint();
  const Vec u = unit(p2 - p1);
  const Vec n = leftNormal(u);
  // The signed distance of the third point from the measured line; its position along the line
  // does not matter. For (0, 0), (10, 0) and (3, 4) the dimension line runs from (0, 4) to (10,
  // 4).
  const double rise = dot(dimension.textPosition() - p1, n);
  const double side = rise < 0 ? -1 : 1;

  DimensionDrawing d;
  const Point d1 = along(p1, n, rise), d2 = along(p2, n, rise);
  d.extension1 = {along(p1, n, side * style.extensionOffset),
                  along(d1, n, side * style.extensionBeyond)};
  d.extension2 = {along(p2, n, side * style.extensionOffset),
                  along(d2, n, side * style.extensionBeyond)};
  d.dimensionLine = {d1, d2};
  // w is half the width of the arrow's base, so the base is a third of the arrow's length.
  const double a = style.arrowSize, w = style.arrowSize / 6;
  const Point base1 = along(d1, u, a), base2 = along(d2, u, -a);
  d.arrow1 = {d1, along(base1, n, w), along(base1, n, -w)};
  d.arrow2 = {d2, along(base2, n, -w), along(base2, n, w)};

  d.textAngle = readingAngle(u);
  // Taken from the reading angle and not from `n`, so the figure stands above the line as read,
  // even when the points run right to left.
  const Vec up{-std::sin(d.textAngle), std::cos(d.textAngle)};
  const Point middle = d1 + 0.5 * (d2 - d1);
  d.textMiddle = along(middle, up, style.textGap + style.textHeight / 2);
  d.measurement = numberText(roundHalfEven(dimension.measurement(), style.decimals));
  return d;
}

const DimensionStyle& dimensionStyleNamed(const Document& drawing, std::string_view name) {
  const DimensionStyle* style = drawing.findDimensionStyle(name);
  // Relies on the drawing having at least one dimension style.
  return style ? *style : drawing.dimensionStyles().front();
}

const DimensionStyle& dimensionStyleOf(const Dimension& dimension) {
  return dimensionStyleNamed(dimension.document(), dimension.styleName());
}

bool drawnFinite(const Dimension& dimension) {
  const DimensionStyle& style = dimensionStyleOf(dimension);
  // Points that coincide give a NaN direction, which the tests below then catch.
  const DimensionDrawing drawing = dimensionDrawing(dimension, style);
  const auto lineFinite = [](const Line& line) { return isFinite(line.from) && isFinite(line.to); };
  const auto arrowFinite = [](const Arrowhead& arrow) {
    return isFinite(arrow.tip) && isFinite(arrow.left) && isFinite(arrow.right);
  };
  return lineFinite(drawing.extension1) && lineFinite(drawing.extension2) &&
         lineFinite(drawing.dimensionLine) && arrowFinite(drawing.arrow1) &&
         arrowFinite(drawing.arrow2) && std::isfinite(drawing.textAngle) &&
         isFiniteAround(drawing.textMiddle,
                        textReach(drawing.measurement, style.textHeight, dimension.document()));
}

double textReach(std::string_view text, double height, const Document& drawing) {
  // Counts UTF-8 characters by leaving out continuation bytes, so a two-byte letter counts once.
  const auto characters = std::ranges::count_if(
      text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  double widest = 0;
  for (const TextStyle& style : drawing.textStyles())
    widest = std::max(widest, std::abs(style.widthFactor));
  // Five characters 2 tall with a widest factor of 1 reach 2 * (1 + 10) = 22.
  return height * (1 + 2 * widest * static_cast<double>(characters));
}

double atMostLargest(double size) {
  return std::min(size, std::numeric_limits<double>::max());
}

void Extents::add(double x, double y, double margin) {
  // The old bound comes first in each call, so a NaN coordinate compares false and leaves the box
  // as it was.
  minX = std::min(minX, x - margin);
  minY = std::min(minY, y - margin);
  maxX = std::max(maxX, x + margin);
  maxY = std::max(maxY, y + margin);
}

void Extents::add(const Entity& entity) {
  // There is no default case: a new kind adds nothing to the box until it gets a case here.
  switch (entity.kind()) {
    case EntityKind::Polyline:
      for (const Vertex& v : static_cast<const Polyline&>(entity).vertices()) add(v.x, v.y);
      break;
    case EntityKind::Text: {
      const auto& t = static_cast<const Text&>(entity);
      add(t.insertion().x, t.insertion().y, t.height());
      break;
    }
    case EntityKind::Circle: {
      const auto& c = static_cast<const Circle&>(entity);
      add(c.centre().x, c.centre().y, c.radius());
      break;
    }
    case EntityKind::Dimension: {
      const auto& m = static_cast<const Dimension&>(entity);
      for (const Point& p : {m.firstPoint(), m.secondPoint(), m.textPosition()}) add(p.x, p.y);
      break;
    }
    case EntityKind::Box:
      for (const Point& p : static_cast<const Box&>(entity).corners()) add(p.x, p.y);
      break;
  }
}

Extents extentsOf(const Document& document) {
  // A drawing without entities keeps the inverted start values, which empty() recognises.
  Extents x;
  for (const auto& e : document.entities()) x.add(*e);
  return x;
}

}  // namespace platform::cad
