// What a workbook that cannot be read is refused with: every fault of a sheet names the
// worksheet and its row, and its cell where there is one.
#include <gtest/gtest.h>

#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

// The refusal of a workbook whose second worksheet holds `rows`, beside shared strings
// "one" and `shared`.
std::string refusalOf(const std::string& rows, const std::string& shared = "two") {
  // The book goes to a folder of its own, and the path is kept because the message to be checked
  // begins with it.
  const auto file = freshFolder("load-messages") / "book.xlsx";
  // The first worksheet is empty and without fault, so a message that named the wrong sheet would
  // say Worksheet 1 and fail the comparison.
  writeZip(file,
           handmadePackage({{"worksheet", worksheetXml("")}, {"worksheet", worksheetXml(rows)}},
                           std::string("<sst xmlns=\"") + kMain + "\"><si><t>one</t></si><si><t>" +
                               shared + "</t></si></sst>"));
  // Only Failure is caught. Another kind of exception leaves the helper and fails the test by
  // itself.
  try {
    Workbook::load(file);
  } catch (const Failure& failure) {
    const std::string prefix = "The workbook file " + file.string() + " ";
    const std::string message = failure.what();
    // The prefix holds a path that changes with the folder, so it is cut off to let the table hold
    // fixed texts. A message without it comes back whole, which then differs from the expected one
    // and shows what was said.
    return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
  }
  // Reached only when the load threw nothing. A case can expect this word too, as the one with an
  // unused bad shared string does.
  return "read";
}

// A fault is placed by the nearest thing known: the cell once its address is settled, otherwise
// the row, otherwise the part alone, as for a second sheetData element.
TEST(LoadMessages, EachFaultOfASheetNamesItsRowAndItsCell) {
  // Offsets count bytes from 0 in the whole part, whose markup before the rows takes 88. In the
  // row 8 case the wrong end tag starts 25 bytes into the rows, giving 113; in the repeated
  // attribute case the second r starts 21 bytes in, giving 109.
  const std::string part = " in xl/worksheets/sheet2.xml";
  // Rows and cells without a usable number are placed by counting on from the one before: the row
  // numbered "x1" follows row 1 and is reported as row 2, and the cell without a reference after
  // A4 is B4. After XFD3 there is no next column, so that cell is outside the worksheet and only
  // its row is named.
  const struct {
    // Shared strings are numbered from 0, so with two of them 7 is out of range and 1 means
    // `shared`. The bad byte in `shared` is refused at the cell that shows it; a sheet that uses
    // only string 0 is read.
    std::string rows, shared, refusal;
  } cases[] = {
      {"<row r=\"1048577\"/>", "two",
       "has a row outside the worksheet" + part + " (Worksheet 2, row 1048577)"},
      {"<row r=\"1\"/><row r=\"x1\"/>", "two",
       "has a row number \"x1\" that is not a number" + part + " (Worksheet 2, row 2)"},
      {"<row r=\"3\"><c r=\"XFD3\"/><c/></row>", "two",
       "has a cell outside the worksheet" + part + " (Worksheet 2, row 3)"},
      {"<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "two",
       "has a cell reference \"XFE1\" outside the worksheet" + part + " (Worksheet 2, row 1)"},
      {"<row r=\"4\"><c r=\"A4\"/><c><v>1,5</v></c></row>", "two",
       "has a number \"1,5\" that does not read as one" + part + " (Worksheet 2, cell B4)"},
      {"<row r=\"5\"><c r=\"C5\" t=\"s\"><v>7</v></c></row>", "two",
       "has a reference to shared string \"7\" of 2" + part + " (Worksheet 2, cell C5)"},
      {"<row r=\"6\"><c r=\"D6\" t=\"q\"><v>1</v></c></row>", "two",
       "has a cell of unknown type \"q\"" + part + " (Worksheet 2, cell D6)"},
      {"<row r=\"7\"><c r=\"E7\" t=\"b\"><v>yes</v></c></row>", "two",
       "has a truth value \"yes\" that does not read as one" + part + " (Worksheet 2, cell E7)"},
      {"<row r=\"8\"><c r=\"F8\"><v>1</w></c></row>", "two",
       "has malformed XML" + part +
           ": an end tag that does not match its start tag at offset 113 (Worksheet 2, cell F8)"},
      {"<row r=\"9\"><c r=\"A9\"/><x></row>", "two",
       "has malformed XML" + part +
           ": an end tag that does not match its start tag at offset 113 (Worksheet 2, row 9)"},
      {"<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>5</v></c></row>", "two",
       "has malformed XML" + part +
           ": an attribute r given twice at offset 109 (Worksheet 2, row 1)"},
      {"<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>a\xff</t></is></c></row>", "two",
       "has a text that is not valid UTF-8" + part + " (Worksheet 2, cell A4)"},
      {"<row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c></row>", "\xc3",
       "has a text that is not valid UTF-8" + part + " (Worksheet 2, cell B2)"},
      {"<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>", "\xc3", "read"},
      {"<row r=\"3\"><c r=\"C3\" t=\"str\"><v>&#xD800;</v></c></row>", "two",
       "has a text that is not valid UTF-8" + part + " (Worksheet 2, cell C3)"},
      {"<row r=\"3\"><c r=\"C3\" t=\"e\"><v>#\xed\xa0\x80</v></c></row>", "two",
       "has a text that is not valid UTF-8" + part + " (Worksheet 2, cell C3)"},
      {"<row r=\"1\"/></sheetData><sheetData>", "two", "has a second sheetData element" + part},
  };
  // The rows are printed with a mismatch, since the cases have no names.
  for (const auto& c : cases) EXPECT_EQ(refusalOf(c.rows, c.shared), c.refusal) << c.rows;
}

