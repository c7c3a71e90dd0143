/*
 * Checks the pass that packs the beam rows of worksheet 15 and then rearranges the packed block.
 * Rows with a filled AH are pasted without gaps at AW or FJ, as cell AG1 decides. Cell BG1 then
 * chooses the second step: up to 5, rows marked 50 in BI exchange two triples of columns; above 5,
 * columns AY to BE are replaced by FA to FG. Each source text names the column it should land in
 * and its source row, so a misplaced cell shows where it came from.
 */
#include <string>
#include <tuple>

#include "platform/runtime/failure.h"
#include "tests/workbook/pass_fixture.h"
#include "workbook/plancolumn.h"

namespace passtest {
namespace {

constexpr int kBeamResultsSheet = 15;

// AH..AP of rows 1 to 6: a header, then beams in rows 2, 4, 5 and 6; row 3 has a blank AH.
// AJ..AP of a row hold "<letters of their place after the paste><row>", such as "ay4".
constexpr const char* kBeamRows = R"(
  AH1 = "beam"
  AI1 = "h"
  AH2 = "B2"
  AH4 = "B4"
  AH5 = "B5"
  AH6 = "B6"
  BJ2 = "j2"
  BJ4 = "j4"
)";

class BeamFilter : public PassTest {
 protected:
  Worksheet& results(const CellValue& mode) {
    Worksheet& sheet = installSheet(kBeamResultsSheet, kBeamRows);
    put(sheet, "AG1", mode);
    const char* placed[] = {"ay", "az", "ba", "bb", "bc", "bd", "be"};
    for (long row = 2; row <= 6; ++row) {
      for (int c = 0; c < 7; ++c) {
        // Column 36 is AJ, so the seven texts fill AJ to AP. Row 3 gets them too, although its AH
        // is blank, so a row that slips through the filter would be noticed.
        sheet.cells(row, 36 + c).setValue(text(placed[c] + std::to_string(row)));
      }
    }
    return sheet;
  }

  // The block pasted at `column`: header, B2, B4, B5, B6.
  void expectFilteredBlockAt(Worksheet& sheet, const std::string& column) {
    EXPECT_EQ(at(sheet, column + "1"), text("beam"));
    EXPECT_EQ(at(sheet, column + "2"), text("B2"));
    EXPECT_EQ(at(sheet, column + "3"), text("B4"));
    EXPECT_EQ(at(sheet, column + "4"), text("B5"));
    EXPECT_EQ(at(sheet, column + "5"), text("B6"));
    // Five rows pass the filter, header included, so a filled sixth row would mean that the blank
    // row came along.
    EXPECT_EQ(at(sheet, column + "6"), CellValue());
  }
};

TEST_F(BeamFilter, TheModeCellChoosesWhereTheFilteredRowsLandAndWhatFollows) {
  const struct {
    CellValue mode;
    // True when AG1 counts as zero, as an empty cell and the text "0" also do. The block then goes
    // to AW and BJ is copied to BK; otherwise it goes to FJ and BK is only cleared.
    bool zero;
  } cases[] = {{CellValue(), true}, {num(0), true}, {text("0"), true}, {num(1), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.mode));
    Worksheet& sheet = results(c.mode);
    put(sheet, "BG1", num(5));
    put(sheet, "BE4000", text("stale"));
    put(sheet, "FR4000", text("stale"));
    put(sheet, "BK4000", text("stale"));
    workbook::beamFilter();
    expectFilteredBlockAt(sheet, c.zero ? "AW" : "FJ");
    EXPECT_EQ(at(sheet, c.zero ? "BE4000" : "FR4000"), CellValue());
    // Only the chosen target area is cleared, so old contents of the other one survive.
    EXPECT_EQ(at(sheet, c.zero ? "FR4000" : "BE4000"), text("stale"));
    EXPECT_EQ(at(sheet, "BK4000"), CellValue());
    EXPECT_EQ(at(sheet, "BK2"), c.zero ? text("j2") : CellValue());
    EXPECT_EQ(at(sheet, "BK4"), c.zero ? text("j4") : CellValue());
  }
}

TEST_F(BeamFilter, ASavedFilterIsSwitchedOffAndNoFilterIsLeft) {
  Worksheet& sheet = results(num(0));
  put(sheet, "BG1", num(5));
  put(sheet, "BJ5", text("j5"));
  // As if saved with the workbook: a filter that hides rows 3 and 6, whose BJ is blank.
  sheet.range("BJ1:BJ3000").autoFilter(1, "<>");
  workbook::beamFilter();
  expectFilteredBlockAt(sheet, "AW");
  EXPECT_EQ(at(sheet, "BK3"), CellValue()) << "column BJ copied with its blank row";
  EXPECT_EQ(at(sheet, "BK4"), text("j4"));
  // Copying a filtered range leaves out hidden rows. If row 3 were still hidden, B4 would land in
  // ZZ3 instead of ZZ4.
  sheet.range("AH1:AH5").copy();
  sheet.range("ZZ1").pasteSpecialValues();
  EXPECT_EQ(at(sheet, "ZZ3"), CellValue());
  EXPECT_EQ(at(sheet, "ZZ4"), text("B4")) << "every row is visible after the pass";
}

