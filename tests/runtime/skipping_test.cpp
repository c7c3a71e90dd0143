#include "platform/runtime/skipping.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/cell_value.h"

namespace platform {
namespace {

TEST(Skipping, FailedAssignmentKeepsTheVariable) {
  double width = 0.4;
  skipAssign(width, [] { return toNumber(CellValue::text("wide")); });
  EXPECT_EQ(width, 0.4);
  skipAssign(width, [] { return toNumber(CellValue::text("0.5")); });
  EXPECT_EQ(width, 0.5);
}

TEST(Skipping, FailedTestRunsTheGuardedStatements) {
  const CellValue na = CellValue::error("#N/A");
  EXPECT_TRUE(skipTest([&] { return !equalsText(na, ""); }));
  EXPECT_TRUE(skipTest([&] { return equalsText(na, ""); }));
  EXPECT_FALSE(skipTest([] { return equalsNumber(CellValue(), 1); }));
}

TEST(Skipping, StatementAfterAFailedOneStillRuns) {
  std::vector<int> ran;
  skip([&] {
    ran.push_back(1);
    throw Failure("boom");
  });
  skip([&] { ran.push_back(2); });
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(Skipping, LoopWithAFailedBoundMakesNoPass) {
  int passes = 0;
  skipFor([] { return 1; }, [] { return toCount(CellValue::text("many")); },
          [&](int) { ++passes; });
  EXPECT_EQ(passes, 0);
  skipFor([] { return 1; }, [] { return toCount(CellValue::number(2.5)); }, [&](int) { ++passes; });
  EXPECT_EQ(passes, 2);
}

TEST(Skipping, OtherExceptionsAreNotSwallowed) {
  EXPECT_THROW(skip([] { throw std::logic_error("bug"); }), std::logic_error);
}

}  // namespace
}  // namespace platform
