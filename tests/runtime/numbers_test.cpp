#include "platform/runtime/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/failure.h"

namespace platform {
namespace {

TEST(NumberText, GeneralForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.57 * 100, "57"},
      {0.035 * 100, "3.5"},
      {0.014 * 100, "1.4"},
      {40, "40"},
      {1E+16, "1E+16"},
      {1E+15, "1E+15"},
      {123456789012345, "123456789012345"},
      {0.35, "0.35"},
      {-0.0, "0"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.3"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {1.5e20, "1.5E+20"},
      {2.0 / 3.0, "0.666666666666667"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, NonFiniteFails) {
  EXPECT_THROW(numberText(std::numeric_limits<double>::infinity()), Failure);
  EXPECT_THROW(numberText(std::nan("")), Failure);
}

TEST(ParseNumber, ReadsOnlyPlainNumbers) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {" 12 ", 12},  {"1e3", 1000}, {"2.5E-2", 0.025}, {"-4.5", -4.5}, {"+.5", 0.5}, {"5.", 5},
      {"12a", {}},   {"", {}},      {" ", {}},         {"1,000", {}},  {"0x10", {}}, {"1e", {}},
      {"1.2.3", {}}, {".", {}},     {"$5", {}},        {"inf", {}},    {"nan", {}},  {"1e999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  const struct {
    double value;
    int decimals;
    double rounded;
  } cases[] = {
      {4.5, 0, 4},      {5.5, 0, 6},       {-2.5, 0, -2},  {2.4999, 0, 2},     {11.25, 1, 11.2},
      {11.75, 1, 11.8}, {0.15, 1, 0.2},    {0.25, 1, 0.2}, {-11.25, 1, -11.2}, {0.05, 1, 0},
      {0.06, 1, 0.1},   {3.14159, 1, 3.1}, {1.25, 1, 1.2}, {1.35, 1, 1.4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundHalfEven(c.value, c.decimals), c.rounded) << c.value << " " << c.decimals;
  }
}

TEST(Rounding, WholePartRoundsDown) {
  EXPECT_EQ(wholePart(2.7), 2);
  EXPECT_EQ(wholePart(-2.5), -3);
  EXPECT_EQ(wholePart(3), 3);
}

TEST(Conversion, SixteenBitCounts) {
  EXPECT_EQ(toInt16(4.5), 4);
  EXPECT_EQ(toInt16(5.5), 6);
  EXPECT_EQ(toInt16(-2.5), -2);
  EXPECT_EQ(toInt16(32767.4), 32767);
  EXPECT_EQ(toInt16(-32768.5), -32768);
  EXPECT_THROW(toInt16(32767.5), Failure);
  EXPECT_THROW(toInt16(-32769), Failure);
  EXPECT_THROW(toInt16(std::nan("")), Failure);
}

TEST(Arithmetic, DivisionByZeroAndOverflowFail) {
  EXPECT_EQ(divide(1, 4), 0.25);
  EXPECT_THROW(divide(1, 0), Failure);
  EXPECT_THROW(divide(1e308, 1e-308), Failure);
  EXPECT_THROW(checkedResult(1e308 * 10), Failure);
}

}  // namespace
}  // namespace platform
