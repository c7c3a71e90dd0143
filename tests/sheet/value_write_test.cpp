// A `Value` write stores a text typed as a number as that number, as the spreadsheet does,
// except in a cell formatted as Text.
#include <gtest/gtest.h>

#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

// Cells A1 to A6 of a sheet: formatted as Text (built in, and given by the workbook), with
// a number format, with a number format that has a section for texts, held without a
// format, and not held at all.
std::filesystem::path formattedWorkbook(const std::string& name) {
  const std::string styles =
      std::string("<styleSheet xmlns=\"") + kMain +
      "\"><numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"@\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"0;-0;0;@\"/></numFmts>"
      "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"49\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"164\"/><xf numFmtId=\"2\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>";
  Parts parts =
      handmadePackage({{"worksheet", worksheetXml("<row r=\"1\"><c r=\"A1\" s=\"1\"/></row>"
                                                  "<row r=\"2\"><c r=\"A2\" s=\"2\"/></row>"
                                                  "<row r=\"3\"><c r=\"A3\" s=\"3\"/></row>"
                                                  "<row r=\"4\"><c r=\"A4\" s=\"4\"/></row>"
                                                  "<row r=\"5\"><c r=\"A5\"><v>1</v></c></row>")}});
  for (auto& [part, text] : parts) {
    if (part == "xl/_rels/workbook.xml.rels") {
      text.insert(text.find("</Relationships>"), std::string("<Relationship Id=\"rIdT\" Type=\"") +
                                                     kRel + "/styles\" Target=\"styles.xml\"/>");
    }
  }
  parts.emplace_back("xl/styles.xml", styles);
  const auto file = freshFolder(name) / "formats.xlsx";
  writeZip(file, parts);
  return file;
}

TEST(ValueWrite, ATextTypedAsANumberIsStoredAsItsNumberUnlessTheCellIsFormattedAsText) {
  const struct {
    const char* typed;
    CellValue stored;  // in a cell not formatted as Text
  } cases[] = {
      {"100", num(100)},        {"-2.5", num(-2.5)},
      {"1e3", num(1000)},       {"007", num(7)},
      {"", text("")},           {" 100", text(" 100")},
      {"1,000", text("1,000")}, {"12/3/2024", text("12/3/2024")},
      {"50%", text("50%")},     {"1e400", text("1e400")},
      {"abc", text("abc")},     {"1e-400", text("1e-400")},
  };
  auto book = Workbook::load(formattedWorkbook("value-write"));
  Worksheet& sheet = book->worksheet(1);
  for (const auto& c : cases) {
    for (long row = 1; row <= 6; ++row) sheet.cells(row, 1).setValue(text(c.typed));
    const bool formattedAsText[] = {true, true, false, false, false, false};
    for (long row = 1; row <= 6; ++row) {
      EXPECT_EQ(sheet.cell(row, 1), formattedAsText[row - 1] ? text(c.typed) : c.stored)
          << "\"" << c.typed << "\" in A" << row;
    }
    sheet.range("A1:A6").setValue(text(c.typed));
    EXPECT_EQ(sheet.cell(2, 1), text(c.typed)) << c.typed;
    EXPECT_EQ(sheet.cell(6, 1), c.stored) << c.typed;
  }
}

TEST(ValueWrite, AFormatOutlastsASaveAndPastingTakesValuesAsTheyAre) {
  const auto file = formattedWorkbook("value-write-saved");
  auto book = Workbook::load(file);
  Worksheet& sheet = book->worksheet(1);
  sheet.range("A1").setValue(text("50"));
  sheet.range("A3").setValue(text("50"));
  book->save();

  auto again = Workbook::load(file);
  Worksheet& read = again->worksheet(1);
  EXPECT_EQ(read.cell(1, 1), text("50"));
  EXPECT_EQ(read.cell(3, 1), num(50));
  read.range("A1").setValue(text("60"));
  EXPECT_EQ(read.cell(1, 1), text("60"));
  // Pasting values takes them as they are, a text that reads as a number included.
  read.range("A1").copy();
  read.range("A5").pasteSpecialValues();
  EXPECT_EQ(read.cell(5, 1), text("60"));
  // A cleared cell loses its format with its contents.
  read.range("A1").clear();
  read.range("A1").setValue(text("70"));
  EXPECT_EQ(read.cell(1, 1), num(70));
}

}  // namespace
}  // namespace platform::sheet
