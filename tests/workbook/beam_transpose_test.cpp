/*
 * Runs the beam transpose on a workbook where just a few marker cells are filled, then reads the
 * drawing worksheet back. Markers stand at the corners of both blocks and just outside the areas
 * pasted or cleared, so one table of expected cells shows the turn, the extent and what stays
 * untouched.
 */
#include "tests/workbook/pass_fixture.h"
#include "workbook/plancolumn.h"

namespace passtest {
namespace {

class BeamTranspose : public PassTest {};

TEST_F(BeamTranspose, BothBlocksLandTurnedReachingColumnSwAndRow833) {
  install(onSheet(15, R"(
    EA2 = "ea2"
    EJ2 = "ej2"
    EA510 = "ea510"
    EJ510 = "ej510"
    EA511 = "not copied"
  )") + onSheet(16, R"(
    I28 = "i28"
    ADG28 = "adg28"
    I40 = "i40"
    ADG40 = "adg40"
    PW13 = "cleared"
    PX1 = "pasted over"
    PX13 = "kept"
    SX1 = "kept"
    H834 = "cleared"
    T1785 = "cleared"
    H1786 = "kept"
    U55 = "kept"
  )"));
  workbook::beamTranspose();
  Worksheet& drawing = sheet(16);
  // EA510 lies 508 rows below EA2, so it lands 508 columns right of I1, in SW1. PX1 ends empty
  // because its source, EA433, is empty and is pasted all the same.
  const struct {
    const char* cell;
    CellValue value;
  } expected[] = {
      {"I1", text("ea2")},     {"I10", text("ej2")},   {"SW1", text("ea510")},
      {"SW10", text("ej510")}, {"SX1", text("kept")},  {"PW13", CellValue()},
      {"PX1", CellValue()},    {"PX13", text("kept")}, {"H55", text("i28")},
      {"H833", text("adg28")}, {"T55", text("i40")},   {"T833", text("adg40")},
      {"H834", CellValue()},   {"T1785", CellValue()}, {"H1786", text("kept")},
      {"U55", text("kept")},   {"I28", text("i28")},
  };
  for (const auto& e : expected) EXPECT_EQ(at(drawing, e.cell), e.value) << e.cell;
}

TEST_F(BeamTranspose, AMissingWorksheetEndsThePass) {
  expectFailures(16, {}, workbook::beamTranspose);
}

}  // namespace
}  // namespace passtest
