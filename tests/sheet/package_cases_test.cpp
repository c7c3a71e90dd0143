// Packages as real files come: what is read, what is refused and with which reason, and that
// what is read can be written back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

const std::string kSheetPart = "xl/worksheets/sheet1.xml";
const std::string kSaveAs =
    "open it in the spreadsheet program, save it as .xlsx or .xlsm, and try again";

// A workbook of one worksheet holding `rows`, its parts stored.
std::vector<RawEntry> oneSheet(const std::string& rows,
                               const std::vector<std::string>& deflated = {}) {
  return rawEntries(handmadePackage({{"worksheet", worksheetXml(rows)}}), deflated);
}

// The problem that loading `bytes` is refused with, after "The workbook file NAME ", or
// "read" with what the check of the workbook read says.
std::string outcomeOf(const std::string& bytes,
                      const std::function<std::string(Workbook&)>& check) {
  const std::string prefix = "The workbook file book.xlsx ";
  try {
    auto book = Workbook::loadBytes(bytes, "book.xlsx");
    return "read" + check(*book);
  } catch (const Failure& failure) {
    const std::string message = failure.what();
    return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
  }
}

std::string nothingMore(Workbook&) {
  return "";
}

// The zip of `entries` with fields of `part`'s record in the list of parts, and of its local
// header when `both`, set to `value`.
std::string withFields(const std::vector<RawEntry>& entries, const std::string& part,
                       std::initializer_list<std::size_t> fields, std::uint64_t value, bool both) {
  std::string zip = rawZip(entries);
  for (const std::size_t field : fields) {
    setField(zip, entryField(zip, part, true, field), value, 4);
    // The same field stands 4 bytes earlier in the local header (no "version made by").
    if (both) setField(zip, entryField(zip, part, false, field - 4), value, 4);
  }
  return zip;
}

// A workbook whose sheet entry "Module" has no relationship, between two worksheets, the
// second holding 3 in A1.
Parts withModule() {
  Parts parts =
      handmadePackage({{"worksheet", worksheetXml("")},
                       {"worksheet", worksheetXml("<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>")}});
  for (auto& [name, xml] : parts) {
    if (name == "xl/workbook.xml") {
      xml.insert(xml.find("<sheet name=\"S2\""),
                 "<sheet name=\"Module\" sheetId=\"9\" r:id=\"\"/>");
    }
  }
  return parts;
}

// A compound file, as the older binary formats and a password-protected workbook are,
// with the directory entries named.
std::string compoundFile(const std::vector<std::string>& streams) {
  std::string file = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  file.resize(512, '\0');
  for (const std::string& stream : streams) {
    std::string entry;
    for (char c : stream) entry += std::string{c, '\0'};
    entry.resize(128, '\0');
    file += entry;
  }
  return file;
}

// The parts of a workbook of one worksheet and shared strings, every XML part in UTF-16 of
// the byte order asked for with its declaration saying so, after a byte order mark where
// asked.
Parts inUtf16(Parts parts, bool bigEndian, bool mark) {
  for (auto& [name, xml] : parts) {
    xml = utf16("<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>\r\n" + xml,
                bigEndian, mark);
  }
  return parts;
}

// A workbook whose relationship names shared strings that it lacks, its one worksheet holding
// `rows`.
std::vector<RawEntry> lackingSharedStrings(const std::string& rows) {
  Parts parts = handmadePackage({{"worksheet", worksheetXml(rows)}}, "<sst/>");
  std::erase_if(parts, [](const auto& part) { return part.first == "xl/sharedStrings.xml"; });
  return rawEntries(parts);
}

// A workbook of one worksheet, that part in UTF-32 of the byte order asked for after its byte
// order mark.
std::vector<RawEntry> sheetInUtf32(bool bigEndian) {
  Parts parts = handmadePackage({{"worksheet", worksheetXml("")}});
  for (auto& [name, xml] : parts) {
    if (name != kSheetPart) continue;
    std::string units = bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
    for (const char c : xml)
      units += bigEndian ? std::string{'\0', '\0', '\0', c} : std::string{c, '\0', '\0', '\0'};
    xml = units;
  }
  return rawEntries(parts);
}

// A workbook of one worksheet whose part names, or those that `named` picks, have
// backslashes for slashes, as some Windows tools write them.
std::vector<RawEntry> backslashNames(bool (*named)(const std::string& name)) {
  Parts parts = handmadePackage({{"worksheet", worksheetXml("")}});
  for (auto& [name, xml] : parts) {
    if (named(name)) std::replace(name.begin(), name.end(), '/', '\\');
  }
  return rawEntries(parts);
}

