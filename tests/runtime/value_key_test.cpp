/*
 * Checks that lookup by key finds the same cells as comparing with `sameValue`. `keyOf` gives the
 * key of one value, `matchingKeys` lists the keys of what a value equals, and `sharedKeyOf` gives
 * equal values one common key. The first two tests run over all ordered pairs of one table.
 */
#include "platform/runtime/value_key.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/runtime/failure.h"

namespace platform {
namespace {

// Holds no error value, because making a key from one throws.
const CellValue kValues[] = {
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

// Every pair of the table: the keys agree with `sameValue`.
TEST(ValueKey, MatchingKeysAgreeWithSameValue) {
  for (const CellValue& a : kValues) {
    const std::vector<ValueKey> keys = matchingKeys(a);
    for (const CellValue& b : kValues) {
      const bool listed = std::find(keys.begin(), keys.end(), keyOf(b)) != keys.end();
      EXPECT_EQ(listed, sameValue(a, b))
          << "kinds " << static_cast<int>(a.kind()) << " and " << static_cast<int>(b.kind()) << ", "
          << toText(a) << " and " << toText(b);
    }
  }
}

// Equal values share their key; 0 and the empty text share it too, though they differ.
TEST(ValueKey, EqualValuesShareTheirSharedKey) {
  for (const CellValue& a : kValues) {
    for (const CellValue& b : kValues) {
      if (sameValue(a, b)) {
        EXPECT_EQ(sharedKeyOf(a), sharedKeyOf(b)) << toText(a) << " and " << toText(b);
      }
    }
  }
  // An equal shared key is therefore no proof of equality; a match under it still has to be
  // confirmed with `sameValue`.
  EXPECT_EQ(sharedKeyOf(CellValue::number(0)), sharedKeyOf(CellValue::text("")));
  EXPECT_NE(sharedKeyOf(CellValue::number(5)), sharedKeyOf(CellValue::text("5")));
  EXPECT_NE(sharedKeyOf(CellValue::text("a")), sharedKeyOf(CellValue::text("A")));
  EXPECT_THROW(sharedKeyOf(CellValue::error("#N/A")), Failure);
}

TEST(ValueKey, EqualKeysHashAlike) {
  // 0 and -0.0 are equal but differ in their bits, so a hash over the raw bytes would part them.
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
