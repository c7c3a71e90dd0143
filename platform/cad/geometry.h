#pragma once

// Plane geometry of the drawing: the transforms of Rotate, Mirror and
// ScaleEntity, arcs given by bulges, and the offset of a polyline.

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

// The vertices of the polyline offset by `distance`, positive to the right of
// travel; fails when the shape cannot be offset by that distance.
std::vector<Vertex> offsetVertices(const std::vector<Vertex>& vertices, bool closed,
                                   double distance);

}  // namespace platform::cad
