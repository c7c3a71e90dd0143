/*
 * Tests how a workbook file is read into cells, and what a save keeps of it. Most tests assemble
 * sheet XML as text, pack it with handmadePackage and writeZip into a fresh folder, load it with
 * Workbook::load and compare cells by row and column, both counted from 1. The budget tests
 * instead hand the package's bytes to WorkbookFile::read through an Archive, because that call
 * takes the ReadingLimits to be tried. One test looks below the sheet, at the columns of its cell
 * store.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "platform/runtime/failure.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/sheet.h"
#include "platform/sheet/workbook_file.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

// The dimension "A1:C3000" below spells this number out, so the two change together. It must also
// stay below 9000, the row that only one case fills.
constexpr long kRows = 3000;

// Column B is left out on purpose, so a reader that counts cells instead of using their references
// would put the text in the wrong column. rowXml(7) gives the number 7 in A7 and the inline text
// "r7" in C7.
std::string rowXml(long row) {
  const std::string n = std::to_string(row);
  return "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"C" + n +
         "\" t=\"inlineStr\"><is><t>r" + n + "</t></is></c></row>";
}

// Rows are written in the order given, not sorted. The dimension goes in as it stands ahead of the
// rows, and an empty string leaves the element out.
std::string sheetOfRows(const std::vector<long>& order, const std::string& dimension) {
  std::string rows;
  for (long row : order) rows += rowXml(row);
  return std::string("<worksheet xmlns=\"") + kMain + "\">" + dimension + "<sheetData>" + rows +
         "</sheetData></worksheet>";
}

TEST(Reading, CellsShowingASharedTextReferToItsOneCopyUntilWrittenOver) {
  const std::string first(60, 'a'), second = "short";
  const auto file = freshFolder("shared-once") / "book.xlsx";
  // These two elements are kept in variables because the saved part is searched for them character
  // by character further down.
  const std::string a1 = "<c r=\"A1\" t=\"s\"><v>0</v></c>",
                    c1 = "<c r=\"C1\" t=\"s\"><v>1</v></c>";
  writeZip(file,
           handmadePackage(
               {{"worksheet", worksheetXml("<row r=\"1\">" + a1 +
                                           "<c r=\"B1\" t=\"s\"><v>0</v></c>" + c1 + "</row>")}},
               std::string("<sst xmlns=\"") + kMain + "\"><si><t>" + first + "</t></si><si><t>" +
                   second + "</t></si></sst>"));
  auto book = Workbook::load(file);
  Worksheet& sheet = book->worksheet(1);
  // Taken by value, since it is compared again after the workbook has been destroyed.
  const CellValue a = sheet.cell(1, 1);
  EXPECT_EQ(a, text(first));
  // Equal addresses, not just equal text, show that A1 and B1 share one copy. As `a` is itself a
  // copied value, copying must share the text too.
  EXPECT_EQ(a.textValue().data(), sheet.cell(1, 2).textValue().data());
  EXPECT_EQ(sheet.cell(1, 3), text(second));

  // B1 pointed to the same shared text as A1, so this write must replace B1's value without
  // touching the text that A1 still shows.
  sheet.setCell(1, 2, text("typed"));
  book->save();
  const std::string part = readZip(file).at("xl/worksheets/sheet1.xml");
  // A1 and C1 must come back still naming shared strings 0 and 1. A save that renumbered the
  // strings or wrote these cells in another form would fail here.
  EXPECT_NE(part.find(a1), std::string::npos) << part;
  EXPECT_NE(part.find(c1), std::string::npos) << part;
  // `sheet` refers into the workbook and must not be used from here on.
  book.reset();
  // A value taken from the workbook keeps its text when the workbook is gone.
  EXPECT_EQ(a, text(first));
  const auto again = Workbook::load(file);
  EXPECT_EQ(again->worksheet(1).cell(1, 1), text(first));
  EXPECT_EQ(again->worksheet(1).cell(1, 2), text("typed"));
  EXPECT_EQ(again->worksheet(1).cell(1, 3), text(second));
}

TEST(Reading, RowsStoredInAnyOrderReadAsTheirRows) {
  std::vector<long> ascending(kRows);
  std::iota(ascending.begin(), ascending.end(), 1);
  std::vector<long> descending(ascending.rbegin(), ascending.rend());
  std::vector<long> shuffled = ascending;
  // The fixed seed gives the same order on each run with the same standard library, so a failure
  // can be repeated.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  const std::string fitting = "<dimension ref=\"A1:C3000\"/>";
  // This claims the whole grid of an xlsx sheet, while the cells end at C3000. Room taken on the
  // strength of the dimension alone would be enormous.
  const std::string lying = "<dimension ref=\"A1:XFD1048576\"/>";
  // This covers ten rows of one column, so both the later rows and column C lie outside what it
  // announces.
  const std::string narrow = "<dimension ref=\"A1:A10\"/>";
  // Without a dimension, the first row read tells how much room the cells need.
  const std::vector<long> afterANarrowRow = [&] {
    std::vector<long> order = {9000};
    order.insert(order.end(), shuffled.begin(), shuffled.end());
    return order;
  }();
  // The members are references: the vectors and named strings above must outlive the table. The
  // temporaries made from "" live as long as the table because it is initialised with braces.
  const struct {
    const char* name;
    const std::vector<long>& order;
    const std::string& dimension;
  } cases[] = {{"ascending", ascending, fitting},
               {"descending", descending, fitting},
               {"descending, no dimension", descending, ""},
               {"shuffled, a dimension beyond the cells", shuffled, lying},
               {"ascending, a dimension short of the cells", ascending, narrow},
               {"shuffled after a first row far below, no dimension", afterANarrowRow, ""}};
  const auto folder = freshFolder("row-order");
  for (const auto& c : cases) {
    writeZip(folder / "rows.xlsx",
             handmadePackage({{"worksheet", sheetOfRows(c.order, c.dimension)}}));
    auto book = Workbook::load(folder / "rows.xlsx");
    Worksheet& sheet = book->worksheet(1);
    for (long row = 1; row <= kRows; ++row) {
      // ASSERT rather than EXPECT, so that a wrong order stops at its first bad row instead of
      // reporting thousands. It also ends the test, leaving the later cases unrun.
      ASSERT_EQ(sheet.cell(row, 1), num(static_cast<double>(row))) << c.name << " row " << row;
      ASSERT_EQ(sheet.cell(row, 3), text("r" + std::to_string(row))) << c.name << " row " << row;
      ASSERT_EQ(sheet.cell(row, 2), CellValue()) << c.name << " row " << row;
    }
    EXPECT_EQ(sheet.cell(kRows + 1, 1), CellValue()) << c.name;
    // Only the last case begins with row 9000; the others hold nothing beyond row 3000, so there
    // the cell must read as empty.
    const bool farBelow = c.order.front() == 9000;
    EXPECT_EQ(sheet.cell(9000, 1), farBelow ? num(9000) : CellValue()) << c.name;
  }
}

TEST(Reading, AColumnOfALargeSheetHoldsItsCellsAndGrowsOnWrites) {
  constexpr long kLong = 40000;  // its cells take more than a huge page
  std::string rows;
  for (long row = 1; row <= kLong; ++row) {
    // The cells carry no reference, so their column comes from their place in the row: the first
    // is column A.
    rows +=
        "<row r=\"" + std::to_string(row) + "\"><c><v>" + std::to_string(row) + "</v></c></row>";
  }
  const auto folder = freshFolder("long-column");
  writeZip(folder / "long.xlsx", handmadePackage({{"worksheet", worksheetXml(rows)}}));
  auto book = Workbook::load(folder / "long.xlsx");
  Worksheet& sheet = book->worksheet(1);
  // Writing as many rows again makes the column outgrow what loading gave it. The negative values
  // tell written cells from read ones: row 40001 holds -40001.
  for (long row = kLong + 1; row <= 2 * kLong; ++row) sheet.setCell(row, 1, num(-row));
  // Starts again from row 1, because growth could also damage the cells that were read before it.
  for (long row = 1; row <= 2 * kLong; ++row) {
    ASSERT_EQ(sheet.cell(row, 1), num(static_cast<double>(row <= kLong ? row : -row))) << row;
  }
}

TEST(Reading, ACellListedTwiceHoldsItsLaterValue) {
  const auto folder = freshFolder("twice");
  // A2 is listed three times, across two row elements and then twice within one, with 1, 2 and 3;
  // the last, 3, must win. Row 5 comes first and row 1 last, so the repeats are met while rows are
  // out of order.
  const std::string rows =
      "<row r=\"5\"><c r=\"A5\"><v>5</v></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"A2\"><v>3</v></c></row>"
      "<row r=\"1\"><c r=\"A1\"><v>0</v></c></row>";
  writeZip(folder / "twice.xlsx", handmadePackage({{"worksheet", worksheetXml(rows)}}));
  auto book = Workbook::load(folder / "twice.xlsx");
  const std::pair<long, double> expected[] = {{1, 0}, {2, 3}, {5, 5}};
  for (const auto& [row, value] : expected) EXPECT_EQ(book->worksheet(1).cell(row, 1), num(value));
}

TEST(Reading, AValueElementReadsAsItsFirstTextWhateverSurroundsIt) {
  // The text ends at the first thing that interrupts it: "x" before a comment is the value, and
  // "z" after a CDATA section is dropped. An element ahead of the text leaves the value empty.
  // Blanks count when they are all there is, but not before CDATA. A carriage return with line
  // feed reads as one line feed, as XML prescribes, and the prefixed x:v is taken as v.
  const struct {
    const char* cell;
    CellValue value;
  } cases[] = {
      {"<c r=\"A1\"><v>2.5</v></c>", num(2.5)},
      {"<c r=\"A1\" t=\"str\"><v>plain</v></c>", text("plain")},
      {"<c r=\"A1\" t=\"str\"><v></v></c>", text("")},
      {"<c r=\"A1\" t=\"str\"><v>  </v></c>", text("  ")},
      {"<c r=\"A1\" t=\"str\"><v>a&amp;b&#x41;</v></c>", text("a&bA")},
      {"<c r=\"A1\" t=\"str\"><v>a\r\nb</v></c>", text("a\nb")},
      {"<c r=\"A1\" t=\"str\"><v>x</v \n></c>", text("x")},
      {"<c r=\"A1\" t=\"str\"><v>x<!-- y --></v></c>", text("x")},
      {"<c r=\"A1\" t=\"str\"><v> <![CDATA[<y>]]>z</v></c>", text("<y>")},
      {"<c r=\"A1\" t=\"str\"><v><b/>x</v></c>", text("")},
      {"<c r=\"A1\" t=\"str\"> <v>x</v></c>", text("x")},
      {"<c r=\"A1\" t=\"str\"><x:v>p</x:v></c>", text("p")},
      {"<c r=\"A1\" t=\"str\"><v>x</v><f>1</f></c>", text("x")},
      {"<c r=\"A1\" t=\"str\"><f>1</f><v>y</v></c>", text("y")},
  };
  const auto folder = freshFolder("value-element");
  for (const auto& c : cases) {
    const std::string rows = std::string("<row r=\"1\">") + c.cell + "</row>";
    writeZip(folder / "value.xlsx", handmadePackage({{"worksheet", worksheetXml(rows)}}));
    EXPECT_EQ(Workbook::load(folder / "value.xlsx")->worksheet(1).cell(1, 1), c.value) << c.cell;
  }
  // The closing tag differs from the opening one by a letter. Loading itself must throw, as no
  // cell is asked for.
  const std::string mismatched = "<row r=\"1\"><c r=\"A1\"><v>1</vv></c></row>";
  writeZip(folder / "mismatched.xlsx", handmadePackage({{"worksheet", worksheetXml(mismatched)}}));
  EXPECT_THROW(Workbook::load(folder / "mismatched.xlsx"), Failure);
}

// The bytes of a workbook file written by hand.
std::string packageBytes(const std::filesystem::path& file, const Parts& parts) {
  writeZip(file, parts);
  return readText(file);
}

TEST(Reading, AWorkbookBeyondTheReadingBudgetIsRefusedSayingSo) {
  const auto folder = freshFolder("budget");
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::string rows, items;
  for (long row = 1; row <= 20000; ++row) rows += rowXml(row);
  for (int i = 0; i < 40000; ++i) items += "<si><t>s</t></si>";
  // Each case sets one limit and leaves the rest of ReadingLimits at its defaults, so the refusal
  // can be traced to that limit. In the last case 40 sheets name one part of just over 1 MiB:
  // counted once it would fit into 8 MiB, counted at each reading it comes to over 40 MiB.
  const struct {
    std::string name;
    Parts parts;
    ReadingLimits limits;
    std::string refusal;  // how the message starts
  } cases[] = {
      {"cells.xlsx",
       handmadePackage({{"worksheet", worksheetXml(rows)}}),
       {.memory = kMiB},
       "cells that would need more than 1 MiB of memory in xl/worksheets/sheet1.xml "
       "(Worksheet 1, cell "},
      {"strings.xlsx",
       handmadePackage({{"worksheet", worksheetXml("")}},
                       std::string("<sst xmlns=\"") + kMain + "\">" + items + "</sst>"),
       {.memory = kMiB},
       "shared strings that would need more than 1 MiB of memory in xl/sharedStrings.xml"},
      // Each sheet reads the part again.
      {"one-part.xlsx",
       sheetsNamingOnePart(40, worksheetXml(std::string(kMiB, ' '))),
       {.inflated = 8 * kMiB},
       "parts that together inflate beyond 8 MiB, counted up to xl/worksheets/sheet1.xml"},
  };
  for (const auto& c : cases) {
    const std::string bytes = packageBytes(folder / c.name, c.parts);
    try {
      // The name given to the Archive is the one that the message must repeat. The line after this
      // is reached only if nothing was thrown.
      WorkbookFile::read(std::make_unique<Archive>(bytes, c.name), c.limits);
      ADD_FAILURE() << c.name << " was read";
    } catch (const Failure& failure) {
      // The message, up to the cell where the budget ran out.
      EXPECT_THAT(failure.what(),
                  ::testing::StartsWith("The workbook file " + c.name + " has " + c.refusal));
    }
    // The same bytes must be readable without the tight limit, which shows that the refusal came
    // from the budget and not from a malformed package.
    EXPECT_NO_THROW(WorkbookFile::read(std::make_unique<Archive>(bytes, c.name)))
        << c.name << " under the program's own budget";
  }
}

TEST(Reading, EveryColumnOfTheDimensionGetsItsRoomAhead) {
  // Three rows of cells take a room that is not a multiple of the alignment.
  std::string rows;
  // Two cells without references in each of three rows fill A1:B3 exactly, matching the dimension
  // declared below.
  for (int row = 1; row <= 3; ++row) {
    rows += "<row r=\"" + std::to_string(row) + "\"><c><v>1</v></c><c><v>2</v></c></row>";
  }
  const std::string xml = std::string("<worksheet xmlns=\"") + kMain +
                          "\"><dimension ref=\"A1:B3\"/><sheetData>" + rows +
                          "</sheetData></worksheet>";
  const auto file = freshFolder("room-ahead") / "room.xlsx";
  writeZip(file, handmadePackage({{"worksheet", xml}}));
  auto book = Workbook::load(file);
  // Both columns must report an arena, not just the first, and a size of 3, one cell for each row.
  for (const auto& [number, column] : cellStore(book->worksheet(1)).columns()) {
    EXPECT_NE(column.arena(), nullptr) << "column " << number;
    EXPECT_EQ(column.size(), 3u) << "column " << number;
  }
}

TEST(Reading, AListTakesItsRoomOnceFromTheBudget) {
  // 40,000 strings hold room for 65,536, 2 MiB, and the 1 MiB before it for a moment.
  std::string items;
  // Room that doubles goes from 32,768 strings, too few for 40,000, to 65,536. At 2 MiB that is 32
  // bytes for each string.
  for (int i = 0; i < 40000; ++i) items += "<si><t>s</t></si>";
  const std::string bytes = packageBytes(
      freshFolder("list-room") / "strings.xlsx",
      handmadePackage({{"worksheet", worksheetXml("")}},
                      std::string("<sst xmlns=\"") + kMain + "\">" + items + "</sst>"));
  // 7 << 19 bytes is 3.5 MiB. The peak of 2 MiB and 1 MiB together fits, while charging the final
  // 2 MiB twice would come to 4 MiB and be refused.
  EXPECT_NO_THROW(WorkbookFile::read(std::make_unique<Archive>(bytes, "strings.xlsx"),
                                     {.memory = std::size_t{7} << 19}));
}

}  // namespace
}  // namespace platform::sheet
