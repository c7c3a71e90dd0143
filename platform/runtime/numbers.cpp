#include "platform/runtime/numbers.h"

#include <locale.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/failure.h"

namespace platform {
namespace {

constexpr int kSignificantDigits = 15;

struct Decimal {
  bool negative = false;
  std::string digits;  // kSignificantDigits digits, the first one not zero
  int exponent = 0;    // of the first digit
};

// Numbers that drawings and workbooks are full of are exact decimals with few places,
// whose digits come quicker from whole-number arithmetic than from the general conversions.
//
// Below 1e7 the doubles lie closer together than 1e-8, so at most one decimal of eight
// places reads as a given double: the double scaled by 1e8 and rounded, when the division
// back (exact operands, correctly rounded) gives the double again. Whole numbers below 1e15
// are exact doubles, each the only whole number that reads as it. The digits of such a
// decimal are those of the shortest text that reads back as the double, and, having at most
// fifteen, those of the double rounded to fifteen significant digits.
constexpr std::uint64_t kEightPlaces = 100000000;
constexpr double kEightPlacesFrom = 1e-3, kEightPlacesBelow = 1e7, kExactWholeBelow = 1e15;

// The magnitude in units of 1e-8, when it is 0 or a decimal of eight places at most from
// 0.001 up to 1e7.
std::optional<std::uint64_t> exactEightPlaces(double magnitude) {
  if (!(magnitude < kEightPlacesBelow && (magnitude >= kEightPlacesFrom || magnitude == 0))) {
    return std::nullopt;
  }
  const double scale = kEightPlaces;
  const auto units = static_cast<std::uint64_t>(magnitude * scale + 0.5);
  if (static_cast<double>(units) / scale != magnitude) return std::nullopt;
  return units;
}

std::optional<std::uint64_t> exactLargeWhole(double magnitude) {
  if (!(magnitude >= kEightPlacesBelow && magnitude < kExactWholeBelow)) return std::nullopt;
  const auto whole = static_cast<std::uint64_t>(magnitude);
  if (static_cast<double>(whole) != magnitude) return std::nullopt;
  return whole;
}

// The digits of a whole number of units of 10^-places below 1e15.
Decimal exactDecimal(std::uint64_t units, int places, bool negative) {
  char text[kSignificantDigits + 1];
  char* const end = std::to_chars(text, text + sizeof text, units).ptr;
  Decimal d;
  d.negative = negative;
  d.digits.assign(text, end);
  d.exponent = units == 0 ? 0 : static_cast<int>(d.digits.size()) - 1 - places;
  d.digits.resize(kSignificantDigits, '0');
  return d;
}

Decimal toDecimal(double value) {
  const double magnitude = std::abs(value);
  if (const auto units = exactEightPlaces(magnitude)) {
    return exactDecimal(*units, 8, std::signbit(value));
  }
  if (const auto whole = exactLargeWhole(magnitude)) {
    return exactDecimal(*whole, 0, std::signbit(value));
  }
  char buffer[64];
  char* const end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                  std::chars_format::scientific, kSignificantDigits - 1)
                        .ptr;
  Decimal d;
  const char* p = buffer;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits += *p;
  }
  std::from_chars(p + (p[1] == '+' ? 2 : 1), end, d.exponent);
  return d;
}

std::string trimTrailingZeros(std::string digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

std::string scientificText(const Decimal& d) {
  const std::string digits = trimTrailingZeros(d.digits);
  std::string text = d.digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+',
                std::abs(d.exponent));
  return text + exponent;
}

std::string fixedText(const Decimal& d) {
  std::string digits = d.digits;
  if (d.exponent < 0) {
    digits.insert(0, static_cast<size_t>(-d.exponent), '0');
    digits.insert(1, ".");
  } else if (static_cast<size_t>(d.exponent + 1) < digits.size()) {
    digits.insert(static_cast<size_t>(d.exponent + 1), ".");
  }
  if (digits.find('.') != std::string::npos) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  return digits;
}

// Whether std::to_chars writes the decimal in fixed form: from 0.001 up its fixed form is
// never longer than its scientific form, unless it is a whole number that ends in five
// zeros or more ("1e+05" against "100000").
bool wholeInFixedForm(std::uint64_t whole) {
  if (whole < 100000) return true;
  int zeros = 0;
  for (; whole % 10 == 0; whole /= 10) ++zeros;
  return zeros < 5 || (zeros == 5 && whole >= 10);
}

bool eightPlacesInFixedForm(std::uint64_t units) {
  return units % kEightPlaces != 0 || wholeInFixedForm(units / kEightPlaces);
}

// Eight decimal digits of n (below 1e8), leading zeros included, one a byte in reading
// order, each from 0 to 9. The halves, then the quarters, then the eighths are split off in
// all lanes of the word at once by multiplying: x * 10486 >> 20 is x / 100 below 10000,
// and x * 103 >> 10 is x / 10 below 100.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t kZeroDigits = 0x3030303030303030;

std::uint64_t eightDigits(std::uint64_t n) {
  std::uint64_t lanes = (n / 10000) | ((n % 10000) << 32);
  std::uint64_t high = ((lanes * 10486) >> 20) & 0x0000007F0000007F;
  lanes = high | ((lanes - 100 * high) << 16);
  high = ((lanes * 103) >> 10) & 0x000F000F000F000F;
  return high | ((lanes - 10 * high) << 8);
}