TEST_F(BeamFilter, NoBeamRowStillPastesTheHeader) {
  Worksheet& sheet = installSheet(kBeamResultsSheet, R"(
    AG1 = 1
    AH1 = "beam"
    AI2 = "no beam"
  )");
  workbook::beamFilter();
  EXPECT_EQ(at(sheet, "FJ1"), text("beam"));
  // AI lands in FK, so "no beam" would appear here if row 2 passed with its blank AH.
  EXPECT_EQ(at(sheet, "FK2"), CellValue());
}

TEST_F(BeamFilter, RowsMarkedFiftyExchangeTheirTriplesUpToTheRowCount) {
  // An empty or negative BG1 exchanges just as 5 does.
  for (const CellValue& mode : {num(5), CellValue(), num(-1)}) {
    SCOPED_TRACE(::testing::PrintToString(mode));
    Worksheet& sheet = results(num(0));
    put(sheet, "BG1", mode);
    // 2.5 + 1 goes to the even 4: rows 2 to 4 are tested.
    put(sheet, "AV1", num(2.5));
    put(sheet, "BI2", num(49));
    put(sheet, "BI3", num(50));
    put(sheet, "BI4", text("50"));
    put(sheet, "BI5", num(50));
    workbook::beamFilter();
    // Source rows 2, 4, 5, 6 land in rows 2 to 5 of the block; BI marks the block's rows.
    for (const auto& [row, source, exchanged] :
         {std::tuple{2L, 2L, false}, {3L, 4L, true}, {4L, 5L, true}, {5L, 6L, false}}) {
      const std::string r = std::to_string(row), s = std::to_string(source);
      // AY to BA change places with BC to BE around BB, which stays. Block row 3 holds source row
      // 4, so AY3 becomes "bc4" and BC3 becomes "ay4". Row 5 is marked 50 as well but lies past
      // the last tested row.
      EXPECT_EQ(at(sheet, "AY" + r), text((exchanged ? "bc" : "ay") + s)) << "row " << row;
      EXPECT_EQ(at(sheet, "BA" + r), text((exchanged ? "be" : "ba") + s)) << "row " << row;
      EXPECT_EQ(at(sheet, "BB" + r), text("bb" + s)) << "row " << row;
      EXPECT_EQ(at(sheet, "BC" + r), text((exchanged ? "ay" : "bc") + s)) << "row " << row;
      EXPECT_EQ(at(sheet, "BE" + r), text((exchanged ? "ba" : "be") + s)) << "row " << row;
    }
  }
}

TEST_F(BeamFilter, AboveFiveTheBlockIsReplacedInsteadOfExchanged) {
  for (const CellValue& mode : {num(6), num(5.5)}) {
    SCOPED_TRACE(::testing::PrintToString(mode));
    Worksheet& sheet = results(num(0));
    put(sheet, "BG1", mode);
    put(sheet, "AV1", num(3));
    // With AV1 at 3 this mark would exchange row 3 if BG1 were 5 or less, so the checks below also
    // show that no exchange takes place.
    put(sheet, "BI3", num(50));
    put(sheet, "FA2", text("fa2"));
    put(sheet, "FD3", text("fd3"));
    put(sheet, "FG5510", text("fg5510"));
    put(sheet, "FG5511", text("not copied"));
    workbook::beamFilter();
    EXPECT_EQ(at(sheet, "AY2"), text("fa2"));
    // Blank source cells overwrite too: FA3 is empty, so the filtered text in AY3 disappears.
    EXPECT_EQ(at(sheet, "AY3"), CellValue());
    EXPECT_EQ(at(sheet, "BB3"), text("fd3"));
    EXPECT_EQ(at(sheet, "BE5510"), text("fg5510"));
    EXPECT_EQ(at(sheet, "BE5511"), CellValue());
    EXPECT_EQ(at(sheet, "AW3"), text("B4")) << "columns AW and AX keep the filtered rows";
  }
}

TEST_F(BeamFilter, FailuresEndThePass) {
  // The count is raised by one, so 32767 becomes 32768 and no longer fits 16 signed bits. With AV1
  // at 1 the tested rows end at row 2, which is why the bad marks are in BI2.
  expectFailures(kBeamResultsSheet,
                 {{"mode not a number", "AG1 = \"zero\""},
                  {"exchange mode not a number", "BG1 = \"five\""},
                  {"row count not a number", "AV1 = \"three\""},
                  {"row count beyond 16 bits", "AV1 = 32767"},
                  {"a mark that is no number", "AV1 = 1\nBI2 = \"fifty\""},
                  {"a mark holding an error value", "AV1 = 1\nBI2 = #VALUE!"}},
                 workbook::beamFilter);
}

}  // namespace
}  // namespace passtest
