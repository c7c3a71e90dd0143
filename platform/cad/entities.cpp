/*
 * Carries out the edits that can be made to a drawing's polylines, texts, circles, dimensions and
 * boxes. A public edit hands call() its name, its arguments and a body, and the body validates the
 * input before changing anything. Moving geometry goes through the virtual trio clone(),
 * transform() and numbersFinite(): rotating and scaling try the change on a clone first, while
 * mirroring transforms a clone and gives it to the document as a new entity. Results whose numbers
 * overflow are refused with a Failure, and the finiteness checks take in what is drawn around the
 * stored points as well as the points themselves.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/cad/cad.h"
#include "platform/cad/checks.h"
#include "platform/cad/geometry.h"

namespace platform::cad {
namespace {

// fmod keeps the sign of its first argument, so -pi/2 stays negative and needs one turn added to
// become 3*pi/2, while 5*pi/2 simply reduces to pi/2.
double normalAngle(double angle) {
  const double turn = 2 * std::numbers::pi;
  const double a = std::fmod(angle, turn);
  return a < 0 ? a + turn : a;
}

Text::Alignment otherEnd(Text::Alignment a) {
  return a == Text::Alignment::Left ? Text::Alignment::Right : Text::Alignment::Left;
}

Text::Baseline otherSide(Text::Baseline b) {
  return b == Text::Baseline::Bottom ? Text::Baseline::Top : Text::Baseline::Bottom;
}

// Whether the segment from `v` to `next` is finite, with what is drawn of it: the band of its
// widths and the circle of its arc.
bool segmentFinite(const Vertex& v, const Vertex& next) {
  // This has to come before std::max, which can lose a NaN: comparisons with NaN are false, so
  // max(1, NaN) gives 1.
  if (!(std::isfinite(v.bulge) && std::isfinite(v.startWidth) && std::isfinite(v.endWidth)))
    return false;
  // The band lies half to each side of the segment, and its wider end bounds it: widths 2 and 6
  // give 3 around both ends.
  const double halfWidth = std::max(v.startWidth, v.endWidth) / 2;
  const Point from{v.x, v.y}, to{next.x, next.y};
  if (!isFiniteAround(from, halfWidth) || !isFiniteAround(to, halfWidth)) return false;
  // A bulge of 0 is a straight line, and coinciding ends leave no chord to derive a circle from,
  // so neither has an arc to check. A polyline with a single vertex lands here with both ends
  // equal.
  return v.bulge == 0 || from == to || arcFinite(from, to, v.bulge);
}

[[noreturn]] void refuseTooLarge() {
  throw Failure("The result would hold a number too large to be drawn");
}

}  // namespace

// ---------------------------------------------------------------- entity

Entity::Entity(Document& document, int number)
    : document_(&document), number_(number), layer_(document.currentLayer()) {}

std::string Entity::name() const {
  return objectName() + ("#" + std::to_string(number_));
}

// Takes ownership of the copy and gives it a fresh number before the document adopts it, so that
// it does not enter the drawing under the number of its source.
Entity& Entity::addCopy(std::unique_ptr<Entity> copy) const {
  copy->number_ = document_->nextNumber();
  return document_->adopt(std::move(copy));
}

void Entity::requireFiniteResult(const Entity& result) {
  if (!result.numbersFinite()) refuseTooLarge();
}

// The trial runs on a clone, so a refusal leaves this entity as it was. transform() therefore runs
// twice from the same state, and an override must depend on nothing but that state and `t`, or the
// checked result would differ from the real one.
void Entity::transformFinite(const Transform& t) {
  std::unique_ptr<Entity> result = clone();
  result->transform(t);
  requireFiniteResult(*result);
  transform(t);
}

void Entity::setLayer(std::string_view name) {
  call(
      "Layer", [&] { return Arguments{std::string(name)}; },
      [&] {
        const Layer* layer = document_->findLayer(name);
        if (!layer) throw Failure("The drawing has no layer " + quote(name));
        // The name is taken from the layer found, not from the caller, so layer_ holds the
        // document's own spelling.
        layer_ = layer->name;
        return 0;
      });
}

void Entity::rotate(const Point& base, double angle) {
  call(
      "Rotate",
      [&] {
        return Arguments{base, angle};
      },
      [&] {
        requireFinite(base, "base point");
        requireFinite(angle, "angle");
        transformFinite(Transform::rotation(base, angle));
        return 0;
      });
}

Entity& Entity::mirror(const Point& a, const Point& b) {
  // The body returns the new entity's number, so the entity itself gets out through this captured
  // pointer. The dereference at the end relies on the body having run to completion.
  Entity* copy = nullptr;
  call(
      "Mirror",
      [&] {
        return Arguments{a, b};
      },
      [&] {
        requireFinite(a, "first point of the mirror line");
        requireFinite(b, "second point of the mirror line");
        // Only x and y count, because the mirror line is judged in plan: (0, 0, 0) and (0, 0, 5)
        // are refused as the same point.
        if (a.x == b.x && a.y == b.y) throw Failure("The two points of a mirror line are the same");
        std::unique_ptr<Entity> image = clone();
        image->transform(Transform::mirror(a, b));
        copy = &addCopy(std::move(image));
        return copy->number();
      });
  return *copy;
}

void Entity::scaleEntity(const Point& base, double factor) {
  call(
      "ScaleEntity",
      [&] {
        return Arguments{base, factor};
      },
      [&] {
        requireFinite(base, "base point");
        requireFinite(factor, "scale factor");
        // A factor of 0 would collapse the entity onto the base point, and no later scaling could
        // bring it back.
        if (factor == 0) throw Failure("A scale factor of 0 is not allowed");
        transformFinite(Transform::scaling(base, factor));
        return 0;
      });
}

// ---------------------------------------------------------------- polyline

Polyline::Polyline(Document& document, int number, std::vector<Vertex> vertices)
    : Entity(document, number), vertices_(std::move(vertices)) {}

// Valid indices run from 0 to size - 1, so an empty polyline refuses all of them. The last index
// is accepted even on an open polyline, where it names the segment leading back to the first
// vertex.
void Polyline::checkIndex(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= vertices_.size()) {
    throw Failure("The polyline has no vertex " + std::to_string(index));
  }
}

void Polyline::setBulge(int index, double bulge) {
  call(
      "SetBulge",
      [&] {
        return Arguments{static_cast<double>(index), bulge};
      },
      [&] {
        checkIndex(index);
        requireFinite(bulge, "bulge");
        changeVertex(index, [&](Vertex& v) { v.bulge = bulge; });
        return 0;
      });
}

void Polyline::setWidth(int segment, double startWidth, double endWidth) {
  call(
      "SetWidth",
      [&] {
        return Arguments{static_cast<double>(segment), startWidth, endWidth};
      },
      [&] {
        checkIndex(segment);
        requireWidth(startWidth);
        requireWidth(endWidth);
        // Both widths change in one step, so the finiteness check sees the new pair together and a
        // refusal leaves neither applied.
        changeVertex(segment, [&](Vertex& v) {
          v.startWidth = startWidth;
          v.endWidth = endWidth;
        });
        return 0;
      });
}

// The source stays unchanged, and the list returned holds exactly one new polyline.
std::vector<Polyline*> Polyline::offset(double distance) {
  Polyline* copy = nullptr;
  call(
      "Offset", [&] { return Arguments{distance}; },
      [&] {
        requireFinite(distance, "offset distance");
        if (distance == 0) throw Failure("An offset distance of 0 is not allowed");
        // Copying the whole polyline first carries over its other properties; only the vertices
        // are then replaced.
        auto shape = std::unique_ptr<Polyline>(new Polyline(*this));
        shape->vertices_ = offsetVertices(vertices_, closed_, distance);
        copy = &static_cast<Polyline&>(addCopy(std::move(shape)));
        return copy->number();
      });
  return {copy};
}

void Polyline::setClosed(bool closed) {
  call(
      "Closed", [&] { return Arguments{closed}; },
      [&] {
        // No finiteness check is needed here, because the segment from the last vertex to the
        // first is already tested while the polyline is open.
        closed_ = closed;
        return 0;
      });
}

// A vertex's bulge and widths shape the segment that starts at it alone.
template <class Change>
void Polyline::changeVertex(int index, Change&& change) {
  const auto i = static_cast<size_t>(index);
  // The change is made to a copy and written back only after the check, so a refused value never
  // reaches vertices_.
  Vertex changed = vertices_[i];
  change(changed);
  // The index wraps round: with 4 vertices, vertex 3 is paired with (3 + 1) % 4 = 0. Callers must
  // run checkIndex() first, which also rules out a modulo by zero on an empty polyline.
  if (!segmentFinite(changed, vertices_[(i + 1) % vertices_.size()])) refuseTooLarge();
  vertices_[i] = changed;
}

// Every segment is checked as if the polyline were closed, so that closing it draws nothing
// that is not finite.
bool Polyline::numbersFinite() const {
  if (!std::isfinite(elevation_)) return false;
  for (size_t i = 0; i < vertices_.size(); ++i) {
    if (!segmentFinite(vertices_[i], vertices_[(i + 1) % vertices_.size()])) return false;
  }
  return true;
}

void Polyline::transform(const Transform& t) {
  const double widthFactor = t.scale();
  // A mirror image reverses the direction in which an arc bends, so a half circle of bulge 1
  // becomes -1. Scaling leaves the bulge alone, since it is a ratio and not a length.
  const double bulgeSign = t.reflects() ? -1 : 1;
  for (Vertex& v : vertices_) {
    const Point p = t.apply({v.x, v.y, elevation_});
    v.x = p.x;
    v.y = p.y;
    v.bulge *= bulgeSign;
    v.startWidth *= widthFactor;
    v.endWidth *= widthFactor;
  }
  // Updated only after the loop, because each vertex must be mapped from the old elevation. One
  // value serves all vertices, which presumes that `t` keeps points of equal z at equal z.
  elevation_ = t.apply({0, 0, elevation_}).z;
}

std::unique_ptr<Entity> Polyline::clone() const {
  return std::unique_ptr<Entity>(new Polyline(*this));
}

// ---------------------------------------------------------------- text

Text::Text(Document& document, int number, std::string text, const Point& insertion, double height)
    : Entity(document, number),
      text_(std::move(text)),
      insertion_(insertion),
      height_(height),
      style_(document.currentTextStyle()) {}

void Text::setStyleName(std::string_view name) {
  call(
      "StyleName", [&] { return Arguments{std::string(name)}; },
      [&] {
        const TextStyle* style = document().findTextStyle(name);
        if (!style) throw Failure("The drawing has no text style " + quote(name));
        style_ = style->name;
        return 0;
      });
}

// The reach is worked out from the text, its height and the document, so rotation, alignment and
// baseline do not affect the outcome beyond the rotation being finite.
bool Text::numbersFinite() const {
  return isFinite(insertion_) && std::isfinite(height_) && std::isfinite(rotation_) &&
         isFiniteAround(insertion_, textReach(text_, height_, document()));
}

void Text::transform(const Transform& t) {
  insertion_ = t.apply(insertion_);
  height_ *= t.scale();
  const double baselineAngle = t.mapAngle(rotation_);
  if (!t.reflects()) {
    rotation_ = normalAngle(baselineAngle);
    return;
  }
  // A mirror image would read backwards: either keep the baseline's direction and
  // hang the text below it, or turn the baseline round and end the text at the
  // point; whichever leaves the text more upright.
  const double upright = std::sin(t.mapAngle(rotation_ + std::numbers::pi / 2));
  const double hanging = std::cos(baselineAngle);
  // Both values are the vertical part of the text's up direction, one for each choice. Horizontal
  // text mirrored in a vertical line has its baseline at pi, giving upright 1 and hanging -1, so
  // it is turned back to 0 and its alignment swapped. In a horizontal line they are -1 and 1, so
  // the baseline side changes instead. The 1e-9 makes ties, as with vertical text, fall to hanging
  // despite rounding.
  if (upright > hanging + 1e-9) {
    rotation_ = normalAngle(baselineAngle + std::numbers::pi);
    alignment_ = otherEnd(alignment_);
  } else {
    rotation_ = normalAngle(baselineAngle);
    baseline_ = otherSide(baseline_);
  }
}

std::unique_ptr<Entity> Text::clone() const {
  return std::unique_ptr<Entity>(new Text(*this));
}

// ---------------------------------------------------------------- circle

Circle::Circle(Document& document, int number, const Point& centre, double radius)
    : Entity(document, number), centre_(centre), radius_(radius) {}

bool Circle::numbersFinite() const {
  // Centre and radius can each be finite while the rim is not: 1e308 plus 1e308 overflows a
  // double.
  return isFinite(centre_) && std::isfinite(radius_) && isFiniteAround(centre_, radius_);
}

void Circle::transform(const Transform& t) {
  centre_ = t.apply(centre_);
  radius_ *= t.scale();
}

std::unique_ptr<Entity> Circle::clone() const {
  return std::unique_ptr<Entity>(new Circle(*this));
}

// ---------------------------------------------------------------- dimension

Dimension::Dimension(Document& document, int number, const Point& first, const Point& second,
                     const Point& textPosition)
    : Entity(document, number),
      first_(first),
      second_(second),
      textPosition_(textPosition),
      style_(document.currentDimensionStyle()) {}

// Computed from the two measured points on each call, so it follows every transform; the text
// position plays no part. Points (0, 0, 0) and (3, 4, 12) measure 13.
double Dimension::measurement() const {
  return std::hypot(second_.x - first_.x, second_.y - first_.y, second_.z - first_.z);
}

void Dimension::setStyleName(std::string_view name) {
  call(
      "StyleName", [&] { return Arguments{std::string(name)}; },
      [&] {
        const DimensionStyle* style = document().findDimensionStyle(name);
        if (!style) {
          throw Failure("The drawing has no dimension style " + quote(name));
        }
        style_ = style->name;
        recheckFinite();
        return 0;
      });
}

bool Dimension::numbersFinite() const {
  // Finite points can still lie too far apart: x values of -1e308 and 1e308 give an infinite
  // distance. The drawn parts are examined last, once the numbers they rest on are known to be
  // finite.
  return isFinite(first_) && isFinite(second_) && isFinite(textPosition_) &&
         std::isfinite(measurement()) && drawnFinite(*this);
}

void Dimension::transform(const Transform& t) {
  first_ = t.apply(first_);
  second_ = t.apply(second_);
  textPosition_ = t.apply(textPosition_);
}

std::unique_ptr<Entity> Dimension::clone() const {
  return std::unique_ptr<Entity>(new Dimension(*this));
}

// ---------------------------------------------------------------- box

Box::Box(Document& document, int number, const Point& origin, double length, double width,
         double height)
    : Entity(document, number) {
  // `origin` is the middle of the box, not a corner: sizes 4, 2 and 6 around (0, 0, 0) span (-2,
  // -1, -3) to (2, 1, 3).
  const double dx = length / 2, dy = width / 2, dz = height / 2;
  const double xs[] = {-dx, dx, dx, -dx};
  const double ys[] = {-dy, -dy, dy, dy};
  // Corners 0 to 3 go round the face at z - dz, and corner i + 4 lies straight across from corner
  // i on the other face.
  for (size_t i = 0; i < 4; ++i) {
    corners_[i] = {origin.x + xs[i], origin.y + ys[i], origin.z - dz};
    corners_[i + 4] = {origin.x + xs[i], origin.y + ys[i], origin.z + dz};
  }
}

Point Box::centre() const {
  Point sum;
  // The mean of the corners stays the centre however the box has been turned or scaled. Dividing
  // before adding keeps large coordinates from overflowing: eight times 1e308 would, eight eighths
  // of it do not.
  for (const Point& p : corners_) {
    sum.x += p.x / 8;
    sum.y += p.y / 8;
    sum.z += p.z / 8;
  }
  return sum;
}

bool Box::numbersFinite() const {
  return std::ranges::all_of(corners_, [](const Point& p) { return isFinite(p); });
}

void Box::transform(const Transform& t) {
  // Moving the corners themselves means a rotated box needs no separate angle or size to be kept
  // in step.
  for (Point& p : corners_) p = t.apply(p);
}

std::unique_ptr<Entity> Box::clone() const {
  return std::unique_ptr<Entity>(new Box(*this));
}

}  // namespace platform::cad
