/*
 * Rewrites a formula's text for another position without building an expression tree. A scanner
 * walks the text once from left to right, copies quoted, bracketed and error pieces unchanged, and
 * shifts only those words that parse as references. Its methods share the read position `at_` and
 * the output `out_`: each appends what it consumed or its replacement, then moves `at_` past it,
 * so the walk always advances.
 */
#include "platform/sheet/formula_shift.h"

#include <array>
#include <cctype>
#include <optional>

#include "platform/sheet/address.h"

namespace platform::sheet {
namespace {

// No literal is the beginning of another, so their order does not matter to copyError.
constexpr std::array<std::string_view, 10> kErrorLiterals = {
    "#NULL!", "#DIV/0!", "#VALUE!", "#REF!",  "#NAME?",
    "#NUM!",  "#N/A",    "#SPILL!", "#CALC!", "#GETTING_DATA"};

bool isWordChar(char c) {
  // Bytes from 0x80 up count as word characters, so a name with UTF-8 letters stays one word and
  // its tail is not taken for a cell. The casts are needed because isalnum is undefined for
  // negative values.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' ||
         c == '\\' || c == '?' || static_cast<unsigned char>(c) >= 0x80;
}

// One side of a reference: a column, a row or a cell, each part possibly fixed by "$".
struct Part {
  bool fixedColumn = false, fixedRow = false;
  // Zero means that the part is absent; valid columns and rows start at 1.
  long column = 0, row = 0;
};

std::optional<Part> parsePart(std::string_view word) {
  Part part;
  std::size_t i = 0;
  const auto dollar = [&] {
    const bool found = i < word.size() && word[i] == '$';
    if (found) ++i;
    return found;
  };
  part.fixedColumn = dollar();
  const std::size_t letters = i;
  while (i < word.size() && std::isalpha(static_cast<unsigned char>(word[i]))) ++i;
  if (i > letters) {
    part.column = columnNumber(word.substr(letters, i - letters));
    if (part.column == 0) return std::nullopt;
    part.fixedRow = dollar();
  } else {
    // Without letters the "$" already read belongs to the row, as in "$5".
    part.fixedRow = part.fixedColumn;
    part.fixedColumn = false;
  }
  const std::size_t digits = i;
  // Eight digits at most keep the row far from overflow; a ninth stays unread, and the word is
  // then refused for not being used up.
  while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])) && i - digits < 8) {
    part.row = part.row * 10 + (word[i] - '0');
    ++i;
  }
  if (i != word.size() || (i == digits && part.column == 0)) return std::nullopt;
  if (i > digits && (part.row < 1 || part.row > kMaxRows)) return std::nullopt;
  // Refuses a "$" with no row after it, as in "A$".
  if (i == digits && part.fixedRow) return std::nullopt;
  return part;
}

// The part moved, or nothing when it leaves the worksheet.
std::optional<std::string> movePart(const Part& part, long rows, long columns) {
  std::string out;
  if (part.column) {
    // Moving "$B3" by 2 rows and 1 column keeps the column and gives "$B5".
    const long column = part.fixedColumn ? part.column : part.column + columns;
    if (column < 1 || column > kMaxColumns) return std::nullopt;
    out += (part.fixedColumn ? "$" : "") + columnLetters(column);
  }
  if (part.row) {
    const long row = part.fixedRow ? part.row : part.row + rows;
    if (row < 1 || row > kMaxRows) return std::nullopt;
    out += (part.fixedRow ? "$" : "") + std::to_string(row);
  }
  return out;
}

class Shifter {
 public:
  Shifter(std::string_view formula, long rows, long columns)
      : text_(formula), rows_(rows), columns_(columns) {}

  std::string run() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '"' || c == '\'') {
        copyQuoted(c);
      } else if (c == '[') {
        copyBracketed();
      } else if (c == '#') {
        copyError();
      } else if (isWordChar(c)) {
        word();
      } else {
        out_ += c;
        ++at_;
      }
    }
    return out_;
  }

 private:
  void copyQuoted(char quote) {
    std::size_t end = at_ + 1;
    while (end < text_.size()) {
      // A doubled quote stands for one quote inside the text, so both are skipped; only a single
      // one closes. Without a closing quote the rest of the formula is copied.
      if (text_[end] == quote && (end + 1 >= text_.size() || text_[end + 1] != quote)) break;
      end += text_[end] == quote ? 2 : 1;
    }
    copyTo(std::min(end + 1, text_.size()));
  }

  // Counts nested brackets so that the copy ends at the one matching the first; a column name such
  // as A1 inside them must not shift.
  void copyBracketed() {
    int depth = 0;
    std::size_t end = at_;
    for (; end < text_.size(); ++end) {
      if (text_[end] == '[') ++depth;
      if (text_[end] == ']' && --depth == 0) break;
    }
    copyTo(std::min(end + 1, text_.size()));
  }

  void copyError() {
    for (std::string_view literal : kErrorLiterals) {
      if (text_.substr(at_, literal.size()) == literal) return copyTo(at_ + literal.size());
    }
    // A "#" that starts no known error goes out alone, as in "A1#", where A1 has already been
    // shifted.
    copyTo(at_ + 1);
  }

  void copyTo(std::size_t end) {
    out_.append(text_.substr(at_, end - at_));
    at_ = end;
  }

  std::size_t wordEnd(std::size_t from) const {
    while (from < text_.size() && isWordChar(text_[from])) ++from;
    return from;
  }

  // A word is a reference unless it names a function or a sheet; "A:B" and "1:2" are
  // references only as pairs.
  void word() {
    const std::size_t end = wordEnd(at_);
    const std::string_view first = text_.substr(at_, end - at_);
    const char next = end < text_.size() ? text_[end] : '\0';
    const auto part = parsePart(first);
    // "LOG10(" would otherwise read as column LOG, row 10, and the sheet name in "Q1!B2" as a
    // cell.
    if (!part || next == '(' || next == '!') return copyTo(end);
    // The ends of "A1:B2" are shifted one by one, the colon being copied between them: moved up
    // one row it becomes "#REF!:B1".
    if (part->column && part->row) return replace(end, movePart(*part, rows_, columns_));
    // A lone "5" is a number and a lone "B" a name, so neither moves.
    if (next != ':') return copyTo(end);
    const std::size_t secondEnd = wordEnd(end + 1);
    const auto second = parsePart(text_.substr(end + 1, secondEnd - end - 1));
    // Both sides must be columns or both rows. For "A:B2" only "A" is copied here, and B2 is
    // shifted as a cell on a later turn.
    if (!second || (second->column == 0) != (part->column == 0) ||
        (second->row == 0) != (part->row == 0)) {
      return copyTo(end);
    }
    const auto from = movePart(*part, rows_, columns_);
    const auto to = movePart(*second, rows_, columns_);
    // When either side leaves the worksheet the whole pair becomes a single #REF!.
    replace(secondEnd, from && to ? std::optional(*from + ":" + *to) : std::nullopt);
  }

  void replace(std::size_t end, const std::optional<std::string>& moved) {
    out_ += moved ? *moved : "#REF!";
    at_ = end;
  }

  std::string_view text_;
  long rows_, columns_;
  std::size_t at_ = 0;
  std::string out_;
};

}  // namespace

std::string shiftFormula(std::string_view formula, long rows, long columns) {
  return Shifter(formula, rows, columns).run();
}

}  // namespace platform::sheet
