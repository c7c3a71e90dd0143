#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace platform {

// Names that both applications look up without regard to letter case: parts of a package,
// layers and styles of a drawing.
inline bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace platform
