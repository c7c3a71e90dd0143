#include "platform/runtime/value_key.h"

#include <functional>

namespace platform {

std::size_t ValueKeyHash::operator()(const ValueKey& key) const {
  const std::size_t kind = static_cast<std::size_t>(key.kind);
  return (std::hash<double>()(key.number) * 31 + std::hash<std::string>()(key.text)) * 3 + kind;
}

ValueKey keyOf(const CellValue& value) {
  if (value.isEmpty()) return {};
  if (value.isText()) return {ValueKey::Kind::Text, 0, std::string(value.textValue())};
  // A truth value counts as -1 or 0 beside a number; an error value fails here.
  const double number = toNumber(value);
  return {ValueKey::Kind::Number, number == 0 ? 0.0 : number, {}};
}

std::vector<ValueKey> matchingKeys(const CellValue& value) {
  const ValueKey key = keyOf(value);
  const ValueKey empty;
  const ValueKey zero{ValueKey::Kind::Number, 0, {}};
  const ValueKey emptyText{ValueKey::Kind::Text, 0, ""};
  // An empty value equals 0 and the empty text, which differ from each other.
  if (key == empty) return {empty, zero, emptyText};
  if (key == zero || key == emptyText) return {key, empty};
  return {key};
}

ValueKey sharedKeyOf(const CellValue& value) {
  const std::vector<ValueKey> keys = matchingKeys(value);
  // Only the empty-like values match more than themselves, and they all match the empty key.
  return keys.size() > 1 ? ValueKey{} : keys.front();
}

}  // namespace platform
