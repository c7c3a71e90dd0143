/*
 * Builds workbooks that are large, or claim to be, and loads each in a child process, then judges
 * the load by what the child printed, its exit status and its peak memory. The child is needed
 * because peak memory belongs to a whole process and would otherwise include what earlier tests
 * used. Each test writes its file, passes it to the common runner and compares the first output
 * line with the expected cell count or refusal. Memory is held to a fixed limit or to the peak of
 * a second, plainer workbook. Sanitized builds skip those memory checks, as their own bookkeeping
 * would swamp the figures.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>

#include "tests/sheet/sheet_shapes.h"
#include "tests/sheet/test_files.h"

// Loading a workbook as a process of its own goes: watched from outside.
namespace platform::sheet {
namespace {

using namespace testing;

// The values of -1 stand until the child has been run and read. A peak of -1 would pass an upper
// limit, so the tests also look at the first output line or the status.
struct ProbeRun {
  int status = -1;
  std::string output;
  long peakKib = -1;
};

// Runs sheet_load_probe on `workbook`, with `environment` ("NAME=value ..." or a shell command
// and ";") before it.
ProbeRun probe(const std::filesystem::path& workbook, const std::string& environment = "") {
  // The line is run by a shell, which is what lets `environment` hold assignments or a command
  // such as ulimit. Both paths stand in single quotes, so blanks in them do no harm.
  const std::string command =
      environment + " '" + ZENDAVO_LOAD_PROBE + "' '" + workbook.string() + "'";
  ProbeRun run;
  FILE* child = popen(command.c_str(), "r");
  // With no child there is nothing to close, and the untouched -1 values tell the caller that
  // nothing ran.
  if (!child) return run;
  char buffer[4096];
  // The output is read to its end before pclose waits for the child; a child with a full pipe
  // would otherwise never finish.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, child)) > 0;) {
    run.output.append(buffer, got);
  }
  const int status = pclose(child);
  // The wait status packs the exit code with other bits, so it is unpacked here; an end other than
  // a normal exit gives -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::size_t peak = run.output.find("peak ");
  // Skips the five characters of "peak " and lets stol stop at the blank after the digits: "peak
  // 5120 KiB" gives 5120.
  if (peak != std::string::npos) run.peakKib = std::stol(run.output.substr(peak + 5));
  return run;
}

// The preloaded library makes each pthread_create fail with EAGAIN, so the load has to do its work
// on the thread it already has.
TEST(LoadingProcess, AMillionCellsLoadWhereNoThreadCanBeStarted) {
  const auto folder = freshFolder("no-threads");
  writeZip(folder / "million.xlsx", sharedTextRows(50000));
  // AddressSanitizer would rather come first among the libraries.
  const ProbeRun run =
      probe(folder / "million.xlsx", std::string("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                                                 "verify_asan_link_order=0\" LD_PRELOAD='") +
                                         ZENDAVO_NO_THREADS + "'");
  // Any output is shown with a failure, as it holds the refusal or what the loader of shared
  // libraries complained of.
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "loaded 1000000 cells");
  // Proves that the preloaded library took effect. Without this check the test would also pass
  // where threads start as usual.
  EXPECT_NE(run.output.find("threads none"), std::string::npos) << run.output;
}

// Peaks are reported in KiB, so limits are written as a number of MiB times this: 128 * kMiB is
// 131072 KiB.
constexpr long kMiB = 1 << 10;  // in KiB

TEST(LoadingProcess, TextBetweenRowsPassesWithoutBeingHeld) {
  const auto folder = freshFolder("text-between-rows");
  // Eighteen bytes, repeated 11650844 times below, come to just under 200 MiB. That is well above
  // the 128 MiB allowed, so holding the text would show in the peak.
  const std::string text = "text between rows ";
  writeZip(folder / "text.xlsx", handmadePackage({{"worksheet", ""}}),
           {{"xl/worksheets/sheet1.xml",
             {{std::string("<worksheet xmlns=\"") + kMain +
               "\"><sheetData><row r=\"1\"><c><v>1</v></c></row>"},
              {text, (std::size_t{200} << 20) / text.size()},
              {"<row r=\"2\"><c><v>2</v></c></row></sheetData></worksheet>"}}}});
  const ProbeRun run = probe(folder / "text.xlsx");
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "loaded 2 cells") << run.output;
  // The cell count is checked in every build, the memory only where no sanitizer adds to it.
  if (!kSanitized) {
    EXPECT_LT(run.peakKib, 128 * kMiB);
  }
}

TEST(LoadingProcess, TwelveMillionSheetsAreRefusedWithinTheBudget) {
  if (kSanitized)
    GTEST_SKIP() << "the memory it takes is the point, which a sanitizer's shadow hides";
  const auto folder = freshFolder("sheet-list");
  // One sheet element takes 20 bytes, so the list is about 229 MiB of text. Spread over 12 million
  // sheets, 256 MiB leaves some 22 bytes for each, less than a useful record of a sheet needs.
  writeZip(folder / "sheets.xlsx", handmadePackage({{"worksheet", worksheetXml("")}}),
           {{"xl/workbook.xml",
             {{std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>"},
              {"<sheet r:id=\"rId1\"/>", 12000000},
              {"</sheets></workbook>"}}}});
  const ProbeRun run = probe(folder / "sheets.xlsx");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')),
            "refused: The workbook file " + (folder / "sheets.xlsx").string() +
                " has a sheet list that would need more than 256 MiB of memory in xl/workbook.xml");
  // The peak must stay below the budget too: the refusal has to come before the memory is taken,
  // not after.
  EXPECT_LT(run.peakKib, 256 * kMiB);
}

// Each sheet that reads the part counts its bytes again, so the reads stop at the program's
// budget rather than going through all 40; how soon is timed in scripts/bench.
TEST(LoadingProcess, ALargePartNamedByManySheetsIsRefusedAtTheInflatingBudget) {
  if (kSanitized)
    GTEST_SKIP() << "making its 255 MiB part takes a sanitizer's build a quarter of a minute; "
                    "Reading.AWorkbookBeyondTheReadingBudgetIsRefusedSayingSo counts the same";
  const auto folder = freshFolder("one-part");
  // At 255 MiB a read, four sheets come to 1020 MiB and the fifth passes the 1024 MiB allowed.
  writeZip(folder / "one-part.xlsx", sheetsNamingOnePart(40, ""),
           {{"xl/worksheets/sheet1.xml", largeBlankPart()}});
  const ProbeRun run = probe(folder / "one-part.xlsx");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')),
            "refused: The workbook file " + (folder / "one-part.xlsx").string() +
                " has parts that together inflate beyond 1024 MiB, counted up to "
                "xl/worksheets/sheet1.xml");
}

// A worksheet part claiming the area `dimension`, holding `rows`, then enough blanks that the
// area is no more than a part of its size could describe.
LongPart claimingPart(const std::string& dimension, const std::string& rows, std::size_t blanks) {
  return {{std::string("<worksheet xmlns=\"") + kMain + "\"><dimension ref=\"" + dimension +
           "\"/><sheetData>" + rows},
          {" ", blanks},
          {"</sheetData></worksheet>"}};
}

// Row 1 with a number in each of `columns` columns from A.
std::string firstRowOf(long columns) {
  // The cells carry no reference, so their columns follow from their order alone: with 21 columns
  // the last is U1.
  std::string row = "<row r=\"1\">";
  for (long column = 1; column <= columns; ++column) row += "<c><v>1</v></c>";
  return row + "</row>";
}

// A dimension is only a claim. Room set aside on its word has to stay within the budget, and the
// few cells that are really there must still load.
TEST(LoadingProcess, RoomClaimedAheadStaysWithinTheBudget) {
  if (kSanitized)
    GTEST_SKIP() << "the memory it takes is the point, which a sanitizer's shadow hides";
  struct Case {
    std::string name;
    Parts parts;
    LongPart sheet;
    std::string loaded;
  };
  // The first case claims 26 columns of 180000 rows, 4.68 million cells, twelve times over, for
  // one cell a sheet. The others claim column A only and then fill 20 or 100 columns beyond it;
  // giving each of 101 columns the claimed 1100000 rows would make room for 111 million cells.
  const Case cases[] = {
      {"twelve-sheets-claiming-one-part", sheetsNamingOnePart(12, ""),
       claimingPart("A1:Z180000", firstRowOf(1), std::size_t{19} << 20), "loaded 12 cells"},
      {"twenty-columns-past-the-dimension", handmadePackage({{"worksheet", ""}}),
       claimingPart("A1:A1100000", firstRowOf(21), std::size_t{5} << 20), "loaded 21 cells"},
      {"hundred-columns-past-the-dimension", handmadePackage({{"worksheet", ""}}),
       claimingPart("A1:A1100000", firstRowOf(101), std::size_t{5} << 20), "loaded 101 cells"},
  };
  for (const Case& test : cases) {
    const auto file = freshFolder("claimed-room") / (test.name + ".xlsx");
    writeZip(file, test.parts, {{"xl/worksheets/sheet1.xml", test.sheet}});
    const ProbeRun run = probe(file);
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), test.loaded) << test.name;
    EXPECT_LT(run.peakKib, 300 * kMiB) << test.name;
  }
}

// A worksheet part of `rows` rows of twenty numbers, its dimension saying so.
LongPart numberRows(long rows) {
  // Neither rows nor cells carry a reference, so twenty cells a row fill columns A to T, which
  // matches the dimension written below.
  std::string row = "<row>";
  for (int column = 1; column <= 20; ++column) row += "<c><v>1.25</v></c>";
  return {{std::string("<worksheet xmlns=\"") + kMain + "\"><dimension ref=\"A1:T" +
           std::to_string(rows) + "\"/><sheetData>"},
          {row + "</row>", static_cast<std::size_t>(rows)},
          {"</sheetData></worksheet>"}};
}

TEST(LoadingProcess, ManySmallSheetsTakeTheMemoryOfTheirCells) {
  if (kSanitized)
    GTEST_SKIP() << "the memory it takes is the point, which a sanitizer's shadow hides";
  const auto folder = freshFolder("many-sheets");
  // Both files hold a million cells: 50000 rows of 20 in one sheet, and 50 rows of 20 in each of
  // 1000 sheets. Any difference in peak is therefore the cost of the sheets themselves.
  writeZip(folder / "one.xlsx", handmadePackage({{"worksheet", ""}}),
           {{"xl/worksheets/sheet1.xml", numberRows(50000)}});
  writeZip(folder / "thousand.xlsx", sheetsNamingOnePart(1000, ""),
           {{"xl/worksheets/sheet1.xml", numberRows(50)}});
  const ProbeRun one = probe(folder / "one.xlsx");
  const ProbeRun thousand = probe(folder / "thousand.xlsx");
  EXPECT_EQ(one.output.substr(0, one.output.find('\n')), "loaded 1000000 cells");
  EXPECT_EQ(thousand.output.substr(0, thousand.output.find('\n')), "loaded 1000000 cells");
  // The limit is relative, so it holds whatever a cell takes on the machine at hand.
  EXPECT_LT(thousand.peakKib, 3 * one.peakKib) << "KiB, against " << one.peakKib;
}

TEST(LoadingProcess, ASharedTextThatAMillionCellsShowIsKeptOnce) {
  if (kSanitized)
    GTEST_SKIP() << "the memory it takes is the point, which a sanitizer's shadow hides";
  const auto folder = freshFolder("shared-text");
  writeZip(folder / "numbers.xlsx", handmadePackage({{"worksheet", ""}}),
           {{"xl/worksheets/sheet1.xml", numberRows(50000)}});
  // The same million cells as the numbers, but showing shared text. A copy of the text in each
  // cell would push the peak past one and a half times that of the numbers.
  writeZip(folder / "texts.xlsx", sharedTextRows(50000));
  const ProbeRun numbers = probe(folder / "numbers.xlsx");
  const ProbeRun texts = probe(folder / "texts.xlsx");
  EXPECT_EQ(texts.output.substr(0, texts.output.find('\n')), "loaded 1000000 cells");
  // Without a dimension the room of each column grows as it is read: some room to spare.
  EXPECT_LT(texts.peakKib, numbers.peakKib * 3 / 2) << "KiB, against " << numbers.peakKib;
}

TEST(LoadingProcess, SheetsBeyondTheBudgetAreRefusedByItBeforeTheSystemRunsShort) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow takes more address space than the limit";
  const auto file = freshFolder("sheets-beyond") / "sheets.xlsx";
  // Seven thousand sheets of 1000 cells make 7 million cells, though the one part they all name is
  // small.
  writeZip(file, sheetsNamingOnePart(7000, ""), {{"xl/worksheets/sheet1.xml", numberRows(50)}});
  // Room for the budget's 256 MiB and the program, and not for the sheets' cells.
  const ProbeRun run = probe(file, "ulimit -v " + std::to_string(400 * kMiB) + ";");
  EXPECT_EQ(run.status, 1) << run.output;
  // Only the beginning is compared, because the sheet at which the budget runs out depends on how
  // much a cell takes.
  EXPECT_TRUE(run.output.starts_with("refused: The workbook file " + file.string() +
                                     " has cells that would need more than 256 MiB of memory in "
                                     "xl/worksheets/sheet1.xml (Worksheet "))
      << run.output;
}

TEST(LoadingProcess, RowsAsWideAsTheWorksheetTakeTheMemoryOfTheirCells) {
  if (kSanitized)
    GTEST_SKIP() << "the memory it takes is the point, which a sanitizer's shadow hides";
  const auto folder = freshFolder("wide-rows");
  writeZip(folder / "wide.xlsx", handmadePackage({{"worksheet", shapes::wideRowsSheet()}}));
  writeZip(folder / "narrow.xlsx",
           handmadePackage({{"worksheet", shapes::narrowSheetOfWideRowsCells()}}));
  const ProbeRun wide = probe(folder / "wide.xlsx");
  const ProbeRun narrow = probe(folder / "narrow.xlsx");
  EXPECT_EQ(wide.output.substr(0, wide.output.find('\n')), "loaded 49188 cells");
  // Stops here if the narrow workbook did not load, since its peak is the measure for the wide
  // one.
  ASSERT_EQ(narrow.status, 0) << narrow.output;
  EXPECT_LT(wide.peakKib, 2 * narrow.peakKib) << "KiB, against " << narrow.peakKib;
}

}  // namespace
}  // namespace platform::sheet
