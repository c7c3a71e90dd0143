/*
 * Covers the plain text form of a workbook, in which an optional sheet count and lines of the form
 * sheet!cell = value stand for its contents. The tests go from value kinds to the default count,
 * then to the faults and their line numbers, and last to a sample file on disk.
 */
#include <gtest/gtest.h>

#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

TEST(CellsReader, ReadsEveryKindOfValueWithComments) {
  // The literals join into one text. A # starts a comment except inside quotes or where it begins
  // an error value, so #DIV/0! is read and the words after it are dropped.
  auto book = Workbook::fromCells(
      "# the sample\n"
      "sheets 22\n"
      "13!AP15 = \"v9\"            # a text\n"
      "13!s1 = 4\n"
      "  13!S2 = -2.5e1 # comment\n"
      "2!X3 = #N/A\n"
      "2!X4 = #DIV/0!   # error then comment\n"
      "14!D22 = TRUE\n"
      "14!D23 = FALSE\n"
      "13!A2 = \"\"\n"
      "13!A3 = \"say \\\"hi\\\" \\\\ # not a comment\"\n"
      "13!A4 = \"50\"\n"
      "\n"
      "   # an indented comment\n");
  ASSERT_EQ(book->worksheetCount(), 22);
  // Quotes decide the kind: "50" stays a text, and "" is an empty text, unlike A5, which is never
  // given and reads as an empty value.
  const std::tuple<int, const char*, CellValue> expected[] = {
      {13, "AP15", text("v9")},
      {13, "S1", num(4)},
      {13, "S2", num(-25)},
      {2, "X3", CellValue::error("#N/A")},
      {2, "X4", CellValue::error("#DIV/0!")},
      {14, "D22", CellValue::truth(true)},
      {14, "D23", CellValue::truth(false)},
      {13, "A2", text("")},
      {13, "A3", text("say \"hi\" \\ # not a comment")},
      {13, "A4", text("50")},
      {13, "A5", CellValue()},
  };
  for (const auto& [sheet, cell, value] : expected) {
    EXPECT_EQ(book->worksheet(sheet).range(cell).value(), value) << sheet << "!" << cell;
  }
}

TEST(CellsReader, DefaultsToTwentyTwoSheets) {
  EXPECT_EQ(Workbook::fromCells("")->worksheetCount(), 22);
  EXPECT_EQ(Workbook::fromCells("sheets 3")->worksheetCount(), 3);
}

TEST(CellsReader, FaultsNameTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"1!A1 = 1\n1!A1 = 2", "Line 2 of the cells text: the cell is given twice"},
      {"\n\nA1 = 1", "Line 3 of the cells text: \"A1\" does not start with a sheet number"},
      {"1!A1 = #WHAT", "Line 1 of the cells text: \"#WHAT\" is not an error value"},
      {"1!A1 = \"open", "Line 1 of the cells text: the text has no closing quote"},
      {"1!A1 = \"a\" b", "unexpected \"b\" after the text"},
      {"1!A1 = \"a\\n\"", "a text knows only the escapes"},
      {"1!A1 = 1,5", "\"1,5\" is neither a number"},
      {"1!A1 =", "the value is missing"},
      {"1!A1:B2 = 1", "a value goes into one cell"},
      {"1!XFE1 = 1", "is not a cell or range address"},
      {"1!A1 1", "expected \"sheet!cell = value\""},
      {"sheets 0", "from 1 to 255"},
      {"sheets 2\n3!A1 = 1", "Line 2 of the cells text: the workbook has only 2 sheets"},
  };
  for (const auto& [input, message] : cases) {
    try {
      Workbook::fromCells(input);
      // Reached only if the input was accepted; the loop goes on to the next one.
      ADD_FAILURE() << input;
    } catch (const Failure& failure) {
      EXPECT_NE(std::string(failure.what()).find(message), std::string::npos)
          << input << " gave: " << failure.what();
    }
  }
}

TEST(CellsReader, ReadsTheSampleBuilding) {
  // The path starts from the source folder set at build time, so the test does not depend on the
  // working directory.
  auto book =
      Workbook::fromCellsFile(std::string(ZENDAVO_SOURCE_DIR) + "/examples/sample-building.cells");
  EXPECT_EQ(book->worksheetCount(), 22);
  EXPECT_FALSE(book->worksheet(13).range("AP15").value().isEmpty());
  EXPECT_THROW(Workbook::fromCellsFile("/no/such/file.cells"), Failure);
}

}  // namespace
}  // namespace platform::sheet
