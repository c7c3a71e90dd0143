/*
 * Checks the pass on worksheet 16 that looks up a pair of keys for each block of a beam row and
 * writes the result found. Beam rows are the even rows from 56 on, bounded by H1, and the lookup
 * table starts at row 46, bounded by BC44, with its keys in BC and BD and its result in BE. The
 * pass first clears the result columns down to row 1100, then takes the nine blocks of a row from
 * left to right until a guard is blank. The fixture's drawing supplies the table and beam fills a
 * complete beam row, so each test changes just the cells it is about.
 */
#include <array>
#include <string>
#include <vector>

#include "platform/runtime/failure.h"
#include "tests/workbook/pass_fixture.h"
#include "workbook/plancolumn.h"

namespace passtest {
namespace {

constexpr int kBeamDrawingSheet = 16;

// Per lookup block of a beam row: guard, first key, second key, result.
struct Block {
  // The first two blocks share guard V, which also decides whether the row is looked up at all.
  const char* guard;
  const char* firstKey;
  const char* secondKey;
  const char* result;
};
constexpr std::array<Block, 9> kBlocks = {{{"V", "X", "Y", "AE"},
                                           {"V", "AA", "AB", "AW"},
                                           {"CG", "CL", "CM", "DH"},
                                           {"ER", "EW", "EX", "FS"},
                                           {"HC", "HH", "HI", "ID"},
                                           {"JN", "JS", "JT", "KO"},
                                           {"LY", "MD", "ME", "MZ"},
                                           {"OJ", "OO", "OP", "PK"},
                                           {"QU", "QZ", "RA", "RV"}}};

std::string cell(const char* column, long row) {
  return column + std::to_string(row);
}

class BeamMatch : public PassTest {
 protected:
  // A sheet whose lookup row 46 holds the key pair ("k1", "k2") giving "found".
  Worksheet& drawing(const CellValue& beams, const CellValue& lookupRows) {
    Worksheet& sheet = installSheet(kBeamDrawingSheet, R"(
      BC46 = "k1"
      BD46 = "k2"
      BE46 = "found"
    )");
    put(sheet, "H1", beams);
    put(sheet, "BC44", lookupRows);
    return sheet;
  }

  // A beam row with every guard filled and every block keyed ("k1", "k2").
  void beam(Worksheet& sheet, long row) {
    for (const Block& block : kBlocks) {
      put(sheet, cell(block.guard, row), text("g"));
      put(sheet, cell(block.firstKey, row), text("k1"));
      put(sheet, cell(block.secondKey, row), text("k2"));
    }
  }
};

TEST_F(BeamMatch, BeamCountBoundsTheVisitedRowsWithHalvesToEven) {
  const struct {
    CellValue beams;
    long lastRow;
  } cases[] = {{num(1), 68}, {num(1.25), 68}, {num(1.75), 70}, {CellValue(), 66}};
  // The expected last rows fit 2 * H1 + 66, rounded with halves to even: 1.25 gives 68.5 and so
  // 68, 1.75 gives 69.5 and so 70. An empty count still visits rows 56 to 66.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.beams));
    Worksheet& sheet = drawing(c.beams, num(1));
    // Odd rows and rows past the end are filled as well, so a wrong step or bound would produce a
    // result there.
    for (long row = 56; row <= 73; ++row) beam(sheet, row);
    workbook::beamMatch();
    for (long row = 56; row <= 73; ++row) {
      const bool visited = row % 2 == 0 && row <= c.lastRow;
      EXPECT_EQ(at(sheet, cell("AE", row)), visited ? text("found") : CellValue()) << row;
    }
  }
}

TEST_F(BeamMatch, LookupRowCountBoundsTheTableWithHalvesToEven) {
  const struct {
    CellValue lookupRows;
    bool reachesRow49;
  } cases[] = {{num(2.5), false}, {num(3), true}, {num(3.5), true}, {CellValue(), false}};
  // The last table row is 46 plus BC44, rounded with halves to even: 2.5 gives 48.5 and stops at
  // 48, while 3.5 gives 49.5 and goes on to 50. Row 46 is therefore read even with a count of
  // zero.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lookupRows));
    Worksheet& sheet = installSheet(kBeamDrawingSheet, R"(
      H1 = 1
      V56 = "b"
      X56 = "k1"
      Y56 = "k2"
      BC49 = "k1"
      BD49 = "k2"
      BE49 = "row 49"
    )");
    put(sheet, "BC44", c.lookupRows);
    workbook::beamMatch();
    EXPECT_EQ(at(sheet, "AE56"), c.reachesRow49 ? text("row 49") : CellValue());
  }
}

