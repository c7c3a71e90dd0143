// Takes arbitrary bytes as a worksheet part: where the reader accepts it, a few cells are
// written, the part is rewritten and read back, and every cell must hold what the
// worksheet held before the rewrite. A rewrite may refuse a part with a Failure; anything
// else (a cell that reads back otherwise, a rewritten part that no longer reads, a part
// well-formed by the standard rewritten into one that is not, a crash, a leak) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/runtime/failure.h"
#include "platform/sheet/address.h"
#include "platform/sheet/archive.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/sheet.h"
#include "platform/sheet/workbook_file.h"
#include "platform/sheet/xml_check.h"

namespace {

using platform::CellValue;
using namespace platform::sheet;

constexpr const char* kPart = "xl/worksheets/sheet1.xml";

std::string package(const std::string& sheet) {
  const std::string relationships =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/";
  ArchiveWriter writer;
  writer.add("[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
  writer.add("_rels/.rels",
             relationships + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  writer.add("xl/workbook.xml",
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  writer.add("xl/_rels/workbook.xml.rels",
             relationships + "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
  writer.add(kPart, sheet);
  return writer.close();
}

// Values of every kind, texts among them that look like the markup around them or hold
// what XML cannot.
CellValue valueNumber(unsigned n) {
  switch (n % 7) {
    case 0:
      return CellValue::number(n * 0.5 - 3);
    case 1:
      return CellValue::text("</c></row></sheetData>]]>-->");
    case 2:
      return CellValue::truth(n % 2 == 0);
    case 3:
      return CellValue::error("#N/A");
    case 4:
      return CellValue::text("");
    case 5:
      return CellValue::text("\x01\xEF\xBF\xBE_x0041_\r");
    default:
      return {};
  }
}

// Writes over some held cells and some cells anywhere, as the input's bytes choose.
void touch(Worksheet& sheet, const std::uint8_t* data, std::size_t size) {
  unsigned hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  int held = 0;
  for (const auto& [column, cells] : cellStore(sheet).columns()) {
    for (const auto& [row, cell] : cells) {
      if (held++ < 3 && (hash >> held) % 2) sheet.setCell(row, column, valueNumber(hash + held));
    }
  }
  for (unsigned k = 0; k < 4; ++k) {
    const unsigned n = hash >> (k * 5);
    const long row = n % 7 + 1, column = (n >> 3) % 4 + 1;
    if (n % 5 == 0) {
      sheet.range(cellName(row, column)).clear();
    } else {
      sheet.setCell(row, column, valueNumber(n + k));
    }
  }
}

void expectSame(const Worksheet& expected, const Worksheet& found, const char* what) {
  for (const auto& [column, cells] : cellStore(expected).columns()) {
    for (const auto& [row, cell] : cells) {
      if (found.cell(row, column) == cell.value) continue;
      std::fprintf(stderr, "cell %s %s\n", cellName(row, column).c_str(), what);
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string sheet(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<Workbook> book;
  try {
    book = Workbook::loadBytes(package(sheet), "fuzz.xlsx");
  } catch (const platform::Failure&) {
    return 0;
  }
  if (book->worksheetCount() != 1) return 0;
  Worksheet& written = book->worksheet(1);
  touch(written, data, size);
  std::string rewritten;
  try {
    rewritten = rewriteSheet(sheet, cellStore(written), kPart);
  } catch (const platform::Failure&) {
    return 0;
  }
  std::unique_ptr<Workbook> again;
  try {
    again = Workbook::loadBytes(package(rewritten), "rewritten.xlsx");
  } catch (const platform::Failure& failure) {
    std::fprintf(stderr, "the rewritten part does not read: %s\n%s\n", failure.what(),
                 rewritten.c_str());
    std::abort();
  }
  if (!xmlFault(sheet)) {
    if (const auto fault = xmlFault(rewritten)) {
      std::fprintf(stderr, "a well-formed part is rewritten into one that is not: %s\n%s\n",
                   fault->c_str(), rewritten.c_str());
      std::abort();
    }
  }
  expectSame(written, again->worksheet(1), "does not read back as written");
  expectSame(again->worksheet(1), written, "reads back with a value never written");
  return 0;
}
