/*
 * Converts cell values to numbers, counts and text, and orders them as -1, 0 or 1. The comparisons
 * build on the conversions, and an error value throws a Failure in all of them.
 */
#include "platform/runtime/cell_value.h"

#include "platform/runtime/failure.h"
#include "platform/runtime/numbers.h"

namespace platform {
namespace {

[[noreturn]] void failOnError(const CellValue& value) {
  throw Failure("a cell holds the error value " + value.errorCode());
}

int sign(double difference) {
  // Casting the difference to int instead would make 0.25 count as equal.
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

int compareTexts(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

double toNumber(const CellValue& value) {
  switch (value.kind()) {
    case CellValue::Kind::Empty:
      return 0;
    case CellValue::Kind::Number:
      return value.numberValue();
    case CellValue::Kind::Truth:
      // True is -1, so it ranks below False and below an empty cell, which are both 0.
      return value.truthValue() ? -1 : 0;
    case CellValue::Kind::Text:
      if (auto number = parseNumber(value.textValue())) return *number;
      throw Failure("the text " + quote(value.textValue()) + " is not a number");
    case CellValue::Kind::Error:
      break;
  }
  failOnError(value);
}

std::int16_t toCount(const CellValue& value) {
  return toInt16(toNumber(value));
}

std::string toText(const CellValue& value) {
  switch (value.kind()) {
    case CellValue::Kind::Empty:
      return "";
    case CellValue::Kind::Number:
      return numberText(value.numberValue());
    case CellValue::Kind::Truth:
      return value.truthValue() ? "True" : "False";
    case CellValue::Kind::Text:
      return std::string(value.textValue());
    case CellValue::Kind::Error:
      break;
  }
  failOnError(value);
}

int compareWithNumber(const CellValue& value, double number) {
  // Text is parsed here: "12" ranks above 10, and text that is no number throws.
  return sign(toNumber(value) - number);
}

std::string scaledText(const CellValue& value, double factor) {
  return numberText(toNumber(value) * factor);
}

int compareWithText(const CellValue& value, std::string_view text) {
  return compareTexts(toText(value), text);
}

int compare(const CellValue& a, const CellValue& b) {
  // Checked first, so that an error throws whatever the other value is.
  if (a.isError()) failOnError(a);
  if (b.isError()) failOnError(b);
  if (a.isEmpty() && b.isEmpty()) return 0;
  if (a.isText() && b.isText()) return compareTexts(a.textValue(), b.textValue());
  if (a.isText() || b.isText()) {
    const CellValue& other = a.isText() ? b : a;
    // An empty cell counts as "" against text, so it equals empty text and precedes any other.
    if (other.isEmpty()) return compareTexts(toText(a), toText(b));
    // Text is not parsed here: the text "5" ranks above the number 10.
    return a.isText() ? 1 : -1;  // a number ranks below any text
  }
  return sign(toNumber(a) - toNumber(b));
}

}  // namespace platform
