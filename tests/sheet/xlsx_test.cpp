/*
 * Checks that workbooks survive being written and read back, that hand-built packages load as
 * their XML says, and that damaged files are refused with a message that tells the file and the
 * fault. The tests work in a folder obtained from freshFolder under a name of their own, and go
 * through Workbook, then Worksheet, then CellValue comparisons. Files that the library itself
 * would not write are put together from XML strings and zipped, and some are then altered byte by
 * byte at the offsets the zip format fixes. The helpers that alter bytes therefore rely on the
 * archive layout and must keep its length unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

// The position in this list decides the row: value i goes to row i + 1, both when writing and when
// checking, so a new kind can simply be added. The values are picked for what a careless writer
// loses: 0.1 + 0.2 needs 17 significant digits (0.30000000000000004), "50" must stay text, \x01
// cannot stand in XML 1.0 as it is, an XML parser turns \r\n into \n, and "_x0041_" would come
// back as "A" unless it is escaped.
const std::vector<CellValue>& everyKindOfValue() {
  static const std::vector<CellValue> values = {num(0),
                                                num(-2.5),
                                                num(0.1 + 0.2),
                                                num(1e300),
                                                num(123456789012345678.0),
                                                text("50"),
                                                text(""),
                                                text("  blanks kept  "),
                                                text("<&>\"'"),
                                                text("line\r\nbreak\ttab\x01"),
                                                text("_x0041_ stays"),
                                                text("\xd8\xb4\xd9\x85\xd8\xa7"),
                                                CellValue::truth(true),
                                                CellValue::truth(false),
                                                CellValue::error("#N/A"),
                                                CellValue::error("#DIV/0!"),
                                                CellValue()};
  return values;
}

// Compares rows 1 to 17 of the column with the list. It uses EXPECT, so one wrong value does not
// hide the ones after it, and the row in the message leads back to the entry in the list.
void expectEveryKindAt(Worksheet& sheet, long column) {
  const auto& values = everyKindOfValue();
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(sheet.cell(static_cast<long>(i) + 1, column), values[i]) << "row " << i + 1;
  }
}

TEST(Xlsx, EveryKindOfValueSurvivesAWriteAndARead) {
  const auto folder = freshFolder("kinds");
  // Three sheets with only the middle one filled, so that a mix-up of sheet positions shows as
  // well as a wrong value.
  auto book = Workbook::blank(3);
  const auto& values = everyKindOfValue();
  for (std::size_t i = 0; i < values.size(); ++i) {
    book->worksheet(2).setCell(static_cast<long>(i) + 1, 3, values[i]);
  }
  book->saveAs(folder / "kinds.xlsx");
  // A successful save clears the changed mark; the backup test below checks the opposite, that a
  // failed one leaves it set.
  EXPECT_FALSE(book->changed());

  auto again = Workbook::load(folder / "kinds.xlsx");
  ASSERT_EQ(again->worksheetCount(), 3);
  expectEveryKindAt(again->worksheet(2), 3);

  // A second generation: the same values written over cells that the file already holds.
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Column 4 is new beside cells read from the file, while column 3 replaces cells that are
    // already there, so adding and replacing are both tried in the same rows.
    again->worksheet(2).setCell(static_cast<long>(i) + 1, 4, values[i]);
    again->worksheet(2).setCell(static_cast<long>(i) + 1, 3, values[i]);
  }
  // save() takes no path: it writes to the file the workbook was loaded from, which is why the
  // third load opens the same name.
  again->save();
  auto third = Workbook::load(folder / "kinds.xlsx");
  expectEveryKindAt(third->worksheet(2), 3);
  expectEveryKindAt(third->worksheet(2), 4);
}

TEST(Xlsx, ReadsEveryWayAFileStoresACell) {
  const auto folder = freshFolder("stored");
  // Strings are found by their position from 0. Number 1 is split into formatted runs that join to
  // "rich", its phonetic rPh text being left out; number 2 holds the escape _x000D_, which reads
  // as a carriage return; number 3 is three blanks that must not be trimmed.
  const std::string shared = std::string("<sst xmlns=\"") + kMain +
                             "\"><si><t>plain</t></si><si><r><t>ri</t></r><r><rPr/><t>ch</t></r>"
                             "<rPh><t>ignored</t></rPh></si><si><t>cr_x000D_lf</t></si>"
                             "<si><t xml:space=\"preserve\">   </t></si></sst>";
  // Row 3 shows how missing references are filled in: the row has no number and follows row 2, its
  // first two cells become A3 and B3, and the one after AQ3 becomes AR3. Row 5 gathers odd but
  // well-formed markup: H&#53; is H5, of the two values in I5 the last one counts, and text that
  // stands directly in a cell, as in E5, is no value. An inlineStr cell without an is element,
  // such as H2 or B5, reads as empty text, whereas C5, which has an is element but no type, reads
  // as an empty cell.
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>inline</t></is></c>"
      "<c r=\"B2\" t=\"str\"><f>A1&amp;\"\"</f><v>formula text</v></c>"
      "<c r=\"C2\"><f>1+1</f><v>2</v></c><c r=\"D2\" t=\"b\"><v>1</v></c>"
      "<c r=\"E2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"F2\" s=\"1\"/>"
      "<c r=\"G2\" t=\"n\"><v>1E+20</v></c><c r=\"H2\" t=\"inlineStr\"/></row>"
      "<row><c><v>31</v></c><c><v>32</v></c><c r=\"AQ3\"><v>43</v></c><c><v>44</v></c></row>"
      "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> _x0041_ "
      "</t></is></c>"
      "<c r=\"B4\" t=\"inlineStr\"><is><t>a&amp;b</t></is></c>"
      "<c r=\"C4\" t=\"inlineStr\"><is><t>one</t><t>two</t></is></c>"
      "<c r=\"D4\" t=\"inlineStr\"><is><t></t></is></c><c r=\"E4\"><v>-0.5</v></c>"
      "<c r=\"F4\"><v>+3</v></c><c r=\"G4\" t=\"inlineStr\"><is><t/></is></c></row>"
      "<row r=\"5\">\n  <c r=\"A5\">\n<v>1</v></c><c r=\"B5\" t=\"inlineStr\"><v>7</v></c>"
      "<c r=\"C5\"><is><t>x</t></is></c><c r=\"D5\"></c><c r=\"E5\">9</c>"
      "<c r=\"G5\"><v>4</v></c><c r=\"H&#53;\"><v>6</v></c>"
      "<c r=\"I5\"><v>1</v><v>2</v></c><c r=\"K5\" t=\"n\" s=\"1\" ><v>5</v ></c>"
      "<c r='L5'><v>8</v></c><c r=\"M5\" a=\"1\" b=\"2\" d=\"3\" t=\"n\"><v>10</v></c>"
      "<c r=\"N5\"><v><![CDATA[11]]></v></c><!-- between --><c r=\"P5\"><v>13</v></c></row>"
      "<row r=\"6\"/><row r=\"7\"><c r=\"A7\"><v>12</v></c></row>";
  writeZip(folder / "stored.xlsx", handmadePackage({{"worksheet", worksheetXml(rows)}}, shared));

  auto book = Workbook::load(folder / "stored.xlsx");
  Worksheet& sheet = book->worksheet(1);
  // F2 and H2 look alike on a sheet but are told apart here: a cell with only a style is an empty
  // CellValue, a string cell without content is the text "". A4 holds _x0041_ between blanks and
  // reads as " A ", so escapes are decoded in inline strings as in shared ones.
  const std::pair<const char*, CellValue> expected[] = {{"A1", text("plain")},
                                                        {"B1", text("rich")},
                                                        {"C1", text("cr\rlf")},
                                                        {"D1", text("   ")},
                                                        {"A2", text("inline")},
                                                        {"B2", text("formula text")},
                                                        {"C2", num(2)},
                                                        {"D2", CellValue::truth(true)},
                                                        {"E2", CellValue::error("#DIV/0!")},
                                                        {"F2", CellValue()},
                                                        {"G2", num(1e20)},
                                                        {"H2", text("")},
                                                        {"A3", num(31)},
                                                        {"B3", num(32)},
                                                        {"AQ3", num(43)},
                                                        {"AR3", num(44)},
                                                        {"A4", text(" A ")},
                                                        {"B4", text("a&b")},
                                                        {"C4", text("onetwo")},
                                                        {"D4", text("")},
                                                        {"E4", num(-0.5)},
                                                        {"F4", num(3)},
                                                        {"G4", text("")},
                                                        {"A5", num(1)},
                                                        {"B5", text("")},
                                                        {"C5", CellValue()},
                                                        {"D5", CellValue()},
                                                        {"E5", CellValue()},
                                                        {"G5", num(4)},
                                                        {"H5", num(6)},
                                                        {"I5", num(2)},
                                                        {"K5", num(5)},
                                                        {"L5", num(8)},
                                                        {"M5", num(10)},
                                                        {"N5", num(11)},
                                                        {"P5", num(13)},
                                                        {"A7", num(12)}};
  // The address is added to the message because the loop has a single line for the whole table.
  for (const auto& [cell, value] : expected) EXPECT_EQ(sheet.range(cell).value(), value) << cell;
}

TEST(Xlsx, ReadsPrefixedElements) {
  const auto folder = freshFolder("prefixed");
  // The main namespace is bound to the prefix x instead of being the default one, so elements have
  // to be recognized by more than the bare spelling of their tags.
  const std::string sheet = std::string("<x:worksheet xmlns:x=\"") + kMain +
                            "\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\" t=\"inlineStr\">"
                            "<x:is><x:t>prefixed</x:t></x:is></x:c></x:row></x:sheetData>"
                            "</x:worksheet>";
  writeZip(folder / "prefixed.xlsx", handmadePackage({{"worksheet", sheet}}));
  auto book = Workbook::load(folder / "prefixed.xlsx");
  EXPECT_EQ(book->worksheet(1).cell(2, 2), text("prefixed"));
  // The new cell goes into a row whose elements carry the prefix. Both cells are read again after
  // the save, since an added cell that did not fit its prefixed surroundings would be lost or
  // would spoil its neighbour.
  book->worksheet(1).setCell(2, 3, num(3));
  book->save();
  auto again = Workbook::load(folder / "prefixed.xlsx");
  EXPECT_EQ(again->worksheet(1).cell(2, 2), text("prefixed"));
  EXPECT_EQ(again->worksheet(1).cell(2, 3), num(3));
}

// Worksheets and chart sheets alternate in the package, so its third sheet is worksheet 2. The
// values 1 and 3 tell which sheet was really opened.
TEST(Xlsx, WorksheetPositionsSkipChartSheets) {
  const auto folder = freshFolder("positions");
  const std::string chart = std::string("<chartsheet xmlns=\"") + kMain + "\"/>";
  writeZip(
      folder / "charts.xlsx",
      handmadePackage({{"worksheet", worksheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
                       {"chartsheet", chart},
                       {"worksheet", worksheetXml("<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>")},
                       {"chartsheet", chart}}));
  auto book = Workbook::load(folder / "charts.xlsx");
  ASSERT_EQ(book->worksheetCount(), 2);
  EXPECT_EQ(book->worksheet(1).cell(1, 1), num(1));
  EXPECT_EQ(book->worksheet(2).cell(1, 1), num(3));
  try {
    // The package has four sheets but only two worksheets, so 3 is already out of range. FAIL() is
    // reached only when nothing was thrown.
    book->worksheet(3);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "The workbook has no worksheet 3");
  }
}

// A zip whose one part claims to inflate to more than 256 MiB.
std::string zipClaimingHugePart(const std::filesystem::path& file) {
  // The real content is just 1000 blanks; only the stated size is made huge, so the test needs
  // neither the memory nor the disk space.
  writeZip(file, {{"xl/workbook.xml", std::string(1000, ' ')}});
  std::string bytes = readText(file);
  const auto patch = [&](const char* signature, std::size_t sizeOffset) {
    const std::size_t at = bytes.find(signature);
    // 256 << 20 is 268435456, and the added 1 makes it the smallest size beyond the limit. The
    // four bytes are copied in the machine's own order, which matches the zip format on a
    // little-endian machine.
    const std::uint32_t huge = (256u << 20) + 1;
    std::memcpy(bytes.data() + at + sizeOffset, &huge, sizeof huge);
  };
  // The uncompressed size stands twice in a zip, 22 bytes into the local header and 24 bytes into
  // the central record. Both are changed so that they agree. Taking the first signature found is
  // enough because the archive has one entry.
  patch("PK\x03\x04", 22);
  patch("PK\x01\x02", 24);
  return bytes;
}

// A zip of `parts` in which `change` alters the entry of the part `damaged`, given the
// file's bytes and where the entry's central record and its local header stand.
template <class Change>
std::string zipWithChangedPart(const std::filesystem::path& file, const Parts& parts,
                               const std::string& damaged, Change change) {
  writeZip(file, parts);
  std::string bytes = readText(file);
  // Walks the central records by their signature, stepping over its four bytes to find the next.
  // Positions are kept as offsets into `bytes`, so `change` may overwrite bytes but must not
  // insert or remove them.
  for (std::size_t entry = bytes.find("PK\x01\x02"); entry != std::string::npos;
       entry = bytes.find("PK\x01\x02", entry + 4)) {
    // In a central record the name begins after 46 fixed bytes. Only as many characters as
    // `damaged` has are compared, so a longer name with the same beginning would match too.
    if (bytes.compare(entry + 46, damaged.size(), damaged) != 0) continue;
    std::uint32_t local = 0;
    // The offset of the local header stands 42 bytes into the central record. It is copied out
    // with memcpy because the record may begin at an address that is not aligned for a 32-bit
    // read.
    std::memcpy(&local, bytes.data() + entry + 42, sizeof local);
    change(bytes, entry, local);
  }
  return bytes;
}

// XOR with a value other than zero gives a different byte whatever stood there, which writing a
// fixed byte would not ensure.
void flipByte(std::string& bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
}

// The part's stored checksum is wrong: it fails only once it has been inflated to its end.
void wrongChecksum(std::string& bytes, std::size_t entry, std::size_t local) {
  // The CRC-32 begins 16 bytes into the central record and 14 bytes into the local header. The
  // same byte is flipped in both, so the two copies still agree with each other and only the
  // inflated data contradict them.
  flipByte(bytes, entry + 16);
  flipByte(bytes, local + 14);
}

// The part's deflated data are said to end halfway.
void cutShort(std::string& bytes, std::size_t entry, std::size_t local) {
  std::uint32_t size = 0;
  // The compressed size stands 20 bytes into the central record and 18 into the local header. Only
  // these numbers are halved; the data stay in place, so inflating runs out of input before the
  // stream has ended.
  std::memcpy(&size, bytes.data() + entry + 20, sizeof size);
  size /= 2;
  std::memcpy(bytes.data() + entry + 20, &size, sizeof size);
  std::memcpy(bytes.data() + local + 18, &size, sizeof size);
}

// Bytes inside the part's deflated data are overwritten.
void scrambled(std::string& bytes, std::size_t, std::size_t local) {
  std::uint16_t name = 0, extra = 0;
  std::memcpy(&name, bytes.data() + local + 26, sizeof name);
  std::memcpy(&extra, bytes.data() + local + 28, sizeof extra);
  // The data follow the 30 fixed bytes of the local header, the name and the extra field. The
  // lengths are taken from the local header itself, as the extra field may differ in length from
  // the one in the central record.
  const std::size_t data = local + 30 + name + extra;
  // Starts 1000 bytes in, so that inflating gets under way before it meets the damage. The part
  // must have at least 1064 bytes of deflated data, or the bytes of what follows would be hit
  // instead.
  for (std::size_t at = data + 1000; at < data + 1064; ++at) bytes[at] = '\xFF';
}

// Rows enough for a sheet part of several MiB, which is inflated ahead of its reading.
std::string manyRows() {
  std::string rows;
  // A row with a six-digit number takes 57 bytes, which makes about 11 MB in all.
  for (int r = 1; r <= 200000; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + ".25</v></c></row>";
  }
  return rows;
}

TEST(Xlsx, BadFilesFailNamingTheFileAndTheFault) {
  const auto folder = freshFolder("bad");
  // The package has exactly one shared string, so index 0 is valid and index 1 is the first that
  // is not.
  const auto sheetWith = [](const std::string& rows) {
    return handmadePackage({{"worksheet", worksheetXml(rows)}},
                           std::string("<sst xmlns=\"") + kMain + "\"><si><t>one</t></si></sst>");
  };
  writeText(folder / "not-a-zip.xlsx", "PK but not really a zip archive");
  // Four gigabytes that take no room on the disk: read whole, they would not fit in memory.
  writeText(folder / "large-not-a-zip.xlsx", "PK");
  std::filesystem::resize_file(folder / "large-not-a-zip.xlsx", std::uintmax_t{4} << 30);
  writeZip(folder / "no-workbook.xlsx", {{"docProps/app.xml", "<Properties/>"}});
  writeZip(folder / "malformed.xlsx", sheetWith("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"));
  writeZip(folder / "shared-index.xlsx",
           sheetWith("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>"));
  // XFD, column 16384, is the last column of a worksheet; XFE is the one right after it.
  writeZip(folder / "beyond-xfd.xlsx", sheetWith("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"));
  writeZip(folder / "bad-number.xlsx", sheetWith("<row r=\"1\"><c r=\"A1\"><v>1,5</v></c></row>"));
  writeZip(folder / "repeated-attribute.xlsx",
           sheetWith("<row r=\"1\"><c r=\"B1\" r=\"A1\"><v>5</v></c></row>"));
  // The text closes the sheetData element it is put into and opens another, which the end tag
  // supplied by the wrapper then closes. The XML stays well-formed, so it is the repeated element
  // that must be refused.
  writeZip(folder / "two-sheet-data.xlsx",
           sheetWith("<row r=\"1\"><c r=\"A1\"><v>5</v></c></row></sheetData><sheetData>"));
  Parts withoutSheet = handmadePackage({{"worksheet", worksheetXml("")}});
  // The third entry of the package is the sheet's own part. The others still refer to it, which is
  // what the message about the lacking part rests on.
  withoutSheet.erase(withoutSheet.begin() + 2);
  writeZip(folder / "no-sheet-part.xlsx", withoutSheet);
  writeText(folder / "huge.xlsx", zipClaimingHugePart(folder / "huge.xlsx"));
  // The cell left open comes after 200000 good rows, so the fault is met only once reading is far
  // into the part.
  writeZip(folder / "malformed-late.xlsx",
           sheetWith(manyRows() + "<row r=\"200001\"><c r=\"A200001\"><v>1</v></row>"));
  using Change = void (*)(std::string&, std::size_t, std::size_t);
  const std::pair<const char*, Change> damagedParts[] = {{"damaged-large.xlsx", wrongChecksum},
                                                         {"cut-large.xlsx", cutShort},
                                                         {"scrambled-large.xlsx", scrambled}};
  for (const auto& [name, change] : damagedParts) {
    // The helper uses the path for the undamaged zip and returns the altered bytes, which then
    // replace it. Its work is done before writeText begins, so the shared name does no harm.
    writeText(folder / name, zipWithChangedPart(folder / name, sheetWith(manyRows()),
                                                "xl/worksheets/sheet1.xml", change));
  }

  // missing.xlsx is deliberately not written above. The scrambled case leaves the kind of damage
  // open, as the message need only name the part.
  const std::pair<const char*, const char*> cases[] = {
      {"missing.xlsx", "does not exist"},
      {"not-a-zip.xlsx", "is not a zip archive"},
      {"large-not-a-zip.xlsx", "is not a zip archive"},
      {"no-workbook.xlsx", "has no workbook part"},
      {"malformed.xlsx", "has malformed XML in xl/worksheets/sheet1.xml"},
      {"shared-index.xlsx", "shared string \"1\" of 1 in xl/worksheets/sheet1.xml"},
      {"beyond-xfd.xlsx", "cell reference \"XFE1\" outside the worksheet"},
      {"bad-number.xlsx", "number \"1,5\" that does not read as one"},
      {"repeated-attribute.xlsx",
       "malformed XML in xl/worksheets/sheet1.xml: an attribute r given twice"},
      {"two-sheet-data.xlsx", "a second sheetData element in xl/worksheets/sheet1.xml"},
      {"no-sheet-part.xlsx", "lacks the part xl/worksheets/sheet1.xml"},
      {"huge.xlsx", "inflates beyond 256 MiB: xl/workbook.xml"},
      {"malformed-late.xlsx", "has malformed XML in xl/worksheets/sheet1.xml"},
      {"damaged-large.xlsx", "has a damaged part xl/worksheets/sheet1.xml (checksum error)"},
      {"cut-large.xlsx",
       "has a damaged part xl/worksheets/sheet1.xml (its deflated data end early)"},
      {"scrambled-large.xlsx", "has a damaged part xl/worksheets/sheet1.xml"},
  };
  for (const auto& [name, fault] : cases) {
    const std::string file = (folder / name).string();
    try {
      Workbook::load(file);
      // ADD_FAILURE does not leave the test, so the remaining files are still tried.
      ADD_FAILURE() << name << " was read";
    } catch (const Failure& failure) {
      EXPECT_NE(std::string(failure.what()).find(file), std::string::npos) << failure.what();
      EXPECT_NE(std::string(failure.what()).find(fault), std::string::npos) << failure.what();
    }
  }
}

TEST(Xlsx, SavingKeepsTheFirstOriginalAsBackupAndWritesAtomically) {
  const auto folder = freshFolder("backup");
  auto book = Workbook::blank(1);
  book->worksheet(1).setCell(1, 1, text("first"));
  book->saveAs(folder / "book.xlsx");
  // Nothing stood at this path before the first save, so there was nothing to back up.
  EXPECT_FALSE(std::filesystem::exists(folder / "book.xlsx.bak"));

  const std::string original = readText(folder / "book.xlsx");
  book->worksheet(1).setCell(1, 1, text("second"));
  book->save();
  book->worksheet(1).setCell(1, 1, text("third"));
  book->save();
  // Two saves followed the first one. Had the second of them renewed the backup, it would hold
  // "second"; comparing whole files shows that it is still the file from before them both.
  EXPECT_EQ(readText(folder / "book.xlsx.bak"), original);
  EXPECT_EQ(Workbook::load(folder / "book.xlsx")->worksheet(1).cell(1, 1), text("third"));

  book->worksheet(1).setCell(1, 1, text("lost"));
  EXPECT_THROW(book->saveAs(folder / "no-such-folder" / "book.xlsx"), Failure);
  // The failed save must leave the workbook marked as changed, or its user would take "lost" for
  // saved.
  EXPECT_TRUE(book->changed());
  // A temporary file left behind by a save would show up here under another extension.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_TRUE(entry.path().extension() == ".xlsx" || entry.path().extension() == ".bak")
        << entry.path();
  }
  // A blank workbook has no file yet, so save() has nowhere to write; saveAs must come first.
  EXPECT_THROW(Workbook::blank(1)->save(), Failure);
}

}  // namespace
}  // namespace platform::sheet
