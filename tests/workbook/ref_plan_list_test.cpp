/*
 * Checks the pass that turns a column of levels into a list naming each run of equal levels once.
 * Levels go into GN from row 2 and their count into GP3; the pass then writes GO, which the tests
 * read back. Old entries are planted in GO first, so the cases also show that the former list is
 * cleared.
 */
#include <string>
#include <vector>

#include "platform/runtime/failure.h"
#include "tests/workbook/pass_fixture.h"
#include "workbook/plancolumn.h"

namespace passtest {
namespace {

constexpr int kReferencePlanSheet = 21;

class RefPlanList : public PassTest {
 protected:
  // Levels from GN2 down, with their count in GP3, and a stale list in GO.
  Worksheet& levels(const CellValue& count, const std::vector<CellValue>& values) {
    Worksheet& sheet = installSheet(kReferencePlanSheet, R"(
      GO1 = "stale"
      GO2 = "stale"
      GO9 = "stale"
    )");
    put(sheet, "GP3", count);
    for (std::size_t i = 0; i < values.size(); ++i) {
      put(sheet, "GN" + std::to_string(2 + i), values[i]);
    }
    return sheet;
  }

  // GO1 to GO8.
  std::vector<CellValue> list(Worksheet& sheet) {
    std::vector<CellValue> result;
    for (int row = 1; row <= 8; ++row) result.push_back(at(sheet, "GO" + std::to_string(row)));
    return result;
  }
};

TEST_F(RefPlanList, WritesEachRunOfLevelsOnceLeavingOut888) {
  const CellValue e;
  // The levels 3, 3, 888, 6.5, 6.5, 9 give 3, 6.5, 9 from GO2 down, with GO1 left empty. A first
  // level of 0 is written to GO1 instead, and the next level follows in GO2. The text 888 is left
  // out just as the number is.
  const struct {
    const char* name;
    CellValue count;
    std::vector<CellValue> levels;
    std::vector<CellValue> list;
  } cases[] = {
      {"runs and a left-out row",
       num(6),
       {num(3), num(3), num(888), num(6.5), num(6.5), num(9)},
       {e, num(3), num(6.5), num(9), e, e, e, e}},
      {"888 does not break a run",
       num(3),
       {num(3), num(888), num(3)},
       {e, num(3), e, e, e, e, e, e}},
      {"a first level of 0 goes to GO1",
       num(3),
       {num(0), num(0), num(4)},
       {num(0), num(4), e, e, e, e, e, e}},
      {"a number and its text differ, and the text is written as its number",
       num(2),
       {num(3), text("3")},
       {e, num(3), num(3), e, e, e, e, e}},
      {"the count bounds the rows read",
       num(2),
       {num(1), num(2), num(3)},
       {e, num(1), num(2), e, e, e, e, e}},
      {"all left out", num(2), {num(888), text("888")}, {e, e, e, e, e, e, e, e}},
      {"no count", CellValue(), {num(1)}, {e, e, e, e, e, e, e, e}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Worksheet& sheet = levels(c.count, c.levels);
    workbook::refPlanList();
    EXPECT_EQ(list(sheet), c.list);
    // GO9 lies below the eight cells compared, so its old entry is checked apart.
    EXPECT_EQ(at(sheet, "GO9"), CellValue());
  }
}

TEST_F(RefPlanList, FailuresEndThePass) {
  // A count of 32767 still fits 16 bits by itself, yet the pass is expected to fail there already.
  expectFailures(kReferencePlanSheet,
                 {{"count not a number", "GP3 = \"six\"\nGN2 = 1"},
                  {"count beyond 16 bits", "GP3 = 32767\nGN2 = 1"},
                  {"a level that is no number", "GP3 = 1\nGN2 = \"first floor\""},
                  {"a level holding an error value", "GP3 = 1\nGN2 = #N/A"}},
                 workbook::refPlanList);
}

}  // namespace
}  // namespace passtest
