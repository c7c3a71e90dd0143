// Sheets whose markup holds what a plain text search takes for tags, written and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/sheet/address.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;
using Cells = std::map<std::string, CellValue>;

// One worksheet part with the cells to write into it and what must be found afterwards, both as
// cells and as raw markup.
struct MarkupCase {
  const char* name;
  std::string sheet;  // the whole worksheet part
  Cells writes;
  Cells expected;                 // every cell that holds something after reading back
  // These are looked for in the part after the save. Some cases also list markup that the save has
  // to produce, such as a dimension that now names the only filled cell.
  std::vector<std::string> kept;  // stretches of the part that stay as they were
};

// For cases whose root is ordinary; those that test the root element itself spell it out.
std::string worksheet(const std::string& inside) {
  return std::string("<worksheet xmlns=\"") + kMain + "\">" + inside + "</worksheet>";
}

const CellValue kTrue = CellValue::truth(true);

// Each case pairs a trap in the markup with writes that force the sheet to be saved again, so that
// both the changed cells and their untouched neighbours are put to the test.
std::vector<MarkupCase> markupCases() {
  // To an XML reader this is plain text, the end tags included, so A1 must read back with those
  // tags as part of its value.
  const std::string cdata = "<![CDATA[a</c></row></sheetData>b]]>";
  // Used inside a cell, after its value: the cell must not be taken to end at the tags in the
  // comment.
  const std::string comment = "<!-- </c></row></sheetData> -->";
  // In the shared formula case, writing B1 removes the definition that A1 depends on. A1 must then
  // get a formula of its own, moved one column to the left: C1*2 at B1 becomes B1*2 at A1. In the
  // case of rows out of order, row 5 stands in two places and C5 comes before A5, yet each write
  // must reach the right cell. In the case of blanks between cells, the third cell has no
  // reference and is given C1 once D1 is written after it.
  return {
      {"cdata",
       worksheet("<dimension ref=\"A1:B2\"/><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\">"
                 "<is><t>" +
                 cdata +
                 "</t></is></c><c r=\"B1\"><v>2</v></c></row><row r=\"2\"><c r=\"A2\"><v>3</v>"
                 "</c></row></sheetData>"),
       {{"A2", text("x")}, {"B2", num(5)}},
       {{"A1", text("a</c></row></sheetData>b")},
        {"B1", num(2)},
        {"A2", text("x")},
        {"B2", num(5)}},
       {cdata}},
      {"comments",
       worksheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>" + comment +
                 "</c><!-- </row> --><c r=\"C1\"><v>2</v></c></row><!-- </sheetData> --><row "
                 "r=\"3\"><c r=\"A3\"><v>3</v></c></row></sheetData>"),
       {{"B1", num(7)}, {"A3", kTrue}},
       {{"A1", num(1)}, {"B1", num(7)}, {"C1", num(2)}, {"A3", kTrue}},
       {comment, "<!-- </row> -->", "<!-- </sheetData> -->"}},
      {"processing instructions",
       "<?xml version=\"1.0\"?>" +
           worksheet("<sheetData><?keep </row></sheetData>?><row r=\"2\"><c r=\"B2\"><?x </c>?>"
                     "<v>1</v></c></row></sheetData><?tail </worksheet>?>"),
       {{"A1", text("t")}, {"C2", num(8)}},
       {{"A1", text("t")}, {"B2", num(1)}, {"C2", num(8)}},
       {"<?keep </row></sheetData>?>", "<?x </c>?>", "<?tail </worksheet>?>"}},
      {"attribute values",
       worksheet("<sheetData><row r=\"1\" note=\"/row>/sheetData>\"><c r=\"A1\" "
                 "note='/>\"&gt;'><v>1</v></c></row><row r=\"2\" note=\"/>\"><c r=\"A2\" "
                 "note=\"c/>\"><v>4</v></c></row></sheetData>"),
       {{"A1", num(2)}, {"B1", text("b")}},
       {{"A1", num(2)}, {"B1", text("b")}, {"A2", num(4)}},
       {"<row r=\"2\" note=\"/>\"><c r=\"A2\" note=\"c/>\"><v>4</v></c></row>"}},
      {"root written as one tag",
       std::string("<worksheet xmlns=\"") + kMain + "\" />",
       {{"C3", num(1)}},
       {{"C3", num(1)}},
       {}},
      {"sheet data written as one tag",
       worksheet("<dimension ref=\"A1\"/><sheetData/><pageMargins left=\"1\"/>"),
       {{"B1", text("x")}},
       {{"B1", text("x")}},
       {"<dimension ref=\"B1\"/>", "</sheetData><pageMargins left=\"1\"/>"}},
      {"prefixed names",
       std::string("<x:worksheet xmlns:x=\"") + kMain +
           "\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\"><x:v>1</x:v></x:c></x:row>"
           "</x:sheetData></x:worksheet>",
       {{"A1", num(3)}},
       {{"A1", num(3)}, {"B2", num(1)}},
       {"<x:row r=\"2\"><x:c r=\"B2\"><x:v>1</x:v></x:c></x:row>"}},
      {"rows and cells out of order",
       worksheet("<sheetData><row r=\"5\"><c r=\"C5\"><v>5</v></c><c r=\"A5\"><v>1</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"5\"><c r=\"B5\"><v>7</v>"
                 "</c></row></sheetData>"),
       {{"A5", num(10)}, {"D2", num(4)}, {"B5", num(8)}, {"A4", num(1)}},
       {{"A2", num(2)},
        {"D2", num(4)},
        {"A4", num(1)},
        {"A5", num(10)},
        {"B5", num(8)},
        {"C5", num(5)}},
       {}},
      {"a shared formula used before it is defined",
       worksheet("<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" si=\"0\"/><v>4</v></c>"
                 "<c r=\"B1\"><f t=\"shared\" ref=\"A1:B1\" si=\"0\">C1*2</f><v>2</v></c>"
                 "</row></sheetData>"),
       {{"B1", num(20)}},
       {{"A1", num(4)}, {"B1", num(20)}},
       {"<c r=\"A1\"><f>B1*2</f><v>4</v></c>"}},
      {"untouched cells written plainly, blanks between",
       worksheet("<sheetData><row r=\"1\">\n  <c r=\"A1\" s=\"1\"><v>1</v></c>\n  <c r=\"B1\">"
                 "<v>2</v></c>\n  <c><v>3</v></c>\n</row></sheetData>"),
       {{"D1", num(4)}},
       {{"A1", num(1)}, {"B1", num(2)}, {"C1", num(3)}, {"D1", num(4)}},
       {"<row r=\"1\">\n  <c r=\"A1\" s=\"1\"><v>1</v></c>\n  <c r=\"B1\"><v>2</v></c>\n  "
        "<c r=\"C1\"><v>3</v></c>"}},
      {"declaration, references and blanks",
       "<!DOCTYPE worksheet [<!ENTITY e \"</sheetData>\">]>" +
           worksheet("<sheetData>\n  <row r=\"1\">\n    <c r=\"A1\" t=\"str\"><v>a&amp;b</v></c>"
                     "\n  </row>\n</sheetData>"),
       {{"B1", text("</c>")}},
       {{"A1", text("a&b")}, {"B1", text("</c>")}},
       {"<!DOCTYPE worksheet [<!ENTITY e \"</sheetData>\">]>"}},
  };
}

