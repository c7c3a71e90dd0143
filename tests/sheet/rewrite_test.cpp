/*
 * Builds one hand-made package and puts it through load, edit and save, then compares the raw
 * parts of the saved zip with what went in. Each test writes the package to its own fresh folder,
 * edits the first worksheet through the workbook and saves over the same file. The checks search
 * the XML as text, so they depend on attribute order and spacing as well as on meaning. Two tests
 * also load the saved file again to see that it still reads back.
 */
#include <gtest/gtest.h>

#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

// A package as a spreadsheet application leaves it: styles, a macro part, a calculation
// chain, formulas (one of them shared down B1:B3), and a second sheet.
Parts designPackage() {
  const std::string sheet1 =
      std::string("<worksheet xmlns=\"") + kMain +
      "\"><dimension ref=\"A1:B3\"/><sheetViews><sheetView/></sheetViews>"
      "<sheetData>"
      "<row r=\"1\" spans=\"1:2\" ht=\"20\" customHeight=\"1\">"
      "<c r=\"A1\" s=\"1\"><v>1</v></c>"
      "<c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2</f><v>2</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>2</v></c>"
      "<c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>3</v></c>"
      "<c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>6</v></c></row>"
      "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
      "bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>";
  const std::string sheet2 =
      worksheetXml("<row r=\"1\"><c r=\"A1\"><f>Sheet1!A1</f><v>1</v></c></row>");
  Parts parts = handmadePackage({{"worksheet", sheet1}, {"worksheet", sheet2}});
  // The calculation chain has to be declared as a content type and as a relationship besides being
  // a part, so that the save has three traces to remove. Parts are appended only after this loop,
  // since growing the vector inside it would invalidate the references.
  for (auto& [name, contents] : parts) {
    if (name == "[Content_Types].xml") {
      contents.insert(contents.find("</Types>"),
                      "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>");
    }
    if (name == "xl/_rels/workbook.xml.rels") {
      contents.insert(contents.find("</Relationships>"),
                      std::string("<Relationship Id=\"rIdC\" Type=\"") + kRel +
                          "/calcChain\" Target=\"calcChain.xml\"/>");
    }
    if (name == "xl/workbook.xml") {
      contents.insert(contents.find("</workbook>"), "<calcPr calcId=\"191029\"/>");
    }
  }
  parts.emplace_back("xl/calcChain.xml", std::string("<calcChain xmlns=\"") + kMain +
                                             "\"><c r=\"B1\" i=\"1\"/></calcChain>");
  constexpr char kMacros[] = "\xd0\xcf\x11\xe0 macros \0\x01";
  // The explicit length keeps the bytes from the embedded NUL onwards: 14 bytes go in, where a
  // plain C string conversion would stop after 12.
  parts.emplace_back("xl/vbaProject.bin", std::string(kMacros, sizeof kMacros - 1));
  parts.emplace_back("xl/styles.xml", std::string("<styleSheet xmlns=\"") + kMain + "\"/>");
  return parts;
}

