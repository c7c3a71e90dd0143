// The reader's quick steps over plainly written cells read what its general path reads,
// cell for cell, over a generated table of every way a file writes a cell.
#include <gtest/gtest.h>

#include <map>

#include "platform/sheet/address.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/sheet_data.h"
#include "platform/sheet/workbook_file.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

// A cell's type and what its element holds.
struct Written {
  const char* type;
  const char* inside;
};

constexpr Written kCells[] = {
    {"", "<v>1</v>"},
    {"", "<v>-2.5</v>"},
    {"n", "<v>+3</v>"},
    {"", "<v>1E+20</v>"},
    {"", "<v>0.1</v>"},
    {"", "<v>123456789012345</v>"},
    {"", "<v>1234567890123456.5</v>"},
    {"", "<v>007</v>"},
    {"", "<v>.5</v>"},
    {"", "<v>5.</v>"},
    {"", "<v>1&#48;</v>"},
    {"", "<v></v>"},
    {"", ""},
    {"s", "<v>0</v>"},
    {"s", "<v>1</v>"},
    {"s", "<v>2</v>"},
    {"s", "<v>3</v>"},
    {"s", "<v>4</v>"},
    {"s", "<v>5</v>"},
    {"s", "<v>6</v>"},
    {"s", "<v>7</v>"},
    {"inlineStr", "<is><t>plain</t></is>"},
    {"inlineStr", "<is><t xml:space=\"preserve\"> a  b </t></is>"},
    {"inlineStr", "<is><t>a&amp;b&lt;&#x41;&quot;</t></is>"},
    {"inlineStr", "<is><t>cr_x000D_lf_x005F_x0041_</t></is>"},
    {"inlineStr", "<is><r><t>ri</t></r><r><rPr/><t>ch</t></r></is>"},
    {"inlineStr", "<is><t><![CDATA[<x>&]]></t></is>"},
    {"inlineStr", "<is><t/></is>"},
    {"inlineStr", "<is><t>line\r\nend</t></is>"},
    {"inlineStr", "<is><t>\xd8\xb4\xd9\x85\xd8\xa7</t></is>"},
    {"str", "<f>A1&amp;\"\"</f><v>formula text</v>"},
    {"str", "<v>a&quot;b_x0009_</v>"},
    {"b", "<v>1</v>"},
    {"b", "<v>0</v>"},
    {"b", "<v>true</v>"},
    {"e", "<v>#N/A</v>"},
    {"e", "<f>1/0</f><v>#DIV/0!</v>"},
    {"", "<f>1+1</f><v>2</v>"},
    {"d", "<v>2024-01-01</v>"},
};

// Each element's name given the prefix, outside CDATA sections and references.
std::string prefixed(const std::string& xml, const std::string& prefix) {
  std::string out;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    out += xml[i];
    if (xml[i] != '<' || i + 1 == xml.size() || xml[i + 1] == '!') continue;
    if (xml[i + 1] == '/') out += xml[++i];
    out += prefix;
  }
  return out;
}

// One cell: its attributes in the order, quotes and blanks that `style` picks.
std::string cellXml(const Written& cell, const std::string& reference, int style) {
  const char quote = style % 2 ? '\'' : '"';
  const std::string gap = style % 3 == 2 ? " \n " : " ";
  const auto attribute = [&](const std::string& name, const std::string& value) {
    return value.empty() ? "" : gap + name + "=" + quote + value + quote;
  };
  const std::string r = attribute("r", reference), s = attribute("s", "1"),
                    t = attribute("t", cell.type);
  const std::string attributes[] = {r + s + t, t + r + s, s + t + r};
  const std::string tag = "<c" + attributes[style % 3];
  return std::string(*cell.inside ? tag + ">" + cell.inside + "</c>" : tag + "/>");
}

std::string sheetXml(const std::string& prefix) {
  std::string rows;
  for (int row = 1; row <= 12; ++row) {
    const std::string n = std::to_string(row);
    rows += "<row r=\"" + n + "\">";
    for (std::size_t i = 0; i < std::size(kCells); ++i) {
      // Every third row names no cell: each stands in the column after the one before.
      const std::string reference = row % 3 == 0 ? "" : cellName(row, static_cast<long>(i) + 1);
      rows += cellXml(kCells[i], reference, row + static_cast<int>(i));
    }
    rows += "</row>";
  }
  return prefixed(std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>" + rows +
                      "</sheetData></worksheet>",
                  prefix);
}

using Cells = std::map<std::pair<long, long>, CellValue>;

Cells cellsOf(const Worksheet& sheet) {
  Cells cells;
  for (const auto& [column, held] : cellStore(sheet).columns()) {
    for (const auto& [row, cell] : held) cells[{row, column}] = cell.value;
  }
  return cells;
}

