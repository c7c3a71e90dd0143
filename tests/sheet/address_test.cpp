/*
 * Checks that cell and range addresses parse into areas of numbers, that malformed or out-of-range
 * ones throw, and that column letters convert to numbers and back.
 */
#include <gtest/gtest.h>

#include "platform/runtime/failure.h"
#include "platform/sheet/address.h"

namespace platform::sheet {
namespace {

struct AddressCase {
  const char* text;
  // Order is first row, first column, last row, last column, counted from 1: "I28:Adg40" is {28,
  // 9, 40, 787}, since ADG is 1*676 + 4*26 + 7. Swapped corners are put in order.
  Area area;
};

TEST(Address, ReadsCellsRectanglesAndWholeColumnsInAnyCase) {
  const AddressCase cases[] = {
      {"A1", {1, 1, 1, 1}},
      {"aq15", {15, 43, 15, 43}},
      {"Aq15", {15, 43, 15, 43}},
      {"$AH$1", {1, 34, 1, 34}},
      {"I28:Adg40", {28, 9, 40, 787}},
      {"ea2:Ej510", {2, 131, 510, 140}},
      {"$AH$1:$AH$3000", {1, 34, 3000, 34}},
      {"R:r", {1, 18, kMaxRows, 18}},
      {"aw:be", {1, 49, kMaxRows, 57}},
      {"GO:GO", {1, 197, kMaxRows, 197}},
      {"B5:A1", {1, 1, 5, 2}},
      {"XFD1048576", {kMaxRows, kMaxColumns, kMaxRows, kMaxColumns}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseAddress(c.text), c.area) << c.text;
}

TEST(Address, RefusesWhatNamesNoCells) {
  // XFE1 and A1048577 lie one past the last column and the last row.
  for (const char* text : {"", "A", "1", "A0", "XFE1", "A1048577", "AAAA1", "A1:", ":A1", "A:1",
                           "A1:B", "A-1", "A1B", "$$A1", "A 1", "A123456789"}) {
    EXPECT_THROW(parseAddress(text), Failure) << text;
  }
}

TEST(Address, ColumnLettersAndNumbersMatch) {
  // Letters have no zero digit, so the length grows after 26 (Z to AA) and after 702 (ZZ to AAA).
  const std::pair<long, const char*> columns[] = {{1, "A"},    {26, "Z"},    {27, "AA"},
                                                  {52, "AZ"},  {53, "BA"},   {517, "SW"},
                                                  {702, "ZZ"}, {703, "AAA"}, {kMaxColumns, "XFD"}};
  for (const auto& [number, letters] : columns) {
    EXPECT_EQ(columnLetters(number), letters);
    EXPECT_EQ(columnNumber(letters), number);
  }
  EXPECT_EQ(cellName(15, 43), "AQ15");
}

}  // namespace
}  // namespace platform::sheet
