#pragma once

// Plane geometry of the drawing: the transforms of Rotate, Mirror and
// ScaleEntity, arcs given by bulges, the offset of a polyline, what a dimension
// shows and the extents of a drawing. The DXF writer and the window both draw
// from here.

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cad/cad.h"

namespace platform::cad {

// A similarity in the drawing plane; z is only scaled.
struct Transform {
  double xx = 1, xy = 0, yx = 0, yy = 1;  // linear part in the plane
  double zz = 1;
  Point shift;

  Point apply(const Point& p) const;
  // Length factor.
  double scale() const;
  // Whether the plane is turned over (a mirror).
  bool reflects() const;
  // The direction angle (radians) that `angle` becomes.
  double mapAngle(double angle) const;

  static Transform rotation(const Point& base, double angle);
  static Transform mirror(const Point& a, const Point& b);
  static Transform scaling(const Point& base, double factor);
};

// The circle that a bulged segment from `from` to `to` lies on.
struct Arc {
  Point centre;
  double radius = 0;
  double sweep = 0;  // signed, counter-clockwise positive
};
Arc arcOf(const Point& from, const Point& to, double bulge);
// Whether that circle, and every point of it, is finite; `from` and `to` differ.
bool arcFinite(const Point& from, const Point& to, double bulge);

// The vertices of the polyline offset by `distance`, positive to the right of
// travel; fails when the shape cannot be offset by that distance.
std::vector<Vertex> offsetVertices(const std::vector<Vertex>& vertices, bool closed,
                                   double distance);

struct Line {
  Point from, to;
};

struct Arrowhead {
  Point tip, left, right;
};

// What an aligned dimension shows: extension lines, the dimension line through the
// third point, closed arrowheads, and the measured figure at its home position:
// centred on the dimension line, standing above it.
struct DimensionDrawing {
  Line extension1, extension2, dimensionLine;
  Arrowhead arrow1, arrow2;
  Point textMiddle;
  double textAngle = 0;  // radians, reading left to right or upwards
  std::string measurement;
};
DimensionDrawing dimensionDrawing(const Dimension& dimension, const DimensionStyle& style);
// The drawing's dimension style of that name, or its first one when it has none of that name.
const DimensionStyle& dimensionStyleNamed(const Document& drawing, std::string_view name);
// The dimension's style in its drawing, as above.
const DimensionStyle& dimensionStyleOf(const Dimension& dimension);
// Whether every number that `dimension` shows in its style (dimensionStyleOf) is finite, the
// reach of its figure included.
bool drawnFinite(const Dimension& dimension);

// How far a single-line text `height` tall in `drawing` can reach from the point it stands
// on, in any direction: its height across the baseline, and along it each character at most
// two heights wide in the widest of the drawing's text styles.
double textReach(std::string_view text, double height, const Document& drawing);

// `size`, or the largest finite number when it is larger.
double atMostLargest(double size);

// The box round everything drawn, with text heights as margins.
struct Extents {
  double minX = std::numeric_limits<double>::max(), minY = std::numeric_limits<double>::max();
  double maxX = std::numeric_limits<double>::lowest(), maxY = std::numeric_limits<double>::lowest();

  void add(double x, double y, double margin = 0);
  void add(const Entity& entity);
  bool empty() const { return minX > maxX; }
  // The middle and the sizes of a box that is not empty. Each entity's box is finite, but
  // two far apart may span more than the largest number: that span counts as the largest.
  Point middle() const { return {minX / 2 + maxX / 2, minY / 2 + maxY / 2, 0}; }
  double width() const { return atMostLargest(maxX - minX); }
  double height() const { return atMostLargest(maxY - minY); }
};
Extents extentsOf(const Document& document);

}  // namespace platform::cad