// Collects the filled cells under names such as B2, so that a whole sheet can be compared at once:
// a cell lost and a cell too many both show as a difference.
Cells cellsOf(const Worksheet& sheet) {
  Cells cells;
  for (const auto& [column, held] : cellStore(sheet).columns()) {
    for (const auto& [row, cell] : held) {
      // Cells that are present but empty are left out, because the expected lists name only cells
      // with a value.
      if (!cell.value.isEmpty()) cells[cellName(row, column)] = cell.value;
    }
  }
  return cells;
}

TEST(MarkupRewrite, EveryCellReadsBackAndTheMarkupAroundStaysAsItWas) {
  const auto folder = freshFolder("markup");
  for (const MarkupCase& markup : markupCases()) {
    // Adds the name of the case to any failure below, as all the cases run through the same lines.
    SCOPED_TRACE(markup.name);
    const auto file = folder / (std::string(markup.name) + ".xlsx");
    writeZip(file, handmadePackage({{"worksheet", markup.sheet}}));
    auto book = Workbook::load(file);
    // The map hands the writes over in the order of their names as text, not as listed: A4, A5,
    // B5, D2. The save therefore has to sort them into rows itself.
    for (const auto& [cell, value] : markup.writes) book->worksheet(1).range(cell).setValue(value);
    // A save that throws ends the test here, since the checks below would only read the old file.
    ASSERT_NO_THROW(book->save());

    // Read from the file again, not from the workbook in memory, so the values compared are those
    // that were really written. The loaded workbook lives until the end of this statement, long
    // enough for the cells to be collected.
    EXPECT_EQ(cellsOf(Workbook::load(file)->worksheet(1)), markup.expected);
    // The raw text of the part is needed here, since comments and processing instructions leave no
    // trace in the cells.
    const std::string part = readZip(file).at("xl/worksheets/sheet1.xml");
    for (const std::string& kept : markup.kept) {
      // Only the presence of the stretch is checked, not its place; the whole part is printed when
      // it is missing.
      EXPECT_NE(part.find(kept), std::string::npos) << kept << "\n" << part;
    }
  }
}

}  // namespace
}  // namespace platform::sheet