TEST(Rewrite, ChangesOnlyTheTouchedSheetAndKeepsEveryOtherPartByteForByte) {
  const auto folder = freshFolder("rewrite");
  writeZip(folder / "design.xlsm", designPackage());
  const auto before = readZip(folder / "design.xlsm");

  auto book = Workbook::load(folder / "design.xlsm");
  // Row 4, column 3 is C4, outside the old A1:B3, so the write must add a row and widen the
  // dimension to A1:C4.
  book->worksheet(1).setCell(4, 3, num(12));
  book->save();
  const auto after = readZip(folder / "design.xlsm");

  EXPECT_EQ(after.count("xl/calcChain.xml"), 0u);
  for (const auto& [name, contents] : before) {
    if (name == "xl/calcChain.xml") continue;
    // An assertion rather than an expectation, because at() below would throw for a missing part.
    ASSERT_EQ(after.count(name), 1u) << name;
    const bool edited = name == "xl/worksheets/sheet1.xml" || name == "xl/workbook.xml" ||
                        name == "[Content_Types].xml" || name == "xl/_rels/workbook.xml.rels";
    // Works both ways: the four edited parts must differ, and all others, the macro bytes and
    // second sheet included, must be identical.
    EXPECT_EQ(after.at(name) == contents, !edited) << name;
  }
  // With the chain gone, the flag asks the application to recalculate on opening; the calcId
  // already there must survive.
  EXPECT_NE(after.at("xl/workbook.xml").find("<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"),
            std::string::npos);
  EXPECT_EQ(after.at("[Content_Types].xml").find("calcChain"), std::string::npos);
  EXPECT_EQ(after.at("xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
  EXPECT_NE(after.at("[Content_Types].xml").find("macroEnabled"), std::string::npos);

  const std::string& sheet = after.at("xl/worksheets/sheet1.xml");
  for (const char* kept :
       {"<dimension ref=\"A1:C4\"/>", "<sheetViews><sheetView/></sheetViews>",
        "<row r=\"1\" spans=\"1:2\" ht=\"20\" customHeight=\"1\">",
        "<c r=\"A1\" s=\"1\"><v>1</v></c>", "<f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2</f>",
        "<row r=\"4\"><c r=\"C4\"><v>12</v></c></row></sheetData><pageMargins"}) {
    EXPECT_NE(sheet.find(kept), std::string::npos) << kept << "\n" << sheet;
  }
}

TEST(Rewrite, WritesOverFormulasAndFormatsAsTheSpreadsheetDoes) {
  const auto folder = freshFolder("overwrite");
  writeZip(folder / "design.xlsm", designPackage());
  auto book = Workbook::load(folder / "design.xlsm");
  Worksheet& sheet = book->worksheet(1);
  // B2 and B3 hold only the shared index, so losing B1's text forces each to get its own formula,
  // shifted by its distance from B1: A1*2 becomes A2*2 one row down and A3*2 two rows down.
  sheet.setCell(1, 2, num(20));               // the shared formula's own cell
  sheet.setCell(1, 1, CellValue::text("a"));  // format kept
  sheet.range("A2").clear();                  // contents and formats gone
  // Must follow the clear: A2 then comes back without s="1", whereas A1, written without clearing,
  // keeps its style.
  sheet.setCell(2, 1, num(5));
  book->save();
  const std::string xml = readZip(folder / "design.xlsm").at("xl/worksheets/sheet1.xml");
  for (const char* expected :
       {"<c r=\"B1\"><v>20</v></c>", "<c r=\"B2\"><f>A2*2</f><v>4</v></c>",
        "<c r=\"B3\"><f>A3*2</f><v>6</v></c>", "<c r=\"A1\" s=\"1\" t=\"inlineStr\">",
        "<c r=\"A2\"><v>5</v></c>"}) {
    EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
  }
  EXPECT_EQ(xml.find("t=\"shared\""), std::string::npos) << xml;

  auto again = Workbook::load(folder / "design.xlsm");
  // A2 is now 5, yet B2 still reads 4: saving keeps the stored results of formulas and does not
  // calculate them. The second sheet's A1 likewise stays 1 although the cell it refers to now
  // holds text.
  EXPECT_EQ(again->worksheet(1).cell(2, 2), num(4));
  EXPECT_EQ(again->worksheet(2).cell(1, 1), num(1));
}

TEST(Rewrite, ClearingEverythingLeavesAnEmptyButValidSheet) {
  const auto folder = freshFolder("cleared");
  writeZip(folder / "design.xlsx", designPackage());
  auto book = Workbook::load(folder / "design.xlsx");
  book->worksheet(1).range("A:B").clear();
  book->save();
  const auto parts = readZip(folder / "design.xlsx");
  const std::string& xml = parts.at("xl/worksheets/sheet1.xml");
  // With no cells left, the dimension falls back to A1.
  EXPECT_NE(xml.find("<dimension ref=\"A1\"/>"), std::string::npos) << xml;
  // The trailing space limits the match to cell elements, not longer names that begin with c.
  EXPECT_EQ(xml.find("<c "), std::string::npos) << xml;
  // The package still carries its macro part, but saved under an .xlsx name its content type must
  // not say macro-enabled, unlike the .xlsm case above.
  EXPECT_EQ(parts.at("[Content_Types].xml").find("macroEnabled"), std::string::npos);
  EXPECT_TRUE(Workbook::load(folder / "design.xlsx")->worksheet(1).cell(1, 1).isEmpty());
}

}  // namespace
}  // namespace platform::sheet
