#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/runtime/failure.h"
#include "platform/sheet/cell_store.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

class RangeTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::reset(); }
  void TearDown() override { Application::reset(); }

  std::unique_ptr<Workbook> book = Workbook::blank(2);
  Worksheet& sheet = book->worksheet(1);
};

TEST_F(RangeTest, ValueReadsTheTopLeftCellAndWritesEveryCell) {
  sheet.range("b2:c3").setValue(text("v9"));
  EXPECT_EQ(sheet.range("B2:C3").value(), text("v9"));
  EXPECT_EQ(sheet.cell(3, 3), text("v9"));
  EXPECT_TRUE(sheet.cell(4, 3).isEmpty());
  EXPECT_EQ(sheet.cells(3, 2).value(), text("v9"));
  sheet.cells(2, 2).setValue(text(""));
  EXPECT_EQ(sheet.range("B2").value(), text(""));
  sheet.cells(2, 2).setValue(CellValue());
  EXPECT_TRUE(sheet.range("B2").value().isEmpty());
}

// A cell keeps its flags in the bytes its value leaves free: writing any kind of value over
// another, by copy or by move, must leave them as they were.
TEST(CellTest, FlagsSurviveEveryValueWrittenOverTheCell) {
  const std::string longText(40, 'x');  // held outside the value
  const std::vector<CellValue> values = {CellValue(),
                                         num(-2.5),
                                         text("v9"),
                                         text(longText),
                                         CellValue::truth(true),
                                         CellValue::error("#N/A")};
  for (const CellValue& before : values) {
    for (const CellValue& after : values) {
      Cell cell([&] { return before; }, true, true);
      cell.value = after;
      CellValue moved = after;
      Cell other([&] { return after; }, false, true);
      other.value = std::move(moved);
      const Cell copied = cell;
      for (const Cell* held : std::initializer_list<const Cell*>{&cell, &other, &copied}) {
        EXPECT_EQ(held->value, after);
        EXPECT_TRUE(held->fromFile);
        EXPECT_TRUE(held->textFormat);
      }
      EXPECT_TRUE(cell.formula);
      EXPECT_FALSE(other.formula);
    }
  }
}

TEST_F(RangeTest, CellsAndWritesOutsideTheWorksheetFail) {
  EXPECT_THROW(sheet.cells(0, 1), Failure);
  EXPECT_THROW(sheet.cells(1, kMaxColumns + 1), Failure);
  EXPECT_THROW(sheet.cell(kMaxRows + 1, 1), Failure);
  EXPECT_THROW(sheet.setCell(1, 1, num(1.0 / 0.0)), Failure);
  EXPECT_THROW(sheet.setCell(1, 1, text("\xff")), Failure);
  EXPECT_TRUE(sheet.cell(1, 1).isEmpty());
}

TEST_F(RangeTest, CellsWrittenInAnyOrderAreFoundClearedAndCopiedInRowOrder) {
  for (long row : {50, 10, 30, 20, 40, 10}) sheet.setCell(row, 2, num(row));
  sheet.range("B25:B35").clear();
  sheet.range("B1:B60").copy();
  sheet.range("C1").pasteSpecialValues();
  for (long row = 1; row <= 60; ++row) {
    const bool kept = row == 10 || row == 20 || row == 40 || row == 50;
    EXPECT_EQ(sheet.cell(row, 3), kept ? num(row) : CellValue()) << row;
  }
}

TEST_F(RangeTest, WholeColumnClearCostsOnlyTheFilledCells) {
  for (long row = 1; row <= 3000; ++row) {
    sheet.setCell(row, 18, num(row));
    sheet.setCell(row, 19, num(-row));
  }
  sheet.setCell(kMaxRows, 18, text("last"));
  book->saveAs(::testing::TempDir() + "/whole-column.xlsx");
  sheet.range("R:r").clear();
  EXPECT_EQ(cellStore(sheet).touched().size(), 3001u);
  EXPECT_TRUE(sheet.cell(1, 18).isEmpty());
  EXPECT_TRUE(sheet.cell(kMaxRows, 18).isEmpty());
  EXPECT_EQ(sheet.cell(3000, 19), num(-3000));
}

// Column AH from row 1: a header and a mix of filled and blank rows; AI beside it.
void fillFilterSource(Worksheet& sheet) {
  const CellValue ah[] = {text("head"), num(1),      CellValue(), text(""),
                          num(0),       CellValue(), text("x")};
  for (long row = 1; row <= 7; ++row) {
    sheet.setCell(row, 34, ah[row - 1]);
    sheet.setCell(row, 35, num(row * 10));
  }
}

TEST_F(RangeTest, FilterOnNonBlankHidesBlankRowsBelowTheHeader) {
  fillFilterSource(sheet);
  sheet.range("AH:AH").autoFilter();
  EXPECT_FALSE(sheet.rowHidden(3));
  sheet.range("$AH$1:$AH$3000").autoFilter(1, "<>");
  const bool hidden[] = {false, false, true, true, false, true, false, true};
  for (long row = 1; row <= 8; ++row) EXPECT_EQ(sheet.rowHidden(row), hidden[row - 1]) << row;
  EXPECT_FALSE(sheet.rowHidden(3001));
  sheet.range("AH1").autoFilter();
  for (long row = 1; row <= 8; ++row) EXPECT_FALSE(sheet.rowHidden(row)) << row;
}