TEST_F(BeamMatch, AnEmptyGuardStopsTheLaterBlocks) {
  // Starts at the third block because the first two depend on V, which has its own test below.
  // With CG blank, AE and AW are still filled, and DH and all later results stay empty.
  for (std::size_t blank = 2; blank < kBlocks.size(); ++blank) {
    SCOPED_TRACE(kBlocks[blank].guard);
    Worksheet& sheet = drawing(num(1), num(1));
    beam(sheet, 56);
    put(sheet, cell(kBlocks[blank].guard, 56), CellValue());
    workbook::beamMatch();
    for (std::size_t b = 0; b < kBlocks.size(); ++b) {
      EXPECT_EQ(at(sheet, cell(kBlocks[b].result, 56)), b < blank ? text("found") : CellValue())
          << kBlocks[b].result;
    }
  }
}

TEST_F(BeamMatch, TheLastOfTwoLookupRowsWithOneKeyPairWins) {
  Worksheet& sheet = drawing(num(1), num(3));
  // Row 47 shares only the first key, so its result must not be taken. Row 48 repeats the whole
  // pair of row 46 and replaces the result found there.
  put(sheet, "BC47", text("k1"));
  put(sheet, "BD47", text("other"));
  put(sheet, "BE47", text("wrong pair"));
  put(sheet, "BC48", text("k1"));
  put(sheet, "BD48", text("k2"));
  put(sheet, "BE48", text("later"));
  beam(sheet, 56);
  workbook::beamMatch();
  for (const Block& block : kBlocks) EXPECT_EQ(at(sheet, cell(block.result, 56)), text("later"));
}

// An error value behind a blank guard is never compared, but it has the row compared
// pair by pair instead of looked up by key: both ways must agree.
TEST_F(BeamMatch, KeysCompareAsCellValuesWhicheverWayTheRowIsLookedUp) {
  // Equality here is not transitive: an empty cell equals both 0 and the empty text, yet those two
  // differ. A lookup by key therefore cannot simply turn empty cells into one fixed value.
  const struct {
    const char* name;
    CellValue key, lookup;
    bool match;
  } cases[] = {
      {"two empty cells", CellValue(), CellValue(), true},
      {"empty and 0", CellValue(), num(0), true},
      {"0 and empty", num(0), CellValue(), true},
      {"empty and the empty text", CellValue(), text(""), true},
      {"0 and the empty text", num(0), text(""), false},
      {"empty and the text 0", CellValue(), text("0"), false},
      {"a number and its text", num(5), text("5"), false},
      {"letter case", text("a"), text("A"), false},
      {"equal numbers", num(1.5), num(1.5), true},
      {"TRUE and -1", CellValue::truth(true), num(-1), true},
  };
  for (const bool pairByPair : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (pairByPair ? ", pair by pair" : ", by key"));
      Worksheet& sheet = installSheet(kBeamDrawingSheet, R"(
        H1 = 1
        BC44 = 1
        V56 = "b"
        Y56 = "k2"
        BD46 = "k2"
        BE46 = "found"
      )");
      put(sheet, "X56", c.key);
      put(sheet, "BC46", c.lookup);
      // CG56 is blank, so the blocks stop before guard ER is reached and this error cannot end the
      // pass.
      if (pairByPair) put(sheet, "ER56", error("#N/A"));
      workbook::beamMatch();
      EXPECT_EQ(at(sheet, "AE56"), c.match ? text("found") : CellValue());
    }
  }
}

TEST_F(BeamMatch, OnlyRowsWithAFilledGateAreLookedUp) {
  const struct {
    CellValue gate;
    // As a gate, 0 counts as filled, although an empty cell equals 0 when keys are compared.
    bool looked;
  } cases[] = {{text("b"), true}, {num(0), true}, {text(""), false}, {CellValue(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.gate));
    Worksheet& sheet = drawing(num(1), num(1));
    beam(sheet, 56);
    put(sheet, "V56", c.gate);
    workbook::beamMatch();
    EXPECT_EQ(at(sheet, "AE56"), c.looked ? text("found") : CellValue());
  }
}