TEST(PackageCases, EachIsReadOrRefusedWithItsReason) {
  const std::size_t kCompressedSize = 20, kSize = 24, kListOffset = 16;
  const auto sizeOf = [&](const std::string& part) {
    for (const RawEntry& entry : oneSheet("")) {
      if (entry.name == part) return entry.data.size();
    }
    return std::size_t{0};
  };
  // A presentation's package: its main part by its content type.
  const Parts presentation = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/></Types>"},
      {"_rels/.rels",
       std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                   "relationships\"><Relationship Id=\"rId1\" Type=\"") +
           kRel + "/officeDocument\" Target=\"ppt/presentation.xml\"/></Relationships>"},
      {"ppt/presentation.xml", "<p:presentation xmlns:p=\"urn:p\"/>"}};
  // A sheet of a stored block that the damage garbles into markup that stays well-formed
  // up to a point: only the checksum tells the damage from a fault of the markup.
  std::string garbled = rawZip(oneSheet("", {kSheetPart}));
  const std::size_t sheetAt = garbled.find("<sheetData>");
  garbled.replace(sheetAt, 3, "</x");

  // A sheet in UTF-16 whose character beyond 16 bits lacks the second of its two units.
  const std::string halfCharacterSheet = worksheetXml(
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xF0\x9D\x91\xA5</t></is></c></row>");
  const std::size_t halfCharacterAt = halfCharacterSheet.find('\xF0');
  Parts halfCharacter = handmadePackage({{"worksheet", halfCharacterSheet}});
  for (auto& [name, xml] : halfCharacter) {
    if (name != kSheetPart) continue;
    xml = utf16(xml, false, true);
    xml.erase(2 + 2 * halfCharacterAt + 2, 2);
  }

  const struct {
    const char* what;
    std::string bytes;
    std::function<std::string(Workbook&)> check;
    std::string outcome;
  } cases[] = {
      {"an empty shared-string value is an empty cell",
       rawZip(oneSheet("<row r=\"2\"><c r=\"D2\"><v>4</v></c><c r=\"E2\" t=\"s\"><v/></c>"
                       "<c r=\"F2\" t=\"s\"/></row>")),
       [](Workbook& book) {
         const Worksheet& sheet = book.worksheet(1);
         return std::string(sheet.cell(2, 5).isEmpty() && sheet.cell(2, 6).isEmpty() &&
                                    sheet.cell(2, 4) == num(4)
                                ? ""
                                : " wrongly");
       },
       "read"},
      {"a sheet entry without a relationship is an empty worksheet in its place",
       rawZip(rawEntries(withModule())),
       [](Workbook& book) {
         return " with " + std::to_string(book.worksheetCount()) + " worksheets, the third " +
                (book.worksheet(3).cell(1, 1) == num(3) ? "S2" : "wrong");
       },
       "read with 3 worksheets, the third S2"},
      {"a plus before a minus is no number",
       rawZip(oneSheet("<row r=\"1\"><c r=\"A1\"><v>+-5</v></c></row>")), nothingMore,
       "has a number \"+-5\" that does not read as one in " + kSheetPart +
           " (Worksheet 1, cell A1)"},
      {"a plus alone before digits is their sign",
       rawZip(oneSheet("<row r=\"1\"><c r=\"A1\"><v>+5</v></c></row>")),
       [](Workbook& book) {
         return std::string(book.worksheet(1).cell(1, 1) == num(5) ? "" : " wrongly");
       },
       "read"},
      {"a presentation renamed", rawZip(rawEntries(presentation)), nothingMore,
       "is a presentation, not a workbook (its main part ppt/presentation.xml is "
       "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml)"},
      {"an OpenDocument spreadsheet",
       rawZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
               {"content.xml", "<office:document-content/>"}}),
       nothingMore,
       "is an OpenDocument file (application/vnd.oasis.opendocument.spreadsheet), not an .xlsx or "
       ".xlsm workbook: open it in the spreadsheet program, save it as .xlsx or .xlsm, and try "
       "again"},
      {"a password-protected workbook",
       compoundFile({"Root Entry", "EncryptionInfo", "EncryptedPackage"}), nothingMore,
       "is protected by a password: open it in the spreadsheet program, save it without a "
       "password, and try again"},
      {"a workbook of the older binary format", compoundFile({"Root Entry", "Workbook"}),
       nothingMore,
       "is a workbook of the older binary format (.xls): open it in the spreadsheet program, "
       "save it as .xlsx or .xlsm, and try again"},
      {"a stored part whose size runs into the next header",
       withFields(oneSheet(""), "xl/workbook.xml", {kCompressedSize, kSize},
                  sizeOf("xl/workbook.xml") + 20, false),
       nothingMore, "has a damaged part xl/workbook.xml (CRC error)"},
      {"a size unset without its zip64 record",
       withFields(oneSheet(""), kSheetPart, {kSize}, 0xFFFFFFFF, false), nothingMore,
       "has a damaged part " + kSheetPart + " (its size or place is not given)"},
      {"a compressed size unset without its zip64 record",
       withFields(oneSheet(""), kSheetPart, {kCompressedSize}, 0xFFFFFFFF, false), nothingMore,
       "has a damaged part " + kSheetPart + " (its size or place is not given)"},
      {"a list of parts placed outside the file",
       [&] {
         std::string zip = rawZip(oneSheet(""));
         setField(zip, zip.rfind("PK\x05\x06") + kListOffset, 0xFFFFFFFF, 4);
         return zip;
       }(),
       nothingMore, "is damaged: its list of parts lies outside the file"},
      {"a deflated part damaged in the middle", garbled, nothingMore,
       "has a damaged part " + kSheetPart + " (checksum error)"},
      {"no zip archive", "just some text", nothingMore, "is not a zip archive"},
      {"a part in an encoding of its own", rawZip(rawEntries([] {
         Parts parts = handmadePackage({{"worksheet", worksheetXml("")}});
         parts.back().second.insert(0, "<?xml version='1.0' encoding = 'windows-1252'?>");
         return parts;
       }())),
       nothingMore,
       "has xl/_rels/workbook.xml.rels in the encoding windows-1252 (only UTF-8 and UTF-16 are "
       "read): open it in the spreadsheet program, save it as .xlsx or .xlsm, and try again"},
      {"a part in UTF-16 with half a character", rawZip(rawEntries(halfCharacter)), nothingMore,
       "has malformed XML in " + kSheetPart +
           ": text that is not UTF-16 (a lone high surrogate) at offset " +
           std::to_string(halfCharacterAt)},
      {"a part in UTF-32, little-endian", rawZip(sheetInUtf32(false)), nothingMore,
       "has " + kSheetPart +
           " in the encoding UTF-32 (only UTF-8 and UTF-16 are read): " + kSaveAs},
      {"a part in UTF-32, big-endian", rawZip(sheetInUtf32(true)), nothingMore,
       "has " + kSheetPart +
           " in the encoding UTF-32 (only UTF-8 and UTF-16 are read): " + kSaveAs},
      {"shared strings that are missing and that no cell uses",
       rawZip(lackingSharedStrings("<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>2</v></c>"
                                   "<c t=\"s\"/></row>")),
       [](Workbook& book) {
         const Worksheet& sheet = book.worksheet(1);
         return std::string(sheet.cell(1, 1) == text("a") && sheet.cell(1, 2) == num(2) &&
                                    sheet.cell(1, 3).isEmpty()
                                ? ""
                                : " wrongly");
       },
       "read"},
      {"a cell that uses shared strings that are missing",
       rawZip(lackingSharedStrings("<row r=\"2\"><c r=\"A2\"><v>1</v></c>"
                                   "<c r=\"B2\" t=\"s\"><v>0</v></c></row>")),
       nothingMore,
       "has a reference to shared string \"0\" of the missing part xl/sharedStrings.xml in " +
           kSheetPart + " (Worksheet 1, cell B2)"},
      {"every part named with backslashes",
       rawZip(backslashNames([](const std::string&) { return true; })), nothingMore,
       "names its parts with backslashes, as xl\\workbook.xml, where the format has slashes: "
       "open and save it again in a spreadsheet program"},
      {"the worksheet's part named with backslashes",
       rawZip(backslashNames([](const std::string& name) { return name == kSheetPart; })),
       nothingMore,
       "names its parts with backslashes, as xl\\worksheets\\sheet1.xml, where the format has "
       "slashes: open and save it again in a spreadsheet program"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcomeOf(c.bytes, c.check), c.outcome) << c.what;
}