TEST(LoadMessages, MalformedMarkupInThePartsThatASaveEditsIsRefusedNamingThePart) {
  const struct {
    const char* part;
    // Changes the part in place and returns the wording expected for it, so the offset is worked
    // out from the real text and not written down as a number.
    std::string (*malform)(std::string& xml);  // gives the fault, at its offset
  } cases[] = {
      {"[Content_Types].xml",
       [](std::string& xml) {
         // Taken before the append, so the size is the offset of the first byte added.
         const std::string fault = "a second root element at offset " + std::to_string(xml.size());
         xml += "<Types/>";
         return fault;
       }},
      {"xl/workbook.xml",
       [](std::string& xml) {
         const std::size_t at = xml.find(" sheetId=");
         // The inserted text begins with a blank, so the repeated attribute name itself starts one
         // byte after the place of insertion.
         xml.insert(at, " name=\"S\"");
         return "an attribute name given twice at offset " + std::to_string(at + 1);
       }},
      {"xl/_rels/workbook.xml.rels",
       [](std::string& xml) {
         // As above, the size must be read before the text is added.
         const std::string fault =
             "text outside the root element at offset " + std::to_string(xml.size());
         xml += "rId9";
         return fault;
       }},
  };
  const auto file = freshFolder("load-messages-parts") / "book.xlsx";
  for (const auto& c : cases) {
    Parts parts = handmadePackage({{"worksheet", worksheetXml("")}});
    std::string fault;
    for (auto& [name, xml] : parts) {
      // Only the named part is damaged; the others stay as the package made them, so the refusal
      // can come from this one alone.
      if (name == c.part) fault = c.malform(xml);
    }
    writeZip(file, parts);
    try {
      Workbook::load(file);
      // Records the failure without leaving the test, so the remaining parts are still tried.
      ADD_FAILURE() << c.part << " was read";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.what(), "The workbook file " + file.string() + " has malformed XML in " +
                                    c.part + ": " + fault);
    }
  }
}

// A refused open must leave nothing behind that a later save of all changed workbooks could write
// over the file.
TEST(LoadMessages, AWorkbookRefusedForItsMarkupIsLeftAsItWas) {
  const auto folder = freshFolder("load-messages-left");
  for (const std::string rows : {"<row r=\"1\"><c r=\"B1\" r=\"A1\"><v>5</v></c></row>",
                                 "<row r=\"1\"/></sheetData><sheetData><row r=\"2\"/>"}) {
    const auto file = folder / "book.xlsm";
    writeZip(file, handmadePackage({{"worksheet", worksheetXml(rows)}}));
    const std::string before = readText(file);
    // Each round starts from a fresh application, so no workbook of the round before takes part in
    // the save.
    Application::reset();
    EXPECT_THROW(Application::start().open(file.string()), Failure) << rows;
    // Saving is asked for although the open failed: this is the step that would overwrite the file
    // if the refused workbook had been kept as a changed one.
    Application::saveChangedWorkbooks();
    EXPECT_EQ(readText(file), before);
    // Unchanged bytes alone would not show that a backup copy had been made beside the file.
    EXPECT_FALSE(std::filesystem::exists(folder / "book.xlsm.bak"));
  }
  // The application outlives the test, so it is cleared for the tests that run after it.
  Application::reset();
}

// The emptiness is reported for the file as a whole, with no part named, since there is no package
// to look into.
TEST(LoadMessages, AnEmptyFileIsNoWorkbook) {
  const auto file = freshFolder("empty-file") / "book.xlsm";
  writeText(file, "");
  try {
    Workbook::load(file);
    FAIL() << "an empty file was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.what(),
              "The workbook file " + file.string() + " is not a workbook: the file is empty");
  }
}

}  // namespace
}  // namespace platform::sheet
