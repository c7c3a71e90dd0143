/*
 * Builds a workbook from plain text that gives one "sheet!cell = value" per line. The reader first
 * gathers each cell into a map, and only after the last line creates the workbook and sets the
 * cells, so a "sheets" line counts for the whole text wherever it stands. The current line number
 * is kept as shared state for failure messages, and is set back to a cell's own line while the
 * cells are being written.
 */
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/runtime/failure.h"
#include "platform/runtime/numbers.h"
#include "platform/sheet/address.h"
#include "platform/sheet/sheet.h"

namespace platform::sheet {
namespace {

// Used when the text has no "sheets" line.
constexpr int kDefaultSheets = 22;
// Bounds both the "sheets" count and the sheet number before "!"; the message in readSheetCount
// spells the number out, so change both together.
constexpr int kMaxSheets = 255;
constexpr std::array<std::string_view, 7> kErrorValues = {"#N/A",   "#DIV/0!", "#VALUE!", "#REF!",
                                                          "#NAME?", "#NUM!",   "#NULL!"};

// A whole number from 1 to `most` written as a number, or nothing.
std::optional<int> countIn(std::string_view text, int most) {
  const auto number = parseNumber(text);
  // The range test is written as a negation so that NaN fails it too, and it comes before the cast
  // so that the cast cannot overflow. A parsed 2.5 differs from its floor 2 and is refused.
  if (!number || !(*number >= 1 && *number <= most) || *number != std::floor(*number)) {
    return std::nullopt;
  }
  return static_cast<int>(*number);
}

std::string_view trimmed(std::string_view text) {
  // "\r" counts as blank so that lines ending in "\r\n" read the same as those ending in "\n".
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Reads a `.cells` text line by line; every fault names its line.
class CellsReader {
 public:
  explicit CellsReader(std::string source) : source_(std::move(source)) {}

  std::unique_ptr<Workbook> read(std::string_view text) {
    std::size_t at = 0;
    // The last line ends at the text's size and leaves `at` one past it, which ends the loop. A
    // text that is empty or ends in a newline gives one last empty line, which readLine skips.
    while (at <= text.size()) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      ++line_;
      readLine(trimmed(text.substr(at, end - at)));
      at = end + 1;
    }
    auto book = Workbook::blank(sheets_);
    for (const auto& [where, entry] : cells_) {
      // The map runs by sheet, row and column, not by line, so fail needs the line this cell came
      // from.
      line_ = entry.line;
      if (where.sheet > sheets_)
        fail("the workbook has only " + std::to_string(sheets_) + " sheets");
      book->worksheet(where.sheet).setCell(where.row, where.column, entry.value);
    }
    return book;
  }

 private:
  struct Where {
    int sheet;
    long row, column;
    // Compares sheet, then row, then column; two entries are the same cell when all three numbers
    // agree.
    auto operator<=>(const Where&) const = default;
  };
  struct Entry {
    CellValue value;
    int line;
  };

  [[noreturn]] void fail(const std::string& what) const {
    throw Failure("Line " + std::to_string(line_) + " of " + source_ + ": " + what);
  }

  void readLine(std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    // A later "sheets" line replaces the count of an earlier one.
    if (line.substr(0, 7) == "sheets ") return readSheetCount(trimmed(line.substr(7)));
    // The first "=" separates the two sides, so a quoted text may hold more of them.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) fail("expected \"sheet!cell = value\"");
    const Where where = readCell(trimmed(line.substr(0, equals)));
    const CellValue value = readValue(trimmed(line.substr(equals + 1)));
    // emplace leaves an existing entry alone and reports false, which is how a repeated cell is
    // noticed.
    if (!cells_.emplace(where, Entry{value, line_}).second) fail("the cell is given twice");
  }

  void readSheetCount(std::string_view text) {
    const auto count = countIn(text, kMaxSheets);
    if (!count) fail("the number of sheets must be a whole number from 1 to 255");
    sheets_ = *count;
  }

  Where readCell(std::string_view text) {
    const std::size_t bang = text.find('!');
    const auto sheet =
        bang == std::string_view::npos ? std::nullopt : countIn(text.substr(0, bang), kMaxSheets);
    // A missing "!" also ends here, so `bang` is a real position from here on.
    if (!sheet) {
      fail(quote(text) + " does not start with a sheet number and \"!\"");
    }
    Area area{};
    // The address failure knows no line, so it is thrown again through fail, which adds it.
    try {
      area = parseAddress(text.substr(bang + 1));
    } catch (const Failure& failure) {
      fail(failure.what());
    }
    if (area.rows() != 1 || area.columns() != 1) fail("a value goes into one cell");
    return {*sheet, area.top, area.left};
  }

  CellValue readValue(std::string_view text) {
    if (!text.empty() && text.front() == '"') return readText(text);
    // A comment needs a space before its "#", so "#N/A # note" gives "#N/A" and the error code
    // itself is not cut off.
    const std::size_t comment = text.find(" #");
    const std::string_view value = trimmed(text.substr(0, comment));
    if (value.empty()) fail("the value is missing");
    if (value.front() == '#') {
      for (std::string_view code : kErrorValues) {
        if (value == code) return CellValue::error(std::string(code));
      }
      fail(quote(value) + " is not an error value");
    }
    if (value == "TRUE" || value == "FALSE") return CellValue::truth(value == "TRUE");
    if (const auto number = parseNumber(value)) return CellValue::number(*number);
    fail(quote(value) + " is neither a number, a quoted text, TRUE, FALSE nor an error value");
  }

  CellValue readText(std::string_view text) {
    std::string value;
    std::size_t at = 1;
    // Leaves `at` on the closing quote, or at the text's size when there is none. A backslash
    // moves `at` on to the escaped character, which is then appended like any other.
    for (; at < text.size() && text[at] != '"'; ++at) {
      if (text[at] == '\\') {
        if (++at == text.size() || (text[at] != '"' && text[at] != '\\')) {
          fail("a text knows only the escapes \\\" and \\\\");
        }
      }
      value += text[at];
    }
    if (at == text.size()) fail("the text has no closing quote");
    const std::string_view rest = trimmed(text.substr(at + 1));
    // A comment after the text must be parted from the quote by a space: "x" # note passes, "x"#
    // note does not. A non-empty `rest` guarantees that the character at `at + 1` exists.
    if (!rest.empty() && (rest.front() != '#' || text[at + 1] != ' ')) {
      fail("unexpected " + quote(rest) + " after the text");
    }
    return CellValue::text(std::move(value));
  }

  std::string source_;
  int line_ = 0;
  int sheets_ = kDefaultSheets;
  std::map<Where, Entry> cells_;
};

}  // namespace

std::unique_ptr<Workbook> Workbook::fromCells(std::string_view text) {
  return CellsReader("the cells text").read(text);
}

std::unique_ptr<Workbook> Workbook::fromCellsFile(const std::filesystem::path& file) {
  // An unopened file fails without a line number; later failures name the file's path and line.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Failure("The cells file " + file.string() + " cannot be read");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return CellsReader(file.string()).read(text);
}

}  // namespace platform::sheet