TEST_F(BeamMatch, ResultColumnsAreClearedFromRow56To1100Only) {
  Worksheet& sheet = drawing(num(0), num(0));
  for (const Block& block : kBlocks) {
    put(sheet, cell(block.result, 56), text("stale"));
    put(sheet, cell(block.result, 1100), text("stale"));
    put(sheet, cell(block.result, 1101), text("kept"));
  }
  put(sheet, "AE55", text("kept"));
  // AF lies right beside result column AE and shows that only the result columns are cleared, not
  // their neighbours.
  put(sheet, "AF56", text("kept"));
  put(sheet, "V56", text("b"));  // no key pair found: the result stays cleared
  workbook::beamMatch();
  for (const Block& block : kBlocks) {
    EXPECT_EQ(at(sheet, cell(block.result, 56)), CellValue()) << block.result;
    EXPECT_EQ(at(sheet, cell(block.result, 1100)), CellValue()) << block.result;
    EXPECT_EQ(at(sheet, cell(block.result, 1101)), text("kept")) << block.result;
  }
  EXPECT_EQ(at(sheet, "AE55"), text("kept"));
  EXPECT_EQ(at(sheet, "AF56"), text("kept"));
}

// Beyond row 1100 nothing clears the result cells: a row whose key pair is found nowhere
// keeps what it held, and a found pair still overwrites it.
TEST_F(BeamMatch, BeyondTheClearedRowsAnUnmatchedResultKeepsItsValue) {
  Worksheet& sheet = drawing(num(524), num(1));  // rows 56 to 1114
  beam(sheet, 1102);
  // Only the first block gets an unknown key. The second keeps the pair that beam wrote, so one
  // row shows both a kept and an overwritten result.
  put(sheet, "X1102", text("nowhere"));
  put(sheet, "AE1102", text("old"));
  put(sheet, "AW1102", text("old"));
  workbook::beamMatch();
  EXPECT_EQ(at(sheet, "AE1102"), text("old"));
  EXPECT_EQ(at(sheet, "AW1102"), text("found"));
}

// The row is compared lookup row by lookup row: what matched before the failing
// comparison is written, and the rows after it are not looked up.
TEST_F(BeamMatch, AFailureKeepsTheMatchesMadeBeforeIt) {
  // The second variable is an empty cell, the expected value of a result that was not reached.
  const CellValue found = text("found"), e;
  const struct {
    const char* name;
    const char* cell;
    std::vector<CellValue> results56;  // AE, AW, DH and FS of row 56
  } cases[] = {
      {"error in a later lookup row", "BC48", {found, found, found, found}},
      {"error in a guard", "CG56", {found, found, e, e}},
      {"error in a second key", "EX56", {found, found, found, e}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Worksheet& sheet = drawing(num(2), num(3));
    beam(sheet, 56);
    beam(sheet, 58);
    // The error has to be put in after beam, which would otherwise overwrite CG56 and EX56 with
    // valid values.
    put(sheet, c.cell, error("#N/A"));
    EXPECT_THROW(workbook::beamMatch(), platform::Failure);
    std::vector<CellValue> results;
    for (const char* column : {"AE", "AW", "DH", "FS"})
      results.push_back(at(sheet, cell(column, 56)));
    EXPECT_EQ(results, c.results56);
    EXPECT_EQ(at(sheet, "AE58"), CellValue()) << "the next beam row is not looked up";
  }
}

TEST_F(BeamMatch, FailuresEndThePass) {
  // Both overflow cases give a last row of 32768, one more than 16 signed bits hold: 32722 + 46
  // for the table and 2 * 16351 + 66 for the beams. The second key is compared even when the first
  // one differs, so an error in Y56 fails although "other" matches nothing.
  expectFailures(
      kBeamDrawingSheet,
      {{"beam count not a number", "H1 = \"one\""},
       {"lookup row count not a number", "BC44 = \"many\""},
       {"lookup rows beyond 16 bits", "BC44 = 32722"},
       {"beam rows beyond 16 bits", "H1 = 16351"},
       {"an error value after a differing key",
        "H1 = 1\nBC44 = 1\nV56 = \"b\"\nX56 = \"other\"\nY56 = #N/A"},
       {"a guard holding an error value", "H1 = 1\nBC44 = 1\nV56 = \"b\"\nCG56 = #REF!"}},
      workbook::beamMatch);
}

}  // namespace
}  // namespace passtest
