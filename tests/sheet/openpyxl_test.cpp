/*
 * Checks workbooks against openpyxl, an independent reader and writer of the format, so that a
 * mistake made alike in loading and saving here cannot hide itself. The expected cells go into a
 * JSON file, and openpyxl is then run on the workbook to compare the two. The workbooks come from
 * cells set here, from openpyxl itself, from a package written by hand and from the build. Where a
 * file is changed and saved, the tests also check what must survive the save.
 */
#include <gtest/gtest.h>

#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

TEST(Openpyxl, OpensAWorkbookWrittenHereWithTheSameValues) {
  const auto folder = freshFolder("openpyxl-reads");
  // The values are chosen for their edges: a number in quotes that must stay text, blanks at both
  // ends of a text, an integer too large for 32 bits, and the last cell a worksheet has.
  auto book = Workbook::fromCells(
      "sheets 3\n"
      "1!A1 = 12.5\n1!B2 = -0.001\n1!C3 = \"50\"\n1!D4 = \"  text with blanks \"\n"
      "2!AP15 = \"v9\"\n2!X3 = #N/A\n2!D22 = TRUE\n2!S1 = 123456789012\n"
      "3!XFD1048576 = \"corner\"\n");
  // Row comes first, then column: (5, 5) is E5 and (6, 5) is E6. The characters are those that XML
  // markup gives a meaning to, so they have to be escaped on writing.
  book->worksheet(1).setCell(5, 5, text("<&>\"'"));
  book->worksheet(1).setCell(6, 5, text("\xd8\xb4\xd9\x85\xd8\xa7"));
  book->saveAs(folder / "zendavo.xlsm");
  // Each value is written as JSON text inside a C++ string, so a quote in it is escaped twice. A2
  // was never written and has to be found empty.
  writeExpectation(folder / "expected.json", 3,
                   {{1, "A1", "n", "12.5"},
                    {1, "B2", "n", "-0.001"},
                    {1, "C3", "s", "\"50\""},
                    {1, "D4", "s", "\"  text with blanks \""},
                    {1, "E5", "s", "\"<&>\\\"'\""},
                    {1, "E6", "s", "\"\xd8\xb4\xd9\x85\xd8\xa7\""},
                    {1, "A2", "empty", "null"},
                    {2, "AP15", "s", "\"v9\""},
                    {2, "X3", "e", "\"#N/A\""},
                    {2, "D22", "b", "true"},
                    {2, "S1", "n", "123456789012"},
                    {3, "XFD1048576", "s", "\"corner\""}});
  EXPECT_TRUE(openpyxlAgrees(folder / "zendavo.xlsm", folder / "expected.json"));
}

TEST(Openpyxl, AWorkbookWrittenThereIsReadAndRewrittenIntact) {
  const auto folder = freshFolder("openpyxl-writes");
  const auto file = folder / "theirs.xlsm";
  // Without the file that openpyxl makes there is nothing to test, so a failure ends the test
  // here.
  ASSERT_EQ(runOpenpyxl("make " + file.string()), 0);
  // Taken before the load, as the save below writes to the same file.
  const auto before = readZip(file);

  auto book = Workbook::load(file);
  ASSERT_EQ(book->worksheetCount(), 2) << "the chart sheet is not a worksheet";
  Worksheet& data = book->worksheet(1);
  // D1 holds the formula =A1*2. openpyxl writes formulas without a computed result, so the value
  // read here is empty.
  const std::pair<const char*, CellValue> cells[] = {{"A1", num(12.5)},
                                                     {"A2", text("text")},
                                                     {"A3", CellValue::truth(true)},
                                                     {"B1", num(-3)},
                                                     {"C5", text("\xd8\xb4\xd9\x85\xd8\xa7")},
                                                     {"D1", CellValue()}};
  for (const auto& [cell, value] : cells) EXPECT_EQ(data.range(cell).value(), value) << cell;
  // The chart sheet is not counted, so position 2 is the second worksheet.
  EXPECT_EQ(book->worksheet(2).range("A1").value(), num(99));

  data.range("A2").setValue(text("changed"));
  data.range("E7").setValue(num(5));
  book->save();

  const auto after = readZip(file);
  for (const auto& [name, contents] : before) {
    // The first sheet has been written to and the workbook part may change with a save; every
    // other part must come through byte for byte.
    if (name == "xl/worksheets/sheet1.xml" || name == "xl/workbook.xml") continue;
    EXPECT_TRUE(after.count(name) && after.at(name) == contents) << name << " changed";
  }
  // Besides the two new values this asks for the formula in D1, which must not have been replaced
  // by its empty value.
  writeExpectation(folder / "expected.json", 2,
                   {{1, "A1", "n", "12.5"},
                    {1, "A2", "s", "\"changed\""},
                    {1, "E7", "n", "5"},
                    {1, "D1", "f", "\"=A1*2\""},
                    {1, "C5", "s", "\"\xd8\xb4\xd9\x85\xd8\xa7\""},
                    {2, "A1", "n", "99"}});
  EXPECT_TRUE(openpyxlAgrees(file, folder / "expected.json"));
}