TEST(QuickSteps, ReadEveryCellAsTheGeneralPathDoes) {
  const std::string items =
      "<si><t>one</t></si><si><r><t>ri</t></r><r><t>ch</t></r></si>"
      "<si><t xml:space=\"preserve\"> a&amp;b_x000D_ </t></si>\n <si><t xml:space=\"preserve\">"
      "  two </t></si><si><t>cr_x000D_lf</t></si><si><t></t></si><si><t/></si>"
      "<si> <t>blank before</t></si>";
  for (const std::string prefix : {"", "x:"}) {
    SCOPED_TRACE(prefix);
    std::string sheet = sheetXml(prefix);
    std::string shared =
        prefixed(std::string("<sst xmlns=\"") + kMain + "\">" + items + "</sst>", prefix);
    if (!prefix.empty()) sheet.replace(sheet.find("xmlns="), 6, "xmlns:x=");
    if (!prefix.empty()) shared.replace(shared.find("xmlns="), 6, "xmlns:x=");
    const auto file = freshFolder("quick-steps") / "cells.xlsx";
    writeZip(file, handmadePackage({{"worksheet", sheet}}, shared));
    const std::string bytes = readText(file);
    const auto quick = WorkbookFile::read(std::make_unique<Archive>(bytes, "quick.xlsx"));
    const auto general = WorkbookFile::read(std::make_unique<Archive>(bytes, "general.xlsx"), {},
                                            WorkbookFile::Steps::General);
    const Cells cells = cellsOf(quick->worksheet(1));
    EXPECT_EQ(cells.size(), 12 * std::size(kCells));
    EXPECT_EQ(cells, cellsOf(general->worksheet(1)));
  }
}

// A cell read in one step: "r=REF s=STYLE t=TYPE" (each where given), then "empty", "v [TEXT]"
// or "is [TEXT]"; "-" where it is not written plainly.
std::string plainCellOf(const std::string& held) {
  PlainCell cell;
  if (!PlainCellReader().read(held, cell)) return "-";
  std::string read;
  for (const auto& [name, value] :
       {std::pair{"r", cell.reference}, {"s", cell.style}, {"t", cell.type}}) {
    if (value.data()) read += std::string(name) + "=" + std::string(value) + " ";
  }
  if (cell.empty) return read + "empty";
  EXPECT_EQ(cell.size, held.size()) << held;
  return read + (cell.inlineText ? "is [" : "v [") + std::string(cell.text) + "]";
}

TEST(QuickSteps, ACellIsReadInOneStepOnlyWhereItIsWrittenPlainly) {
  const std::pair<std::string, std::string> cases[] = {
      {"<c r=\"A1\"><v>1</v></c>", "r=A1 v [1]"},
      {" \n<c r='B1' s=\"2\" t=\"s\"/>", "r=B1 s=2 t=s empty"},
      {"<c\tt=\"n\"\nr=\"C3\"  ><v></v></c>", "r=C3 t=n v []"},
      {"<c r=\"\" s=\"\"><v>-2.5E+3</v></c>", "r= s= v [-2.5E+3]"},
      {"<c t=\"inlineStr\"><is><t>a b</t></is></c>", "t=inlineStr is [a b]"},
      {"<x:c r=\"A1\"><x:is><x:t xml:space=\"preserve\"> a </x:t></x:is></x:c>", "r=A1 is [ a ]"},
      {"<c r=\"A1\"><v>1</v><f>2</f></c>", "-"},
      {"<c r=\"A1\" r=\"B1\"><v>1</v></c>", "-"},
      {"<c t=\"s\" t=\"s\"/>", "-"},
      {"<c r=\"A1\" cm=\"1\"><v>1</v></c>", "-"},
      {"<c r=\"A1\"s=\"1\"><v>1</v></c>", "-"},
      {"<c r = \"A1\"><v>1</v></c>", "-"},
      {"<c r=\"&#65;1\"><v>1</v></c>", "-"},
      {"<c r=\"A\n1\"><v>1</v></c>", "-"},
      {"<c><v>a&amp;b</v></c>", "-"},
      {"<c><v>1\r\n</v></c>", "-"},
      {"<c><v>1</v ></c>", "-"},
      {"<c><v><![CDATA[1]]></v></c>", "-"},
      {"<c><!-- note --><v>1</v></c>", "-"},
      {"<c><v a=\"1\">1</v></c>", "-"},
      {"<c><is><t/></is></c>", "-"},
      {"<c><is><r><t>a</t></r></is></c>", "-"},
      {"<c><is><t xml:space='preserve'>a</t></is></c>", "-"},
      {"<x:c><v>1</v></x:c>", "-"},
      {"<c></c>", "-"},
      {"<cc/>", "-"},
      {"<row/>", "-"},
  };
  for (const auto& [held, read] : cases) {
    EXPECT_EQ(plainCellOf(held), read) << held;
    // A cell that runs on beyond the text held is read as tokens.
    for (std::size_t size = 0; size < held.size(); ++size) {
      EXPECT_EQ(plainCellOf(held.substr(0, size)), "-") << held.substr(0, size);
    }
  }
}

}  // namespace
}  // namespace platform::sheet
