/*
 * Grows a `.cells` text from a sample one. The builder first passes the sample's lines through,
 * leaving out the cells that `regenerated` names, and the functions for the plan, the column table
 * and the section table then append their rows. It also remembers the sample's values, those of
 * dropped cells too, so that new rows can copy them. A cell that these functions write must be
 * covered by `regenerated`, or the output could hold it twice.
 */
#include "examples/generated_building.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/sheet/address.h"

namespace {

using platform::sheet::columnLetters;
using platform::sheet::columnNumber;
using platform::sheet::parseAddress;

constexpr int kGridWidth = 20;
constexpr int kStoreys = 10;
constexpr int kSamplePlanColumns = 12;
constexpr int kSampleSections = 3;

using Cell = std::tuple<int, long, long>;  // sheet, column, row

long column(std::string_view letters) {
  return columnNumber(letters);
}

// The cells the generated building holds anew, in place of the sample's.
bool regenerated(const Cell& cell) {
  const auto [sheet, col, row] = cell;
  auto among = [&](std::initializer_list<std::string_view> letters) {
    return std::any_of(letters.begin(), letters.end(),
                       [&](std::string_view l) { return column(l) == col; });
  };
  // Compares column numbers, not letters: as text "AD" sorts before "S", and the range from S to
  // AD would be empty.
  auto within = [&](std::string_view first, std::string_view last) {
    return col >= column(first) && col <= column(last);
  };
  // Row 1 is decided here alone: the cells named are replaced and its others stay, even in columns
  // that the rules below drop from row 2 on.
  if (row == 1) {
    return (sheet == 2 && among({"K", "Q"})) || (sheet == 13 && among({"S", "Q"})) ||
           (sheet == 6 && among({"S"}));
  }
  if (sheet == 2) return (row <= 6 && among({"K"})) || within("L", "Q") || within("S", "AD");
  if (sheet == 13) {
    return within("A", "K") ||
           among({"Q", "T", "U", "V", "AJ", "AK", "AO", "HL", "HM", "IB", "IC", "JH", "JI"});
  }
  if (sheet == 6) {
    return among({"C", "D", "L", "M", "P", "Q", "R", "S", "V", "X", "Y", "Z", "AA", "AC", "AD"});
  }
  return false;
}

class Builder {
 public:
  explicit Builder(std::string_view sample) {
    std::istringstream lines{std::string(sample)};
    for (std::string line; std::getline(lines, line);) keepUnlessRegenerated(line);
  }

  // The sample's value text of a cell, "" when it holds none.
  std::string sample(int sheet, std::string_view letters, long row) const {
    const auto found = sample_.find({sheet, column(letters), row});
    return found == sample_.end() ? "" : found->second;
  }

  void put(int sheet, std::string_view letters, long row, const std::string& value) {
    // An empty value writes no line, so copying a cell that the sample lacks leaves the new cell
    // absent too.
    if (value.empty()) return;
    out_ << sheet << '!' << letters << row << " = " << value << '\n';
  }
  void copy(int sheet, std::string_view letters, long row, long sampleRow) {
    put(sheet, letters, row, sample(sheet, letters, sampleRow));
  }
  std::string text() const { return out_.str(); }
  void comment(std::string_view what) { out_ << "# " << what << '\n'; }

 private:
  void keepUnlessRegenerated(const std::string& line) {
    const auto bang = line.find('!'), equals = line.find(" = ");
    if (line.empty() || line[0] == '#' || bang == std::string::npos ||
        equals == std::string::npos) {
      out_ << line << '\n';
      return;
    }
    const int sheet = std::stoi(line.substr(0, bang));
    const auto area = parseAddress(line.substr(bang + 1, equals - bang - 1));
    const Cell cell{sheet, area.left, area.top};
    std::string value = line.substr(equals + 3);
    // A trailing comment is no part of the value: `12 # width` is remembered as `12`.
    if (const auto hash = value.find(" #"); hash != std::string::npos) value.resize(hash);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    // Remembered before the line may be dropped, because dropped cells are what the new rows copy
    // from.
    sample_[cell] = value;
    if (!regenerated(cell)) out_ << line << '\n';
  }

