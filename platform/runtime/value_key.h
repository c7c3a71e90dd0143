#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/runtime/cell_value.h"

namespace platform {

// Cell values as hash keys, for looking values up by `sameValue` in a table instead of
// comparing with every row: `sameValue(a, b)` holds exactly when `keyOf(b)` is one of
// `matchingKeys(a)`. Cells hold finite numbers only.
struct ValueKey {
  enum class Kind { Empty, Number, Text };
  Kind kind = Kind::Empty;
  double number = 0;
  std::string text;
  bool operator==(const ValueKey&) const = default;
};

struct ValueKeyHash {
  std::size_t operator()(const ValueKey& key) const;
};

// The key a value is filed under; an error value fails.
ValueKey keyOf(const CellValue& value);

// The keys of all the values equal to `value`; an error value fails.
std::vector<ValueKey> matchingKeys(const CellValue& value);

// One key that every value equal to `value` shares with it: empty, 0 and the empty text all
// give the empty key, though 0 and the empty text differ. `sameValue(a, b)` implies
// `sharedKeyOf(a) == sharedKeyOf(b)`, not the other way round. An error value fails.
ValueKey sharedKeyOf(const CellValue& value);

}  // namespace platform
