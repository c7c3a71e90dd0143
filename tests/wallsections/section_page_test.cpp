/*
 * Checks how pages of eight wall sections travel between worksheet 22 and the designer boxes. The
 * grid is transposed: a sheet row is a designer column, with its name from GE in the header and
 * its values from GF to GO in the ten boxes. Loading takes the page number as an argument, while
 * saving reads it from cell GD7, so a save can go to another page than the one loaded. Page p
 * starts at sheet row 7 + 8 * (p - 1), which puts page 3 at row 23.
 */
#include <gmock/gmock.h>

#include "platform/sheet/sheet.h"
#include "tests/wallsections/designer_fixture.h"
#include "wallsections/designer.h"
#include "wallsections/wallsections.h"

namespace {

namespace designer = wallsections::designer;
using platform::CellValue;
using ::testing::HasSubstr;
using wallsections::loadSectionPage;
using wallsections::saveSectionPage;

platform::sheet::Worksheet& wallSheet() {
  return platform::sheet::Application::running()->worksheet(22);
}

// Indexed by box row minus one: row 1 of a designer column is in GF, row 10 in GO.
const char* const kValueColumns[] = {"gf", "gg", "gh", "gi", "gj", "gk", "gl", "gm", "gn", "go"};

std::string at(const char* column, long row) {
  return column + std::to_string(row);
}

TEST_F(DesignerTest, LoadShowsEachCellOfThePageAsTextAndEmptiesRowsPastTheTable) {
  useWorkbook(sections(5));
  const std::pair<const char*, CellValue> cells[] = {
      {"gf7", CellValue::number(16)},
      {"gg7", CellValue::number(0.25)},
      {"gh7", CellValue::text("  8 ")},
      {"gi7", CellValue::truth(true)},
      {"gj7", CellValue::number(123456789012345678.0)},
      {"gk7", CellValue::text("")},
      {"gl7", CellValue::number(1e-7)},
      {"ge9", CellValue()},
  };
  for (const auto& [address, value] : cells) setCell(address, value);
  loadSectionPage(wallSheet(), 1);

  // Numbers are shown with at most 15 significant digits and an exponent of at least two digits,
  // while texts keep their blanks. Rows 8 to 10 were not set above and show what the fixture put
  // there.
  const std::string firstColumn[] = {
      "16", "0.25",  "  8 ",          "True",          "1.23456789012346E+17",
      "",   "1E-07", valueText(7, 8), valueText(7, 9), valueText(7, 10)};
  EXPECT_EQ(headerText(1), "W1");
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(boxText(1, row), firstColumn[row - 1]) << row;
  EXPECT_EQ(headerText(2), "W2");
  EXPECT_EQ(boxText(2, 6), valueText(8, 6));
  // A section without a name still shows its values.
  EXPECT_EQ(headerText(3), "");
  EXPECT_EQ(boxText(3, 1), valueText(9, 1));
  EXPECT_EQ(headerText(5), "W5");
  EXPECT_EQ(boxText(5, 10), valueText(11, 10));
  // Five sections fill sheet rows 7 to 11, so columns 6 to 8 fall past the table. Their headers
  // become empty too, instead of keeping "No section".
  for (int column = 6; column <= 8; ++column) {
    EXPECT_EQ(headerText(column), "") << column;
    for (int row = 1; row <= 10; ++row) EXPECT_EQ(boxText(column, row), "");
  }
  // Loading page 1 does not record the page number in the sheet.
  EXPECT_EQ(cell("gd7"), CellValue());
}

TEST_F(DesignerTest, LoadOfALaterPageTakesItsEightRows) {
  useWorkbook(sections(20));
  loadSectionPage(wallSheet(), 3);
  // Page 3 begins with section 17 in sheet row 23, so the last of the 20 sections, in row 26,
  // appears in column 4.
  EXPECT_EQ(headerText(1), "W17");
  EXPECT_EQ(boxText(1, 1), valueText(23, 1));
  EXPECT_EQ(headerText(4), "W20");
  EXPECT_EQ(boxText(4, 10), valueText(26, 10));
  EXPECT_EQ(headerText(5), "");
  EXPECT_EQ(boxText(5, 1), "");
}

TEST_F(DesignerTest, LoadStopsAtAnErrorValueAndNamesItsCell) {
  useWorkbook(sections(3));
  setCell("gh8", CellValue::error("#N/A"));
  try {
    loadSectionPage(wallSheet(), 1);
    FAIL() << "an error value was shown";
  } catch (const platform::Failure& failure) {
    EXPECT_THAT(failure.what(), HasSubstr("cell GH8"));
    EXPECT_THAT(failure.what(), HasSubstr("#N/A"));
  }
  // GH8 belongs to row 3 of column 2. Boxes filled before the failure keep their new text, so a
  // failed load leaves the page partly shown.
  EXPECT_EQ(boxText(2, 2), valueText(8, 2));
  EXPECT_EQ(boxText(2, 3), "");
}

// Page 1 of 32 sections loaded, with the boxes then typed over.
class SaveTest : public DesignerTest {
 protected:
  void SetUp() override {
    DesignerTest::SetUp();
    useWorkbook(sections(32));
    loadSectionPage(wallSheet(), 1);
  }
  void typeColumn(int column, const std::string& prefix) {
    for (int row = 1; row <= 10; ++row) type(column, row, prefix + std::to_string(row));
  }
};

TEST_F(SaveTest, WritesEachNamedColumnAsTextsIntoThePageThatSectionPageNames) {
  struct Case {
    CellValue page;
    long firstRow;
  };
  const Case cases[] = {{CellValue::number(1), 7},
                        {CellValue::number(3), 23},
                        {CellValue::text("2"), 15},
                        {CellValue::text(" 2 "), 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstRow);
    // A new workbook for each case keeps the writes of the previous page out of the checks.
    useWorkbook(sections(32));
    setCell("gd7", c.page);
    for (int column = 1; column <= 8; ++column)
      typeColumn(column, "c" + std::to_string(column) + "r");
    saveSectionPage(wallSheet());
    for (int column = 1; column <= 8; ++column)
      for (int row = 1; row <= 10; ++row)
        EXPECT_EQ(cell(at(kValueColumns[row - 1], c.firstRow + column - 1)),
                  CellValue::text("c" + std::to_string(column) + "r" + std::to_string(row)));
    // The first row of the next page must still hold its number, which shows that the save stops
    // after eight rows.
    EXPECT_EQ(cell(at("gf", c.firstRow + 8)),
              CellValue::number(std::stod(valueText(c.firstRow + 8, 1))));
    // Names are not written back: row 23 is still W17, although SetUp loaded page 1.
    EXPECT_EQ(cell(at("ge", c.firstRow)), CellValue::text("W" + std::to_string(c.firstRow - 6)));
    EXPECT_EQ(cell("gd7"), c.page);
  }
}

TEST_F(SaveTest, PassesWhatIsTypedAndSkipsColumnsWithoutAName) {
  setCell("gd7", CellValue::number(1));
  type(1, 1, "50");
  type(1, 2, "");
  type(1, 3, " 16 ");
  type(1, 4, "abc");
  designer::header(2).setText("");
  typeColumn(2, "unnamed");
  designer::header(3).setText(" ");
  saveSectionPage(wallSheet());

  // A number typed is stored as that number, blanks around it or not.
  EXPECT_EQ(cell("gf7"), CellValue::number(50));
  // An emptied box is stored as an empty text, not as an empty cell.
  EXPECT_EQ(cell("gg7"), CellValue::text(""));
  EXPECT_EQ(cell("gh7"), CellValue::number(16));
  EXPECT_EQ(cell("gi7"), CellValue::text("abc"));
  // Numbers that were only shown are written back as the same numbers.
  EXPECT_EQ(cell("gj7"), CellValue::number(std::stod(valueText(7, 5))));
  for (int row = 1; row <= 10; ++row)
    EXPECT_EQ(cell(at(kValueColumns[row - 1], 8)), CellValue::number(std::stod(valueText(8, row))));
  EXPECT_EQ(cell("gf9"), CellValue::number(std::stod(valueText(9, 1))));
}

TEST_F(SaveTest, WritesNothingWhileSectionPageIsBlank) {
  typeColumn(1, "typed");
  // A blank page cell makes the save return without a failure, unlike the invalid pages in the
  // next test.
  for (const CellValue& blank : {CellValue(), CellValue::text("")}) {
    setCell("gd7", blank);
    saveSectionPage(wallSheet());
    EXPECT_EQ(cell("gf7"), CellValue::number(std::stod(valueText(7, 1))));
    EXPECT_EQ(cell("gd7"), blank);
  }
}

TEST_F(SaveTest, RefusesAPageThatIsNoWholeNumberFromOneBeforeWritingAnything) {
  typeColumn(1, "typed");
  const CellValue pages[] = {CellValue::text("abc"), CellValue::error("#N/A"),
                             CellValue::number(0),   CellValue::number(-1),
                             CellValue::number(2.5), CellValue::number(1e20)};
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    setCell("gd7", pages[i]);
    try {
      saveSectionPage(wallSheet());
      // ADD_FAILURE lets the loop go on to the remaining pages, where FAIL would leave the test.
      ADD_FAILURE() << "page " << i << " was taken";
    } catch (const platform::Failure& failure) {
      EXPECT_THAT(failure.what(), HasSubstr("cell GD7"));
    }
    // Rows 7 and 15 start pages 1 and 2, so a page of 2.5 cut down to 2 would show up in row 15.
    for (long row : {1L, 7L, 15L}) EXPECT_NE(cell(at("gf", row)), CellValue::text("typed1"));
  }
}

}  // namespace