  std::map<Cell, std::string> sample_;
  std::ostringstream out_;
};

std::string quoted(const std::string& text) {
  return '"' + text + '"';
}
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Grid lines five metres apart across, 4.5 along, as in the sample; a column at each
// crossing, taking turn, fill and sizes from the sample's columns in turn.
void addPlan(Builder& b, int columns) {
  b.comment("---- generated column layout plan ----");
  // `columns` must be at least 1, as `across` is a divisor below. With 50 columns `across` is 20
  // and `along` is (50 + 19) / 20 = 3, rounded up so that a part-filled line counts.
  const int across = std::min(columns, kGridWidth);
  const int along = (columns + across - 1) / across;
  // For 50 columns K1 is 21, the last row of the longer list of grid lines; K4 is 5 * 19 + 2 = 97,
  // K6 is 4.5 * 2 = 9, and Q1 is 52, one past the last column's row.
  b.put(2, "K", 1, number(1 + std::max(across, along)));
  b.put(2, "K", 4, number(5.0 * (across - 1) + 2));
  b.put(2, "K", 6, number(4.5 * (along - 1)));
  b.put(2, "Q", 1, number(columns + 2));
  for (int g = 0; g < std::max(across, along); ++g) {
    const long row = g + 2;
    if (g < across) {
      b.put(2, "L", row, number(5.0 * g));
      b.put(2, "N", row, quoted(columnLetters(g + 1)));
      b.put(2, "P", row, "2");
    }
    if (g < along) {
      b.put(2, "M", row, number(4.5 * g));
      b.put(2, "O", row, quoted(std::to_string(g + 1)));
      b.put(2, "Q", row, "1");
    }
  }
  for (int k = 0; k < columns; ++k) {
    const long row = k + 2, sampleRow = k % kSamplePlanColumns + 2;
    // The grid fills line by line: with 20 across, k = 25 stands at 5.0 * 5 = 25 and 4.5 * 1 =
    // 4.5.
    b.put(2, "S", row, number(5.0 * (k % across)));
    b.put(2, "T", row, number(4.5 * (k / across)));
    b.put(2, "W", row, number(k + 1));
    for (auto letters : {"Y", "Z", "AA", "AB", "AC", "AD"}) b.copy(2, letters, row, sampleRow);
  }
}

// Columns in pairs that share their sections over ten storeys; the second of each pair
// carries the pair's detail, over two storeys or one as the sample's two details do.
void addColumnTable(Builder& b, int columns) {
  b.comment("---- generated column table ----");
  b.put(13, "S", 1, number(columns));
  b.put(13, "Q", 1, number(kStoreys));
  for (int k = 0; k < columns; ++k) {
    const long row = k + 2;
    const int pair = k / 2;
    b.put(13, "A", row, quoted("C" + std::to_string(k + 1)));
    b.put(13, "AJ", row, number(k + 1));
    for (int storey = 0; storey < kStoreys; ++storey) {
      // Integer division keeps each size for two storeys: 60 for storeys 0 and 1, 55 for 2 and 3,
      // down to 40 for 8 and 9. The pair number in the name keeps pairs from sharing sections with
      // each other.
      const std::string size = std::to_string(60 - 5 * (storey / 2));
      b.put(13, columnLetters(2 + storey), row, quoted("S" + size + "-" + std::to_string(pair)));
    }
    // The first of a pair gets this mark and no detail. With an odd number of columns the last has
    // no partner, so there are `columns / 2` details.
    if (k % 2 == 0) {
      b.put(13, "AK", row, quoted("x"));
      continue;
    }
    const long sampleRow = pair % 2 == 0 ? 4 : 6;
    b.put(13, "AO", row, quoted(std::to_string(k + 1)));
    b.put(13, "Q", row, "2");
    // Section names take the form that `addSections` writes, from 1 to `columns`: for k = 3, pair
    // 1, T is "3" and U is "4". U is left out where the sample's row has none.
    b.put(13, "T", row, quoted(std::to_string((2 * pair) % columns + 1)));
    if (!b.sample(13, "U", sampleRow).empty()) {
      b.put(13, "U", row, quoted(std::to_string((2 * pair + 1) % columns + 1)));
    }
    for (auto letters : {"HL", "HM", "IB", "IC", "JH", "JI"}) b.copy(13, letters, row, sampleRow);
  }
}

// As many cross-sections as columns, the sample's three in turn, each named by its number.
void addSections(Builder& b, int columns) {
  b.comment("---- generated section table ----");
  b.put(6, "S", 1, number(columns));
  for (int k = 0; k < columns; ++k) {
    const long row = k + 2, sampleRow = k % kSampleSections + 2;
    // R and S are not copied: they take the row's own number below, where the sample's names would
    // repeat every three rows.
    for (auto letters : {"C", "D", "L", "M", "P", "Q", "V", "X", "Y", "Z", "AA", "AC", "AD"}) {
      b.copy(6, letters, row, sampleRow);
    }
    b.put(6, "R", row, quoted(std::to_string(k + 1)));
    b.put(6, "S", row, quoted(std::to_string(k + 1)));
  }
}

}  // namespace

std::string generatedBuilding(std::string_view sampleCells, int columns) {
  Builder b(sampleCells);
  addPlan(b, columns);
  addColumnTable(b, columns);
  addSections(b, columns);
  return b.text();
}
