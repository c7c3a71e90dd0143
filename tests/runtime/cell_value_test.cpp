/*
 * Pins down how cell values convert to numbers, counts and text, and how they compare. Conversions
 * and comparisons are lenient where a cell is empty, but an error value such as #N/A fails in each
 * of them. Equality of the stored values is stricter: it keeps kinds apart that the comparisons
 * treat as equal.
 */
#include "platform/runtime/cell_value.h"

#include <gtest/gtest.h>

#include "platform/runtime/failure.h"

namespace platform {
namespace {

const CellValue kEmpty;
CellValue num(double v) {
  return CellValue::number(v);
}
CellValue txt(const char* v) {
  return CellValue::text(v);
}
const CellValue kNa = CellValue::error("#N/A");

TEST(CellValue, InArithmetic) {
  EXPECT_EQ(toNumber(kEmpty), 0);
  EXPECT_EQ(toNumber(num(2.5)), 2.5);
  EXPECT_EQ(toNumber(txt(" 12 ")), 12);
  // True counts as -1, not 1.
  EXPECT_EQ(toNumber(CellValue::truth(true)), -1);
  EXPECT_THROW(toNumber(txt("12a")), Failure);
  // Empty text fails although an empty cell counts as 0.
  EXPECT_THROW(toNumber(txt("")), Failure);
  EXPECT_THROW(toNumber(kNa), Failure);
}

TEST(CellValue, CountsConvertHalvesToEven) {
  EXPECT_EQ(toCount(kEmpty), 0);
  EXPECT_EQ(toCount(num(4.5)), 4);
  EXPECT_EQ(toCount(txt("5.5")), 6);
  // The half goes to the even 32768, one above the largest 16-bit signed count.
  EXPECT_THROW(toCount(num(32767.5)), Failure);
  EXPECT_THROW(toCount(txt("six")), Failure);
}

TEST(CellValue, AsText) {
  EXPECT_EQ(toText(kEmpty), "");
  // In doubles the product falls just short of 57, so the text must round it.
  EXPECT_EQ(toText(num(0.57 * 100)), "57");
  EXPECT_EQ(toText(txt("50")), "50");
  EXPECT_EQ(toText(CellValue::truth(false)), "False");
  EXPECT_THROW(toText(kNa), Failure);
}

TEST(CellValue, ComparedWithProgramConstants) {
  EXPECT_TRUE(equalsNumber(kEmpty, 0));
  EXPECT_TRUE(equalsText(kEmpty, ""));
  EXPECT_TRUE(equalsText(txt(""), ""));
  EXPECT_FALSE(equalsText(num(0), ""));
  EXPECT_TRUE(equalsText(num(0), "0"));
  EXPECT_TRUE(equalsNumber(txt("50"), 50));
  EXPECT_FALSE(equalsText(txt("Abc"), "abc"));
  EXPECT_EQ(compareWithNumber(num(3), 888), -1);
  EXPECT_THROW(equalsNumber(txt("x"), 1), Failure);
  EXPECT_THROW(equalsNumber(kNa, 1), Failure);
  EXPECT_THROW(equalsText(kNa, ""), Failure);
}

// Numbers sort before text, even 1e9 before "". An empty cell equals both 0 and "", though these
// two differ, so the order is not transitive across empty cells.
TEST(CellValue, TwoCellValues) {
  const struct {
    CellValue a, b;
    int order;
  } cases[] = {
      {num(5), num(5), 0},      {num(4), num(5), -1},    {num(5), txt("5"), -1},
      {txt("5"), num(5), 1},    {num(1e9), txt(""), -1}, {txt("a"), txt("b"), -1},
      {txt("B"), txt("a"), -1}, {kEmpty, num(0), 0},     {kEmpty, txt(""), 0},
      {kEmpty, kEmpty, 0},      {kEmpty, num(-1), 1},    {txt(""), num(0), 1},
      {kEmpty, txt("a"), -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare(c.a, c.b), c.order) << toText(c.a) << " vs " << toText(c.b);
  }
  EXPECT_THROW(compare(kNa, num(1)), Failure);
  EXPECT_THROW(compare(txt("a"), kNa), Failure);
}

TEST(CellValue, StoredKindsStayApart) {
  EXPECT_NE(num(50), txt("50"));
  EXPECT_NE(kEmpty, txt(""));
  EXPECT_EQ(kNa, CellValue::error("#N/A"));
}

}  // namespace
}  // namespace platform
