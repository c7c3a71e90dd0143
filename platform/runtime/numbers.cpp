#include "platform/runtime/numbers.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime/failure.h"

namespace platform {
namespace {

constexpr int kSignificantDigits = 15;

struct Decimal {
  bool negative = false;
  std::string digits;  // kSignificantDigits digits, the first one not zero
  int exponent = 0;    // of the first digit
};

Decimal toDecimal(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, value);
  Decimal d;
  const char* p = buffer;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits += *p;
  }
  d.exponent = std::atoi(p + 1);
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

bool isDigit(char c) {
  return c >= '0' && c <= '9';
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

std::optional<double> parseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      ++digits;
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
  const std::string owned(text);
  const double value = std::strtod(owned.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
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
  double scaled = digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr);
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
