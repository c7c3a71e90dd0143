#pragma once

// Argument checks of the CAD members: what the real application refuses.

#include <cmath>
#include <string>

#include "platform/cad/cad.h"

namespace platform::cad {

inline bool isFinite(const Point& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Whether every point within `reach` of `p` in the plane has finite coordinates.
inline bool isFiniteAround(const Point& p, double reach) {
  return std::isfinite(std::abs(p.x) + reach) && std::isfinite(std::abs(p.y) + reach);
}

inline void requireFinite(double value, const char* what) {
  if (!std::isfinite(value)) throw Failure(std::string("The ") + what + " is not a number");
}

inline void requireFinite(const Point& p, const char* what) {
  if (!isFinite(p)) {
    throw Failure(std::string("The ") + what + " is not a point");
  }
}

inline void requirePositive(double value, const char* what) {
  if (!(std::isfinite(value) && value > 0)) {
    throw Failure(std::string("The ") + what + " must be larger than 0");
  }
}

inline void requireWidth(double width) {
  if (!(std::isfinite(width) && width >= 0)) throw Failure("A width must be 0 or more");
}

}  // namespace platform::cad