// The parts of a one-sheet workbook and its document properties, which the reader never reads.
std::vector<RawEntry> withProperties(std::vector<RawEntry> entries, RawEntry properties) {
  entries.push_back(std::move(properties));
  return entries;
}

TEST(PackageCases, APackageThatASaveCouldNotCopyIsRefusedNamingThePart) {
  const std::string app = "docProps/app.xml";
  const RawEntry properties{app, "<Properties/>"};
  const auto file = freshFolder("package-refused") / "book.xlsx";
  const struct {
    const char* what;
    std::string bytes;
    std::string refusal;
  } cases[] = {
      {"two entries of one name",
       rawZip(withProperties(withProperties(oneSheet(""), properties), {app, "<Other/>"})),
       "has two parts named " + app},
      {"an encrypted flag on a part never read",
       rawZip(withProperties(oneSheet(""), {app, "<Properties/>", false, 1})),
       "has a part protected by a zip password, which the spreadsheet programs do not read: " +
           app},
      {"a part whose data run past the end of the file",
       withFields(withProperties(oneSheet(""), properties), app, {20}, 100000, true),
       "has a damaged part " + app + " (its data run past the end of the file)"},
  };
  for (const auto& c : cases) {
    writeText(file, c.bytes);
    try {
      Workbook::load(file);
      ADD_FAILURE() << c.what << " was read";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.what(), "The workbook file " + file.string() + " " + c.refusal) << c.what;
    }
  }
}

