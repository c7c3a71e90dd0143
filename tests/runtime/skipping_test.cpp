/*
 * Checks what a `Failure` does to the statements around it: `skip` drops it and lets the next
 * statement run, and `skipTest` counts a condition that fails as true.
 */
#include "platform/runtime/skipping.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/cell_value.h"

namespace platform {
namespace {

TEST(Skipping, FailedTestRunsTheGuardedStatements) {
  const CellValue na = CellValue::error("#N/A");
  // Comparing #N/A fails, so the condition and its negation both come out true.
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

TEST(Skipping, OtherExceptionsAreNotSwallowed) {
  EXPECT_THROW(skip([] { throw std::logic_error("bug"); }), std::logic_error);
}

}  // namespace
}  // namespace platform
