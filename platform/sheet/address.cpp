/*
 * Turns A1 texts into row and column numbers and back, and words the places that messages name.
 * Both readers go through parseCorner, which takes one side of an address: parseAddress splits at
 * the colon and joins two such sides, while readCellReference allows neither "$" nor a missing
 * row. Rows and columns count from 1, which leaves 0 free to mean absent.
 */
#include "platform/sheet/address.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/runtime/failure.h"

namespace platform::sheet {
namespace {

// One side of an A1 text: column letters, row digits, either possibly missing.
struct Corner {
  long column = 0;
  long row = 0;
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Column letters, then row digits when `rowOptional` allows none; "$" before either only
// where `dollars` allows it. A missing row reads as 0.
std::optional<Corner> parseCorner(std::string_view text, bool dollars, bool rowOptional) {
  Corner corner;
  const char* at = text.data();
  const char* const end = at + text.size();
  if (dollars && at < end && *at == '$') ++at;
  const char* const letters = at;
  while (at < end && isColumnLetter(*at)) ++at;
  corner.column = columnNumber(std::string_view(letters, static_cast<std::size_t>(at - letters)));
  if (corner.column == 0) return std::nullopt;
  if (at == end) return rowOptional ? std::optional(corner) : std::nullopt;
  if (dollars && *at == '$') ++at;
  const char* const digits = at;
  // Eight digits cover every row and cannot overflow the sum; a ninth leaves `at` short of the
  // end, so the text is refused below.
  const char* const most = digits + std::min<std::ptrdiff_t>(end - digits, 8);
  for (; at < most && isDigit(*at); ++at) corner.row = corner.row * 10 + (*at - '0');
  if (at != end || at == digits || corner.row < 1 || corner.row > kMaxRows) return std::nullopt;
  return corner;
}

Failure badAddress(std::string_view a1) {
  return Failure(quote(a1) + " is not a cell or range address of a worksheet");
}

}  // namespace

std::string columnLetters(long column) {
  std::string letters;
  // Letters have no zero digit, so 1 is taken off before each division: 28 gives 27 % 26 = 1, "B",
  // then 27 / 26 = 1, "A", making "AB".
  for (; column > 0; column = (column - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  }
  return letters;
}

std::string cellName(long row, long column) {
  return columnLetters(column) + std::to_string(row);
}

std::string cellPlace(int worksheet, std::string_view address) {
  std::string upper(address);
  // std::toupper is undefined for most negative values, hence the unsigned char.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return "Worksheet " + std::to_string(worksheet) + ", cell " + upper;
}

std::string cellPlace(int worksheet, long row, long column) {
  return cellPlace(worksheet, cellName(row, column));
}

std::string rowPlace(int worksheet, long row) {
  return "Worksheet " + std::to_string(worksheet) + ", row " + std::to_string(row);
}

void checkCell(long row, long column) {
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) {
    throw Failure("Row " + std::to_string(row) + ", column " + std::to_string(column) +
                  " lies outside the worksheet");
  }
}

bool readCellReference(std::string_view text, long& row, long& column) {
  const auto corner = parseCorner(text, false, false);
  // The caller's row and column stay untouched when the text is refused.
  if (!corner) return false;
  row = corner->row;
  column = corner->column;
  return true;
}

Area parseAddress(std::string_view a1) {
  const std::size_t colon = a1.find(':');
  const auto first = parseCorner(a1.substr(0, colon), true, true);
  if (!first) throw badAddress(a1);
  if (colon == std::string_view::npos) {
    // A lone "B" is refused, while "B:B" names the whole column.
    if (first->row == 0) throw badAddress(a1);
    return {first->row, first->column, first->row, first->column};
  }
  const auto second = parseCorner(a1.substr(colon + 1), true, true);
  // Both sides must have a row or both lack one: "A1:B" fails.
  if (!second || (first->row == 0) != (second->row == 0)) throw badAddress(a1);
  const bool wholeColumns = first->row == 0;
  // Corners may come in any order: "C5:A2" gives rows 2 to 5 and columns 1 to 3.
  const long top = wholeColumns ? 1 : std::min(first->row, second->row);
  const long bottom = wholeColumns ? kMaxRows : std::max(first->row, second->row);
  return {top, std::min(first->column, second->column), bottom,
          std::max(first->column, second->column)};
}

}  // namespace platform::sheet