TEST(PackageCases, APartNameThatIsNotUtf8IsWrittenBackAsItWasRead) {
  const std::string name = "docProps/\xE9pp.xml";
  const auto folder = freshFolder("package-name");
  const auto file = folder / "book.xlsx";
  writeText(file, rawZip(withProperties(oneSheet(""), {name, "<Properties/>"})));
  auto book = Workbook::load(file);
  book->worksheet(1).setCell(2, 2, num(7));
  ASSERT_NO_THROW(book->save());

  std::string saved = readText(file);
  EXPECT_NE(saved.find(name), std::string::npos);
  EXPECT_EQ(Workbook::load(file)->worksheet(1).cell(2, 2), num(7));
  writeExpectation(folder / "expected.json", 1, {{1, "B2", "n", "7"}});
  EXPECT_TRUE(openpyxlAgrees(file, folder / "expected.json"));
}

TEST(PackageCases, ACellWrittenWithTheValueItHoldsKeepsItsBytes) {
  // A lone surrogate cannot be held in a text: the cell holds U+FFFD in its place.
  const std::string kept = "<c r=\"A1\" t=\"inlineStr\"><is><t>a_xDC00_b</t></is></c>";
  const auto file = freshFolder("package-kept") / "book.xlsx";
  writeText(file, rawZip(oneSheet("<row r=\"1\">" + kept + "<c r=\"B1\"><v>1.50</v></c></row>")));
  auto book = Workbook::load(file);
  Worksheet& sheet = book->worksheet(1);
  sheet.setCell(1, 1, sheet.cell(1, 1));
  sheet.setCell(1, 2, sheet.cell(1, 2));
  EXPECT_FALSE(book->changed());
  sheet.setCell(1, 3, num(2));
  book->save();

  const std::string part = readZip(file).at(kSheetPart);
  EXPECT_NE(part.find(kept + "<c r=\"B1\"><v>1.50</v></c><c r=\"C1\"><v>2</v></c>"),
            std::string::npos)
      << part;
}

