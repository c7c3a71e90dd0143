#include "platform/runtime/value_key.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/runtime/failure.h"

namespace platform {
namespace {

// Every pair of the table: the keys agree with `sameValue`.
TEST(ValueKey, MatchingKeysAgreeWithSameValue) {
  const CellValue values[] = {
      CellValue(),
      CellValue::number(0),
      CellValue::number(-0.0),
      CellValue::number(1),
      CellValue::number(-1),
      CellValue::number(2.5),
      CellValue::text(""),
      CellValue::text("0"),
      CellValue::text("1"),
      CellValue::text("a"),
      CellValue::text("A"),
      CellValue::text(" a"),
      CellValue::truth(true),
      CellValue::truth(false),
  };
  for (const CellValue& a : values) {
    const std::vector<ValueKey> keys = matchingKeys(a);
    for (const CellValue& b : values) {
      const bool listed = std::find(keys.begin(), keys.end(), keyOf(b)) != keys.end();
      EXPECT_EQ(listed, sameValue(a, b))
          << "kinds " << static_cast<int>(a.kind()) << " and " << static_cast<int>(b.kind()) << ", "
          << toText(a) << " and " << toText(b);
    }
  }
}

TEST(ValueKey, EqualKeysHashAlike) {
  EXPECT_EQ(ValueKeyHash()(keyOf(CellValue::number(0))),
            ValueKeyHash()(keyOf(CellValue::number(-0.0))));
  EXPECT_EQ(keyOf(CellValue::truth(true)), keyOf(CellValue::number(-1)));
}

TEST(ValueKey, AnErrorValueFails) {
  EXPECT_THROW(keyOf(CellValue::error("#N/A")), Failure);
  EXPECT_THROW(matchingKeys(CellValue::error("#REF!")), Failure);
}

}  // namespace
}  // namespace platform
