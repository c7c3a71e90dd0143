#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace platform {

// An error value such as "#N/A", as a cell holds it.
struct CellError {
  std::string code;
  bool operator==(const CellError&) const = default;
};

// What one cell of a workbook holds.
class CellValue {
 public:
  enum class Kind { Empty, Number, Text, Truth, Error };

  CellValue() = default;
  static CellValue number(double value) { return CellValue(value); }
  // Made in its place from a string, a view or characters: a sheet read from a file holds
  // millions of texts, and each copy of one costs.
  template <class Text>
  static CellValue text(Text&& value) {
    return CellValue(std::in_place_type<std::string>, std::forward<Text>(value));
  }
  // A text that the value refers to rather than holds, as a sheet read from a file refers to
  // its table of shared texts: each text is kept once, however many cells show it. `chars`
  // shares the ownership of what holds the text, which lives as long as any value refers to
  // it.
  static CellValue sharedText(std::shared_ptr<const char> chars, std::size_t size) {
    return CellValue(SharedText{std::move(chars), size});
  }
  static CellValue truth(bool value) { return CellValue(value); }
  static CellValue error(std::string code) { return CellValue(CellError{std::move(code)}); }

  Kind kind() const {
    const std::size_t index = value_.index();
    return index == kSharedIndex ? Kind::Text : static_cast<Kind>(index);
  }
  bool isEmpty() const { return kind() == Kind::Empty; }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isText() const { return kind() == Kind::Text; }
  bool isTruth() const { return kind() == Kind::Truth; }
  bool isError() const { return kind() == Kind::Error; }

  // The stored contents; asking for another kind than the one held is a programming error.
  double numberValue() const { return std::get<double>(value_); }
  std::string_view textValue() const {
    if (const auto* own = std::get_if<std::string>(&value_)) return *own;
    const SharedText& shared = std::get<SharedText>(value_);
    return {shared.chars.get(), shared.size};
  }
  // A text referred to (see sharedText): its memory is counted where it is kept.
  bool refersToText() const { return value_.index() == kSharedIndex; }
  bool truthValue() const { return std::get<bool>(value_); }
  const std::string& errorCode() const { return std::get<CellError>(value_).code; }

  // Same kind and same contents (a stored text "5" is not the number 5), a text held or
  // referred to alike.
  bool operator==(const CellValue& other) const {
    if (isText() && other.isText()) return textValue() == other.textValue();
    return value_ == other.value_;
  }

 private:
  explicit CellValue(double v) : value_(v) {}
  template <class Text>
  CellValue(std::in_place_type_t<std::string> text, Text&& v)
      : value_(text, std::forward<Text>(v)) {}
  explicit CellValue(bool v) : value_(v) {}
  explicit CellValue(CellError v) : value_(std::move(v)) {}
  struct SharedText {
    std::shared_ptr<const char> chars;
    std::size_t size;
    bool operator==(const SharedText&) const = default;
  };
  explicit CellValue(SharedText v) : value_(std::move(v)) {}

  // Leaves the bytes after the kind free for what a holder keeps beside the value: a sheet
  // read from a file holds millions of values, and its memory is filled a page at a time. A
  // text referred to comes after the kinds, and reads as a text.
  [[no_unique_address]] std::variant<std::monostate, double, std::string, bool, CellError,
                                     SharedText>
      value_;
  static constexpr std::size_t kSharedIndex = 5;
};

// In arithmetic: empty is 0, a text that reads as a number is that number,
// a truth value is -1 or 0; any other text and every error value fail.
double toNumber(const CellValue& value);

// A count taken from a cell: its number converted to 16 bits, halves to even.
std::int16_t toCount(const CellValue& value);

// As text: empty is "", a number in the general number form, a text unchanged,
// a truth value "True" or "False"; an error value fails.
std::string toText(const CellValue& value);

// The cell's number times `factor`, as text: stored metres shown as centimetres.
std::string scaledText(const CellValue& value, double factor);

// -1, 0 or 1. With a number written in the program: the cell counts as a number.
int compareWithNumber(const CellValue& value, double number);
// With a text written in the program: the cell counts as a text, letter case counting.
int compareWithText(const CellValue& value, std::string_view text);
// Two cell values: numbers as numbers, texts as texts, empty as 0 or "" beside
// the other, and a number below any text. An error value on either side fails.
int compare(const CellValue& a, const CellValue& b);

inline bool equalsNumber(const CellValue& value, double number) {
  return compareWithNumber(value, number) == 0;
}
inline bool equalsText(const CellValue& value, std::string_view text) {
  return compareWithText(value, text) == 0;
}
inline bool sameValue(const CellValue& a, const CellValue& b) {
  return compare(a, b) == 0;
}
// Blank as a tested text: an empty cell or the empty text; a number, 0 included, is not.
// An error value fails.
inline bool isBlank(const CellValue& value) {
  return equalsText(value, "");
}

}  // namespace platform
