#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

#include "links/links.h"
#include "platform/runtime/value_key.h"
#include "workbook/design_workbook.h"
#include "workbook/plancolumn.h"
#include "workbook/plancolumn_cells.h"

namespace workbook {
namespace {

// One lookup of a beam row: while `guard` is not blank, the key pair is looked up in
// BC/BD and the result cell takes BE. The first two need only the row's own V.
struct LookupBlock {
  std::string_view guard;
  std::string_view firstKey;
  std::string_view secondKey;
  std::string_view result;
};

constexpr std::string_view kBeamGate = "v";
constexpr std::array<LookupBlock, 9> kLookupBlocks = {{
    {"", "x", "y", "ae"},
    {"", "aa", "ab", "aw"},
    {"cg", "cl", "cm", "dh"},
    {"er", "ew", "ex", "fs"},
    {"hc", "hh", "hi", "id"},
    {"jn", "js", "jt", "ko"},
    {"ly", "md", "me", "mz"},
    {"oj", "oo", "op", "pk"},
    {"qu", "qz", "ra", "rv"},
}};

constexpr std::array<std::string_view, 9> kMatchResults = {
    "AE56:AE1100", "AW56:AW1100", "DH56:DH1100", "FS56:FS1100", "ID56:ID1100",
    "KO56:KO1100", "mz56:mz1100", "pk56:pk1100", "rv56:rv1100"};

constexpr long kFirstLookupRow = 46;
constexpr long kFirstBeamRow = 56;

struct KeyPair {
  CellValue first;
  CellValue second;

  // Both keys are compared, so an error value fails even when the first pair differs.
  bool matches(const KeyPair& lookup) const {
    const bool firstSame = platform::sameValue(first, lookup.first);
    const bool secondSame = platform::sameValue(second, lookup.second);
    return firstSame && secondSame;
  }

  bool holdsError() const { return first.isError() || second.isError(); }
};

struct PairKey {
  platform::ValueKey first;
  platform::ValueKey second;
  bool operator==(const PairKey&) const = default;
};

struct PairKeyHash {
  std::size_t operator()(const PairKey& key) const {
    const platform::ValueKeyHash hash;
    return hash(key.first) * 31 + hash(key.second);
  }
};

// BC/BD of rows 46 to kEnd. Without an error value among them, each key pair is filed
// with the last row that holds it.
class LookupTable {
 public:
  LookupTable(Worksheet& sheet, long kEnd) {
    for (long k = kFirstLookupRow; k <= kEnd; ++k) {
      pairs_.push_back({valueAt(sheet, "bc", k), valueAt(sheet, "bd", k)});
      holdsError_ = holdsError_ || pairs_.back().holdsError();
    }
    if (holdsError_) return;
    for (std::size_t k = 0; k < pairs_.size(); ++k) {
      lastRows_[{platform::keyOf(pairs_[k].first), platform::keyOf(pairs_[k].second)}] =
          kFirstLookupRow + static_cast<long>(k);
    }
  }

  const std::vector<KeyPair>& pairs() const { return pairs_; }
  bool holdsError() const { return holdsError_; }

  // The last row whose pair equals `keys`, as the row-by-row comparison finds it.
  std::optional<long> lastMatch(const KeyPair& keys) const {
    std::optional<long> last;
    for (const platform::ValueKey& first : platform::matchingKeys(keys.first)) {
      for (const platform::ValueKey& second : platform::matchingKeys(keys.second)) {
        const auto found = lastRows_.find({first, second});
        if (found != lastRows_.end()) last = std::max(last.value_or(found->second), found->second);
      }
    }
    return last;
  }

 private:
  std::vector<KeyPair> pairs_;
  bool holdsError_ = false;
  std::unordered_map<PairKey, long, PairKeyHash> lastRows_;
};

// One beam row. The pass writes only the result cells, so its keys and guards are read
// once. Without an error value in the row or the table nothing can fail and each result
// cell ends holding the BE of its last match, so that match is looked up by key. With
// one, the row is compared pair by pair in the order k, then block, writing each match
// as found, so that the failure ends the pass with the same cells written.
class BeamRow {
 public:
  BeamRow(Worksheet& sheet, long row) : sheet_(sheet), row_(row) {
    for (std::size_t b = 0; b < kLookupBlocks.size(); ++b) {
      const LookupBlock& block = kLookupBlocks[b];
      keys_[b] = {valueAt(sheet, block.firstKey, row), valueAt(sheet, block.secondKey, row)};
      if (!block.guard.empty()) guards_[b] = valueAt(sheet, block.guard, row);
    }
  }

  void lookUp(const LookupTable& table) {
    if (table.holdsError() || holdsError()) {
      lookUpInOrder(table.pairs());
    } else {
      lookUpLastMatches(table);
    }
  }

 private:
  bool holdsError() const {
    return std::any_of(keys_.begin(), keys_.end(),
                       [](const KeyPair& p) { return p.holdsError(); }) ||
           std::any_of(guards_.begin(), guards_.end(),
                       [](const CellValue& g) { return g.isError(); });
  }

  void lookUpInOrder(const std::vector<KeyPair>& pairs) {
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      for (std::size_t b = 0; b < kLookupBlocks.size() && reaches(b); ++b) {
        if (keys_[b].matches(pairs[k])) writeResult(b, kFirstLookupRow + static_cast<long>(k));
      }
    }
  }

  void lookUpLastMatches(const LookupTable& table) {
    for (std::size_t b = 0; b < kLookupBlocks.size() && reaches(b); ++b) {
      if (const auto k = table.lastMatch(keys_[b])) writeResult(b, *k);
    }
  }

  // The guard is tested where the lookup first reaches the block; the answer holds after.
  bool reaches(std::size_t block) {
    std::optional<bool>& filled = guardFilled_[block];
    if (!filled) filled = kLookupBlocks[block].guard.empty() || !isBlank(guards_[block]);
    return *filled;
  }

  void writeResult(std::size_t block, long lookupRow) {
    setValueAt(sheet_, kLookupBlocks[block].result, row_, valueAt(sheet_, "be", lookupRow));
  }

  Worksheet& sheet_;
  long row_;
  std::array<KeyPair, kLookupBlocks.size()> keys_;
  std::array<CellValue, kLookupBlocks.size()> guards_;
  std::array<std::optional<bool>, kLookupBlocks.size()> guardFilled_;
};

}  // namespace

void beamMatch() {
  Worksheet& sheet =
      links::attachWorkbook(links::kZendavoWorkbook).worksheet(workbook::BeamDrawingSheet);
  for (std::string_view results : kMatchResults) sheet.range(results).clear();
  const long kEnd = countBound(sheet, {workbook::BeamDrawingSheet, "BC44"}, kFirstLookupRow);
  // Two rows a beam.
  const long last = countBound(sheet, {workbook::BeamDrawingSheet, "H1"}, 66, 2);
  const LookupTable table(sheet, kEnd);
  for (long i = kFirstBeamRow; i <= last; i += 2) {
    if (!isBlank(valueAt(sheet, kBeamGate, i))) BeamRow(sheet, i).lookUp(table);
  }
}

}  // namespace workbook
