#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The bytes of XML as the scanner and the quick reading of cells tell them apart, and
// plainly written markup read with pointers.
namespace platform::sheet::xml {

enum CharClass : unsigned char {
  kBlank = 1,
  kNameStart = 2,
  kNameChar = 4,
  kTextStop = 8,
  kAttributeStop = 16
};

// The class of every byte: a table, as the scanner asks for each byte of every name.
inline constexpr std::array<unsigned char, 256> kClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (unsigned c = 0; c < 256; ++c) {
    const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    const bool start = letter || c == '_' || c == ':' || c >= 0x80;
    const bool inName = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    // What ends character data that holds nothing to decode.
    const bool stop = c == '<' || c == '&' || c == '\r';
    // What an attribute value holds only where it needs decoding.
    const bool attributeStop = c == '&' || (blank && c != ' ');
    classes[c] = static_cast<unsigned char>((blank ? kBlank : 0) | (start ? kNameStart : 0) |
                                            (inName ? kNameChar : 0) | (stop ? kTextStop : 0) |
                                            (attributeStop ? kAttributeStop : 0));
  }
  return classes;
}();

inline bool is(char c, CharClass wanted) {
  return (kClasses[static_cast<unsigned char>(c)] & wanted) != 0;
}

inline bool isBlank(char c) {
  return is(c, kBlank);
}

inline bool isNameStart(char c) {
  return is(c, kNameStart);
}

inline bool isNameChar(char c) {
  return is(c, kNameChar);
}

inline const char* blanksEnd(const char* at, const char* end) {
  while (at < end && isBlank(*at)) ++at;
  return at;
}

inline const char* nameEnd(const char* at, const char* end) {
  while (at < end && isNameChar(*at)) ++at;
  return at;
}

inline std::size_t nameEnd(std::string_view text, std::size_t at) {
  return static_cast<std::size_t>(nameEnd(text.data() + at, text.data() + text.size()) -
                                  text.data());
}

inline std::size_t blanksEnd(std::string_view text, std::size_t at) {
  return static_cast<std::size_t>(blanksEnd(text.data() + at, text.data() + text.size()) -
                                  text.data());
}

// Names and attribute values are short: read byte by byte rather than through a call.
inline bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Plainly written markup read with pointers over [at, end), as most cells of a large
// sheet are: each gives where what it reads ends, or nullptr where it is not there.

template <class Word>
Word wordAt(const char* at) {
  Word value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Whether `size` bytes at `a` and `b` are the same, read a word at a time: the last word
// may overlap the one before.
inline bool sameBytes(const char* a, const char* b, std::size_t size) {
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      if (wordAt<std::uint64_t>(a + i) != wordAt<std::uint64_t>(b + i)) return false;
    }
    return wordAt<std::uint64_t>(a + size - 8) == wordAt<std::uint64_t>(b + size - 8);
  }
  if (size >= 4) {
    return wordAt<std::uint32_t>(a) == wordAt<std::uint32_t>(b) &&
           wordAt<std::uint32_t>(a + size - 4) == wordAt<std::uint32_t>(b + size - 4);
  }
  if (size >= 2) {
    return wordAt<std::uint16_t>(a) == wordAt<std::uint16_t>(b) &&
           wordAt<std::uint16_t>(a + size - 2) == wordAt<std::uint16_t>(b + size - 2);
  }
  return size == 0 || *a == *b;
}

// After `expected` at `at` (nullptr where what came before was not plain), or nullptr.
inline const char* after(const char* at, const char* end, std::string_view expected) {
  if (!at || static_cast<std::size_t>(end - at) < expected.size() ||
      !sameBytes(at, expected.data(), expected.size())) {
    return nullptr;
  }
  return at + expected.size();
}

// The first of [at, end) that is one of `stops`, or `end`; `stopped` tells one byte. Sixteen
// bytes are looked at a time where they are held.
template <std::size_t N, class Stopped>
const char* firstStop(const char* at, const char* end, const std::array<char, N>& stops,
                      Stopped stopped) {
#if defined(__SSE2__)
  for (; end - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i found = _mm_setzero_si128();
    for (char stop : stops) found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(stop)));
    if (const int mask = _mm_movemask_epi8(found)) return at + __builtin_ctz(mask);
  }
#endif
  while (at < end && !stopped(*at)) ++at;
  return at;
}

// Character data with nothing to decode, up to the tag that ends it.
inline const char* plainTextEnd(const char* at, const char* end) {
  at = firstStop(at, end, std::array{'<', '&', '\r'}, [](char c) { return is(c, kTextStop); });
  return at < end && *at == '<' ? at : nullptr;
}

// An attribute value with nothing to decode, up to its closing `quote`.
inline const char* plainValueEnd(const char* at, const char* end, char quote) {
  at = firstStop(at, end, std::array{quote, '&', '\t', '\n', '\r'},
                 [quote](char c) { return c == quote || is(c, kAttributeStop); });
  return at < end && *at == quote ? at : nullptr;
}

// The end tag of `name` written as "</name>".
inline const char* plainEndTagEnd(const char* at, const char* end, std::string_view name) {
  if (end - at < static_cast<std::ptrdiff_t>(name.size() + 3) || at[0] != '<' || at[1] != '/' ||
      at[2 + name.size()] != '>' || !sameName(std::string_view(at + 2, name.size()), name)) {
    return nullptr;
  }
  return at + 3 + name.size();
}

}  // namespace platform::sheet::xml
