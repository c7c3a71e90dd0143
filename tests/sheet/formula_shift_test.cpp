/*
 * Checks how a formula's text changes when it moves by a number of rows and columns.
 */
#include <gtest/gtest.h>

#include "platform/sheet/formula_shift.h"

namespace platform::sheet {
namespace {

struct ShiftCase {
  const char* formula;
  // Distances moved down and right: with 2 and 3, "$A1+A$1+$A$1" becomes "$A3+D$1+$A$1", as a $
  // pins the part after it.
  long rows, columns;
  const char* moved;
};

TEST(FormulaShift, MovesRelativeReferencesOnly) {
  // Sheet names, quoted texts, function names such as LOG10 and table columns look like references
  // but must stay. A reference pushed past the last row or column becomes #REF!, and even a zero
  // shift puts letters in capitals.
  const ShiftCase cases[] = {
      {"A1*2", 1, 0, "A2*2"},
      {"$A1+A$1+$A$1", 2, 3, "$A3+D$1+$A$1"},
      {"SUM(A1:B2)", 1, 1, "SUM(B2:C3)"},
      {"SUM(A:A)+SUM($B:C)", 5, 1, "SUM(B:B)+SUM($B:D)"},
      {"SUM(1:1)+SUM($2:3)", 1, 9, "SUM(2:2)+SUM($2:4)"},
      {"Sheet2!B7&'My Sheet'!C1", 1, 0, "Sheet2!B8&'My Sheet'!C2"},
      {"AB1!A1", 1, 0, "AB1!A2"},
      {"\"A1 stays\"&A1", 1, 0, "\"A1 stays\"&A2"},
      {"\"say \"\"B2\"\"\"&B2", 1, 0, "\"say \"\"B2\"\"\"&B3"},
      {"LOG10(A1)+ATAN2(B1,1.5E+3)", 1, 0, "LOG10(A2)+ATAN2(B2,1.5E+3)"},
      {"IF(A1>0,TRUE,#N/A)", 1, 0, "IF(A2>0,TRUE,#N/A)"},
      {"Table1[Column A1]+A1", 1, 0, "Table1[Column A1]+A2"},
      {"_xlfn.STDEV.S(A1:A3)", 2, 0, "_xlfn.STDEV.S(A3:A5)"},
      {"a1+xfd1", 0, 0, "A1+XFD1"},
      {"XFD1+A1", 0, 1, "#REF!+B1"},
      {"A1+A1048576", 1, 0, "A2+#REF!"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shiftFormula(c.formula, c.rows, c.columns), c.moved) << c.formula;
  }
}

}  // namespace
}  // namespace platform::sheet
