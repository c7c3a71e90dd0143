#pragma once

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

// A number written plainly, as files hold most numbers: an optional "-", then at most 15
// digits with at most one "." between them. Read exactly and quickly; nothing for any
// other text.
std::optional<double> readShortDecimal(std::string_view text);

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