TEST(Openpyxl, TextsHoldingWhatXmlCannotHoldAreWrittenInTheFormatsEscape) {
  const auto folder = freshFolder("openpyxl-escapes");
  const auto file = folder / "escapes.xlsx";
  std::string rows;
  for (int row = 1; row <= 5; ++row) {
    const std::string n = std::to_string(row);
    // Shared strings are numbered from 0, so row 1 shows string 0 and row 5 string 4.
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(row - 1) +
            "</v></c></row>";
  }
  Parts parts = handmadePackage({{"worksheet", worksheetXml(rows)}},
                                std::string("<sst xmlns=\"") + kMain +
                                    "\"><si><t>a_xFFFF_b</t></si><si><t>c_xFFFE_d</t></si>"
                                    "<si><t>e_xD800_f</t></si><si><t>_x005F_x0041_</t></si>"
                                    "<si><t>g_x0001_h_x000D_</t></si></sst>");
  // openpyxl finds the shared strings by their content type.
  std::string& types = parts.front().second;
  // Relies on the content types being the first part of the package. The entry goes in just before
  // the closing tag, so it stays inside the root element.
  types.insert(types.find("</Types>"),
               "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
  writeZip(file, parts);
  auto book = Workbook::load(file);
  Worksheet& sheet = book->worksheet(1);
  // Copies each text from column A to column B, which makes the save write it anew and not merely
  // leave the markup it came with.
  for (long row = 1; row <= 5; ++row) sheet.setCell(row, 2, sheet.cell(row, 1));
  ASSERT_NO_THROW(book->save());

  auto again = Workbook::load(file);
  // The first workbook is still in memory, so its texts serve as the measure for those read back
  // from the file.
  for (long row = 1; row <= 5; ++row)
    EXPECT_EQ(again->worksheet(1).cell(row, 2), sheet.cell(row, 1));
  // The fourth text shows the order of decoding: _x005F_ stands for an underscore, so
  // _x005F_x0041_ means the literal _x0041_ and must not be decoded once more into A. The third
  // names half of a surrogate pair, which UTF-8 cannot hold, and is expected as the replacement
  // character U+FFFD.
  writeExpectation(folder / "expected.json", 1,
                   {{1, "B1", "x", "\"a\\uffffb\""},
                    {1, "B2", "x", "\"c\\ufffed\""},
                    {1, "B3", "x", "\"e\\ufffdf\""},
                    {1, "B4", "x", "\"_x0041_\""},
                    {1, "B5", "x", "\"g\\u0001h\\r\""}});
  EXPECT_TRUE(openpyxlAgrees(file, folder / "expected.json"));
}

TEST(Openpyxl, OpensTheSampleBuildingMadeAtBuildTime) {
  const auto folder = freshFolder("openpyxl-sample");
  // One expectation serves both files: 22 sheets, with one known text in the thirteenth.
  writeExpectation(folder / "expected.json", 22, {{13, "AP15", "s", "\"v9\""}});
  for (const char* name : {"zendavo.xlsm", "zendhavo.xlsm"}) {
    // These files are products of the build and are only read here, so the test needs the examples
    // to have been built first.
    const auto file = std::filesystem::path(ZENDAVO_BINARY_DIR) / "examples" / name;
    EXPECT_TRUE(openpyxlAgrees(file, folder / "expected.json")) << name;
  }
}

}  // namespace
}  // namespace platform::sheet