TEST_F(RangeTest, FilterToggleOnAfterOffRemovesAnyCriterion) {
  fillFilterSource(sheet);
  sheet.range("$AH$1:$AH$3000").autoFilter(1, "<>");
  sheet.range("AH:AH").autoFilter();
  EXPECT_FALSE(sheet.rowHidden(3));
  sheet.range("AH:AH").autoFilter();
  EXPECT_FALSE(sheet.rowHidden(3));
}

TEST_F(RangeTest, FilterRefusesFieldsOutsideTheRangeAndOtherCriteria) {
  EXPECT_THROW(sheet.range("AH1:AI9").autoFilter(3, "<>"), Failure);
  EXPECT_THROW(sheet.range("AH1:AI9").autoFilter(0, "<>"), Failure);
  EXPECT_THROW(sheet.range("AH1:AI9").autoFilter(1, "=5"), Failure);
}

TEST_F(RangeTest, CopyOfFilteredRowsPastesThemPackedTogether) {
  fillFilterSource(sheet);
  sheet.range("$AH$1:$AH$3000").autoFilter(1, "<>");
  sheet.range("AH1:AP3000").copy();
  sheet.range("aw1").pasteSpecialValues();
  const CellValue aw[] = {text("head"), num(1), num(0), text("x"), CellValue()};
  const CellValue ax[] = {num(10), num(20), num(50), num(70), CellValue()};
  for (long row = 1; row <= 5; ++row) {
    EXPECT_EQ(sheet.cell(row, 49), aw[row - 1]) << row;
    EXPECT_EQ(sheet.cell(row, 50), ax[row - 1]) << row;
  }
}

TEST_F(RangeTest, FilterThatFindsNothingStillCopiesTheHeader) {
  sheet.setCell(1, 34, text("head"));
  sheet.setCell(9, 49, num(9));
  sheet.range("$AH$1:$AH$3000").autoFilter(1, "<>");
  sheet.range("AH1:AP3000").copy();
  sheet.range("aw1").pasteSpecialValues();
  EXPECT_EQ(sheet.cell(1, 49), text("head"));
  EXPECT_EQ(sheet.cell(9, 49), num(9)) << "the pasted block is the header row only";
}

TEST_F(RangeTest, TransposedPasteOfTenBy509FillsUpToColumnSW) {
  Worksheet& drawing = book->worksheet(2);
  Worksheet& results = sheet;
  for (long row = 2; row <= 510; ++row) {
    for (long column = 131; column <= 140; ++column) {
      results.setCell(row, column, num(row * 1000 + column));
    }
  }
  drawing.setCell(1, 600, text("beyond"));
  results.range("ea2:Ej510").copy();
  drawing.range("I1").pasteSpecialValues(true);
  EXPECT_EQ(drawing.cell(1, 9), num(2131));
  EXPECT_EQ(drawing.cell(10, 9), num(2140));
  EXPECT_EQ(drawing.range("SW1").value(), num(510131));
  EXPECT_EQ(drawing.range("SW10").value(), num(510140));
  EXPECT_TRUE(drawing.range("SX1").value().isEmpty());
  EXPECT_TRUE(drawing.range("I11").value().isEmpty());
  EXPECT_EQ(drawing.cell(1, 600), text("beyond"));
}

TEST_F(RangeTest, PasteEmptiesWhereTheSourceIsEmptyAndOverlapsSafely) {
  sheet.setCell(1, 1, num(1));
  sheet.setCell(3, 1, num(3));
  for (long row = 1; row <= 4; ++row) sheet.setCell(row, 2, text("old"));
  sheet.range("A1:A3").copy();
  sheet.range("B1").pasteSpecialValues();
  EXPECT_EQ(sheet.cell(1, 2), num(1));
  EXPECT_TRUE(sheet.cell(2, 2).isEmpty());
  EXPECT_EQ(sheet.cell(3, 2), num(3));
  EXPECT_EQ(sheet.cell(4, 2), text("old"));
  sheet.range("A1:B3").copy();
  sheet.range("B2").pasteSpecialValues(true);
  EXPECT_EQ(sheet.cell(2, 2), num(1));
  EXPECT_TRUE(sheet.cell(2, 3).isEmpty());
  EXPECT_EQ(sheet.cell(2, 4), num(3));
  EXPECT_EQ(sheet.cell(3, 2), num(1));
  EXPECT_EQ(sheet.cell(3, 4), num(3));
}

TEST_F(RangeTest, WholeColumnCopyPastesIntoTheNextColumn) {
  sheet.setCell(5, 62, num(5));
  sheet.setCell(kMaxRows, 62, num(7));
  sheet.setCell(9, 63, num(9));
  sheet.range("BJ:BJ").copy();
  sheet.range("BK1").pasteSpecialValues();
  EXPECT_EQ(sheet.cell(5, 63), num(5));
  EXPECT_EQ(sheet.cell(kMaxRows, 63), num(7));
  EXPECT_TRUE(sheet.cell(9, 63).isEmpty());
}

TEST_F(RangeTest, PasteFailsWithoutACopyOrBeyondTheWorksheet) {
  EXPECT_THROW(sheet.range("A1").pasteSpecialValues(), Failure);
  sheet.range("A:A").copy();
  EXPECT_THROW(sheet.range("B2").pasteSpecialValues(), Failure);
  EXPECT_THROW(sheet.range("B1").pasteSpecialValues(true), Failure);
  sheet.range("A1:C1").copy();
  EXPECT_THROW(sheet.range("XFC1").pasteSpecialValues(), Failure);
}

}  // namespace
}  // namespace platform::sheet
