#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/drive_runner.h"

// What the engineer reads when a cell of the workbook stops the column command: every
// failure names its worksheet and cell, quotes a value in at most 80 characters, and the
// log stays valid JSON whatever the cell holds.
namespace {

using Log = std::vector<std::string>;

// The program's workbook with empty tables; each case adds the cells that stop it.
const std::string kWorkbook = "13!AP15 = \"v9\"\n14!H11 = 50\n";
const std::string kDetailScale = "13!AU15 = 50\n";

struct Case {
  std::string cells;
  std::string text;  // the message as the log writes it
};

// A case is named by its message's place, as ctest lists it.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.text.substr(0, c.text.find(':'));
}

class MessagesDrive : public ::testing::TestWithParam<Case> {
 protected:
  DriveFolder folder;
};

TEST_P(MessagesDrive, TheMessageNamesTheCell) {
  const DriveRun run =
      folder.driveOn(CellsText{kWorkbook + GetParam().cells}, {"menu:File/column"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const Log messages = linesWith(run.log, R"("event":"message")");
  ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(run.log);
  EXPECT_EQ(messages[0], R"({"event":"message","title":"Zendavo","text":")" + GetParam().text +
                             R"(","buttons":"OK","answer":"OK"})");
}

const std::string kHundredX(100, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cells, MessagesDrive,
    ::testing::Values(
        // Two rows of the column table are compared; B2 holds an error value.
        Case{kDetailScale + "13!S1 = 1\n13!B2 = #N/A\n13!B3 = 5\n",
             "Worksheet 13, cell B2: a cell holds the error value #N/A"},
        Case{kDetailScale + "13!S1 = 1\n13!B2 = 5\n13!B3 = #REF!\n",
             "Worksheet 13, cell B3: a cell holds the error value #REF!"},
        Case{kDetailScale + "13!S1 = 1\n13!Q1 = #N/A\n",
             "Worksheet 13, cell Q1: a cell holds the error value #N/A"},
        Case{kDetailScale + "2!K1 = \"many\"\n",
             R"(Worksheet 2, cell K1: the text \"many\" is not a number)"},
        // No grid row: the column rows' bound is read before any failure is skipped.
        Case{kDetailScale + "2!Q1 = #N/A\n",
             "Worksheet 2, cell Q1: a cell holds the error value #N/A"},
        Case{"13!AU15 = 0\n", "Worksheet 13, cell AU15: division by zero"},
        Case{"13!AU15 = 1e-308\n", "Worksheet 13, cell AU15: a calculation overflowed"},
        // A long text is cut to 80 characters, the last an ellipsis; a NUL does not end it.
        Case{kDetailScale + "13!S1 = \"a" + std::string(1, '\0') + kHundredX + "\"\n",
             R"(Worksheet 13, cell S1: the text \"a␀)" + std::string(77, 'x') +
                 R"(…\" is not a number)"}));

// A file name need not be UTF-8; the log writes what is not as replacement characters.
TEST(DriveLog, StaysValidUtf8WhenAMessageHoldsBytesThatAreNoUtf8) {
  DriveFolder folder;
  const std::string root = (folder.path() / "root\xff\xfe").string();
  const DriveRun run = folder.drive({"--no-spreadsheet", "--drive-root", root, "menu:File/column"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const Log messages = linesWith(run.log, R"("event":"message")");
  ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(run.log);
  EXPECT_NE(messages[0].find(R"(root\ufffd\ufffd/zendavo.xlsm)"), std::string::npos) << messages[0];
  for (const std::string& line : run.log)
    EXPECT_EQ(line.find_first_of("\xff\xfe"), std::string::npos) << line;
}

}  // namespace
