#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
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

// The longest start of a UTF-8 text that takes at most `bytes` bytes and ends between two
// characters, so that a name or a text cut to a limit is still readable.
inline std::string_view leadingCharacters(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  // Continuation bytes (10xxxxxx) belong to the character that starts before them.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace platform