// The digits of n (below 1e8) without leading zeros, "0" for 0. Writes eight characters.
char* writeUpToEightDigits(char* out, std::uint64_t n) {
  const std::uint64_t digits = eightDigits(n);
  const int leadingZeros = std::min(std::countr_zero(digits) / 8, 7);
  const std::uint64_t text = (digits + kZeroDigits) >> (8 * leadingZeros);
  std::memcpy(out, &text, sizeof text);
  return out + 8 - leadingZeros;
}

// Units of 1e-8 as a decimal: the whole part, then, unless it is 0, the point and the
// fraction without the zeros that end it. Both are written in any case and the end set
// after them, which spares a branch on the kind of number.
char* writeEightPlaces(char* out, std::uint64_t units) {
  out = writeUpToEightDigits(out, units / kEightPlaces);
  *out = '.';
  const std::uint64_t fraction = eightDigits(units % kEightPlaces);
  const std::uint64_t text = fraction + kZeroDigits;
  std::memcpy(out + 1, &text, sizeof text);
  const int places = 8 - std::countl_zero(fraction) / 8;
  return out + places + (places > 0 ? 1 : 0);
}

char* writeLargeWhole(char* out, std::uint64_t whole) {
  if (whole < kEightPlaces) return writeUpToEightDigits(out, whole);
  out = writeUpToEightDigits(out, whole / kEightPlaces);
  const std::uint64_t text = eightDigits(whole % kEightPlaces) + kZeroDigits;
  std::memcpy(out, &text, sizeof text);
  return out + 8;
}

// The sign is written in any case and kept only for a negative value (or negative zero).
char* withSign(char* out, double value) {
  *out = '-';
  return out + (std::signbit(value) ? 1 : 0);
}

// The number of a decimal text as strtod reads it in the C locale: the user's regional
// settings, which the windowing toolkit puts in force, must not turn "2.5" into 2.
double readDecimal(const std::string& text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text.c_str(), nullptr, cLocale);
}

// What parseNumber trims around a number.
bool isBlankChar(char c) {
  return c == ' ' || c == '\t';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view withoutBlanks(std::string_view text) {
  while (!text.empty() && isBlankChar(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlankChar(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string numberText(double value) {
  checkedResult(value);
  if (value == 0) return "0";
  const Decimal d = toDecimal(value);
  const bool scientific = d.exponent >= kSignificantDigits || d.exponent < -4;
  const std::string text = scientific ? scientificText(d) : fixedText(d);
  return d.negative ? "-" + text : text;
}

char* writeRoundTrip(char* out, double value) {
  const double magnitude = std::abs(value);
  if (const auto units = exactEightPlaces(magnitude); units && eightPlacesInFixedForm(*units)) {
    return writeEightPlaces(withSign(out, value), *units);
  }
  if (const auto whole = exactLargeWhole(magnitude); whole && wholeInFixedForm(*whole)) {
    return writeLargeWhole(withSign(out, value), *whole);
  }
  return std::to_chars(out, out + kRoundTripRoom, value).ptr;
}

std::optional<double> typedNumber(std::string_view text) {
  if (text.empty() || isBlankChar(text.front()) || isBlankChar(text.back())) return std::nullopt;
  return parseNumber(text);
}

std::optional<std::string_view> numberWithoutBlanks(std::string_view text) {
  text = withoutBlanks(text);
  if (!typedNumber(text)) return std::nullopt;
  return text;
}

std::optional<double> parseNumber(std::string_view text) {
  text = withoutBlanks(text);
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false, nonZero = false;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      ++digits;
      nonZero = nonZero || text[i] != '0';
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  const double value = readDecimal(std::string(text));
  // A number too large or too small to be held reads as a text: "1e-400" is not 0.
  if (!std::isfinite(value) || (value == 0 && nonZero)) return std::nullopt;
  return value;
}

double wholePart(double value) {
  return std::floor(checkedResult(value));
}

double roundHalfEven(double value, int decimals) {
  checkedResult(value);
  if (decimals == 0) return std::nearbyint(value);
  // Round the decimal digits the user sees, not the binary neighbour below them:
  // 11.25 gives 11.2 and 0.15 gives 0.2.
  const Decimal d = toDecimal(value);
  const int kept = d.exponent + 1 + decimals;
  if (kept >= kSignificantDigits) return value;
  if (kept < 0) return 0.0;
  std::string digits = d.digits.substr(0, static_cast<size_t>(kept));
  const std::string rest = d.digits.substr(static_cast<size_t>(kept));
  const bool aboveHalf =
      rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
  const bool exactHalf = rest[0] == '5' && !aboveHalf;
  const bool lastOdd = !digits.empty() && (digits.back() - '0') % 2 == 1;
  double scaled = digits.empty() ? 0.0 : readDecimal(digits);
  if (aboveHalf || (exactHalf && lastOdd)) scaled += 1;
  const double magnitude = scaled / std::pow(10.0, decimals);
  return d.negative ? -magnitude : magnitude;
}

std::int16_t toInt16(double value) {
  const double rounded = roundHalfEven(value);
  if (rounded < -32768 || rounded > 32767) {
    throw Failure("the number " + numberText(value) + " is out of the range of a count");
  }
  return static_cast<std::int16_t>(rounded);
}

double checkedResult(double value) {
  if (!std::isfinite(value)) throw Failure("a calculation overflowed");
  return value;
}

double divide(double numerator, double denominator) {
  if (denominator == 0) throw Failure("division by zero");
  return checkedResult(numerator / denominator);
}

}  // namespace platform