TEST(PackageCases, UnusualEncodingsAndEmptyValuesAreReadAndWrittenBack) {
  // Texts beyond ASCII, and one beyond the 16 bits of a UTF-16 unit.
  const std::string sharedText =
      "B\xC3\xBCgel \xC3\x98"
      "12 \xF0\x9D\x91\xA5";
  const std::string inlineText = "\xC3\xA7ubuk";
  const auto withTruth = [&](const std::string& truthCell) {
    Parts parts = handmadePackage(
        {{"worksheet",
          worksheetXml("<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
                       "<c r=\"C1\" t=\"inlineStr\"><is><t>" +
                       inlineText + "</t></is></c></row><row r=\"3\">" + truthCell + "</row>")}},
        std::string("<sst xmlns=\"") + kMain + "\"><si><t>" + sharedText + "</t></si></sst>");
    // Other readers find the shared strings by their content type.
    std::string& types = parts.front().second;
    types.insert(types.find("</Types>"),
                 "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
    return parts;
  };
  const Parts truthful = withTruth("<c r=\"D3\" t=\"b\"><v>1</v></c>");
  const struct {
    const char* what;
    Parts parts;
    std::string truthCell;  // the cell D3 as the file stores it where it holds no value
  } cases[] = {
      {"UTF-16, little-endian with a byte order mark", inUtf16(truthful, false, true), ""},
      {"UTF-16, big-endian with a byte order mark", inUtf16(truthful, true, true), ""},
      {"UTF-16, little-endian with a declaration only", inUtf16(truthful, false, false), ""},
      {"UTF-16, big-endian with a declaration only", inUtf16(truthful, true, false), ""},
      {"a truth value written as an empty tag", withTruth("<c r=\"D3\" t=\"b\"><v/></c>"),
       "<c r=\"D3\" t=\"b\"><v/></c>"},
      {"a truth value written as an empty element", withTruth("<c r=\"D3\" t=\"b\"><v></v></c>"),
       "<c r=\"D3\" t=\"b\"><v></v></c>"},
      {"a truth value without a value", withTruth("<c r=\"D3\" t=\"b\"/>"),
       "<c r=\"D3\" t=\"b\"/>"},
  };
  const auto folder = freshFolder("package-encodings");
  for (const auto& c : cases) {
    const auto file = folder / "book.xlsx";
    writeZip(file, c.parts);
    const bool truthEmpty = !c.truthCell.empty();
    std::unique_ptr<Workbook> book;
    ASSERT_NO_THROW(book = Workbook::load(file)) << c.what;
    Worksheet& sheet = book->worksheet(1);
    EXPECT_EQ(sheet.cell(1, 1), num(1.5)) << c.what;
    EXPECT_EQ(sheet.cell(1, 2), text(sharedText)) << c.what;
    EXPECT_EQ(sheet.cell(1, 3), text(inlineText)) << c.what;
    EXPECT_EQ(sheet.cell(3, 4), truthEmpty ? CellValue() : CellValue::truth(true)) << c.what;

    sheet.setCell(5, 5, num(7));
    ASSERT_NO_THROW(book->save()) << c.what;
    const auto saved = readZip(file);
    // The parts that no change reached stay as they were, in their encoding.
    for (const auto& [name, original] : c.parts) {
      if (name != kSheetPart && name != "xl/workbook.xml") {
        EXPECT_EQ(saved.at(name), original) << c.what << ": " << name;
      }
    }
    const std::string sheetPart = saved.at(kSheetPart);
    if (truthEmpty) {
      EXPECT_NE(sheetPart.find(c.truthCell), std::string::npos) << c.what << ": " << sheetPart;
    } else {
      EXPECT_TRUE(sheetPart.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\""))
          << c.what << ": " << sheetPart;
    }
    writeExpectation(folder / "expected.json", 1,
                     {{1, "A1", "n", "1.5"},
                      {1, "B1", "s", "\"B\\u00fcgel \\u00d812 \\ud835\\udc65\""},
                      {1, "C1", "s", "\"\\u00e7ubuk\""},
                      {1, "D3", truthEmpty ? "empty" : "b", truthEmpty ? "null" : "true"},
                      {1, "E5", "n", "7"}});
    EXPECT_TRUE(openpyxlAgrees(file, folder / "expected.json")) << c.what;
  }
}

TEST(PackageCases, AWorksheetWithoutAPartGetsOneWhenCellsAreWrittenIntoIt) {
  const auto folder = freshFolder("package-module");
  const auto file = folder / "book.xlsx";
  writeText(file, rawZip(rawEntries(withModule())));
  auto book = Workbook::load(file);
  book->worksheet(2).setCell(4, 2, num(8));
  ASSERT_NO_THROW(book->save());
  book->worksheet(2).setCell(5, 2, num(9));
  ASSERT_NO_THROW(book->save());

  const auto again = Workbook::load(file);
  ASSERT_EQ(again->worksheetCount(), 3);
  EXPECT_EQ(again->worksheet(2).cell(4, 2), num(8));
  EXPECT_EQ(again->worksheet(2).cell(5, 2), num(9));
  EXPECT_EQ(again->worksheet(3).cell(1, 1), num(3));
  writeExpectation(folder / "expected.json", 3,
                   {{2, "B4", "n", "8"}, {2, "B5", "n", "9"}, {3, "A1", "n", "3"}});
  EXPECT_TRUE(openpyxlAgrees(file, folder / "expected.json"));
}

}  // namespace
}  // namespace platform::sheet
