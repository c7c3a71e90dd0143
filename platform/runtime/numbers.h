#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The number form used wherever a number becomes text: at most 15 significant
// digits, no trailing zeros, no thousands separator, "." as decimal point.
std::string numberText(double value);

// Room that writeRoundTrip needs for any finite value.
constexpr int kRoundTripRoom = 32;

// Writes the shortest text that reads back as exactly `value` (finite), as std::to_chars
// writes it: fixed or scientific, whichever is shorter, fixed on a tie. Whole numbers and
// decimals with few places, which drawings are full of, are written directly. `out` has
// room for kRoundTripRoom characters, any of which may be written; returns the end of the
// text.
char* writeRoundTrip(char* out, double value);

// Reads a text as a number: blanks trimmed, optional sign, digits with at most
// one ".", optional exponent. Anything else is not a number, nor is a number too large or
// too small (but not 0) to be held.
std::optional<double> parseNumber(std::string_view text);

// The number of a text written as one and nothing else: parseNumber's form, without
// blanks around it. Nothing for any other text.
std::optional<double> typedNumber(std::string_view text);

// A text that parseNumber reads, without the blanks around it that the reading trims: a text
// that typedNumber reads as the same number. Nothing for a text that reads as no number.
std::optional<std::string_view> numberWithoutBlanks(std::string_view text);

// A number written plainly, as files hold most numbers: an optional "-", then at most 15
// digits with at most one "." between them. Read exactly and quickly; nothing for any
// other text. Inline: millions of cells are read with it, and a call that returns an
// optional number costs as much again as reading it. Its digits as a whole number and the
// power of ten it is divided by are both exact doubles, so the one division rounds exactly
// as reading the text in full would.
inline std::optional<double> readShortDecimal(std::string_view text) {
  constexpr int kMostDigits = 15;
  static constexpr std::array<double, kMostDigits + 1> kPowers = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = at < end && *at == '-';
  if (negative) ++at;
  // Wrapping cannot harm: more digits than the most are refused.
  std::uint64_t whole = 0;
  const char* const first = at;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (; at < end && isDigit(*at); ++at) whole = whole * 10 + static_cast<unsigned>(*at - '0');
  const auto integral = at - first;
  std::ptrdiff_t decimals = 0;
  if (at < end && *at == '.' && integral > 0) {
    const char* const point = ++at;
    for (; at < end && isDigit(*at); ++at) whole = whole * 10 + static_cast<unsigned>(*at - '0');
    decimals = at - point;
    if (decimals == 0) return std::nullopt;
  }
  if (at != end || integral == 0 || integral + decimals > kMostDigits) return std::nullopt;
  const double value = static_cast<double>(whole) / kPowers[static_cast<std::size_t>(decimals)];
  return negative ? -value : value;
}

// Whole part rounded down (-2.5 gives -3).
double wholePart(double value);

// Rounding with halves to the even neighbour, to a whole number or to `decimals` places.
double roundHalfEven(double value, int decimals = 0);

// The 16-bit whole number that a fractional number converts to; out of range fails.
std::int16_t toInt16(double value);

// Arithmetic that fails instead of carrying on with an infinity or NaN.
double checkedResult(double value);
double divide(double numerator, double denominator);

}  // namespace platform
