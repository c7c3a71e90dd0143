// What a save checks in the file it wrote before that file replaces the workbook's.
#include <gtest/gtest.h>

#include "platform/runtime/failure.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

// Saves `book` to its file; what the save said.
std::string refusalOfSave(Workbook& book) {
  try {
    book.save();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "saved";
}

TEST(SaveCheck, ACellThatReadsBackOtherwiseThanTheWorkbookHoldsKeepsTheFileAndIsNamed) {
  const auto file = freshFolder("save-check-cells") / "book.xlsx";
  writeZip(file, handmadePackage({{"worksheet", worksheetXml("")},
                                  {"worksheet", worksheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c>"
                                                             "<c r=\"C1\"><v>3</v></c></row>")}}));
  const std::string before = readText(file);
  auto book = Workbook::load(file);
  Worksheet& sheet = book->worksheet(2);
  sheet.setCell(2, 1, CellValue::number(2));
  // The held value of a cell that no write touched, changed behind the save's back.
  cellStore(sheet).loadingColumn(3).find(1)->value = CellValue::number(30);
  EXPECT_EQ(refusalOfSave(*book), "The workbook could not be saved as " + file.string() +
                                      ": the written file does not hold the value of "
                                      "Worksheet 2, cell C1");
  EXPECT_EQ(readText(file), before);
  EXPECT_TRUE(book->changed());
}

TEST(SaveCheck, APartWrittenAnewThatIsNotWellFormedXmlKeepsTheFile) {
  const auto file = freshFolder("save-check-xml") / "book.xlsx";
  // Our reader takes a raw control character in a text; the standard does not.
  writeZip(file, handmadePackage({{"worksheet", worksheetXml("<row r=\"1\"><c r=\"A1\" "
                                                             "t=\"inlineStr\"><is><t>a\x01</t>"
                                                             "</is></c></row>")}}));
  const std::string before = readText(file);
  auto book = Workbook::load(file);
  book->worksheet(1).setCell(2, 1, CellValue::number(2));
  EXPECT_EQ(refusalOfSave(*book),
            "The workbook could not be saved as " + file.string() +
                ": the written part xl/worksheets/sheet1.xml is not well-formed XML: not "
                "well-formed (invalid token) at line 1, column 132");
  EXPECT_EQ(readText(file), before);
}

}  // namespace
}  // namespace platform::sheet
