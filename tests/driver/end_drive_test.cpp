#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/drive_runner.h"

// The program's end as zendavo-drive runs it: `menu:File/exit` ends the run as the engineer's
// program ends, writing each changed workbook and drawing to its file.
namespace {

namespace fs = std::filesystem;
using Log = std::vector<std::string>;

class EndDrive : public ::testing::Test {
 protected:
  // The program's workbook with one column, as the file at the drive root: the column
  // command writes the column's group into it.
  void SetUp() override {
    const CellsText cells{
        "13!AP15 = \"v9\"\n13!AU15 = 50\n14!H11 = 50\n13!S1 = 1\n13!A2 = \"C1\"\n"};
    fs::create_directories(root);
    ASSERT_EQ(folder.driveOn(cells, {"--save-workbook", workbook.string()}).status, 0);
  }
  void TearDown() override { fs::permissions(root, fs::perms::owner_all); }

  // The column command changes the workbook and draws; the program then ends.
  std::vector<std::string> columnThenExit() const {
    return {"--no-spreadsheet", "--drive-root", root.string(), "menu:File/column",
            "menu:File/exit"};
  }

  DriveFolder folder;
  const fs::path root = folder.path() / "root";
  const fs::path workbook = root / "zendavo.xlsm";
};

TEST_F(EndDrive, ExitWritesTheChangedWorkbookAndTheNewDrawing) {
  const std::string before = fileContents(workbook);
  const DriveRun run = folder.drive(columnThenExit());
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(linesWith(run.log, R"("event":"message","title":"Zendavo")").empty());
  EXPECT_EQ(linesWith(run.log, R"({"event":"unload","window":"Form1"})").size(), 1u);
  EXPECT_TRUE(fileContents(fs::path(workbook) += ".bak") == before);
  EXPECT_FALSE(fileContents(workbook) == before);
  EXPECT_TRUE(fs::exists(folder.path() / "Drawing1.dxf"));
  EXPECT_EQ(run.log.back(), R"({"event":"ended","status":0})");
}

// With --log-times each event tells when it happened, on the clock that the test reads too.
TEST_F(EndDrive, TheLogTellsWhenEachEventHappened) {
  std::vector<std::string> arguments = columnThenExit();
  arguments.insert(arguments.begin(), "--log-times");
  const double started = steadySeconds();
  const DriveRun run = folder.drive(arguments);
  const double ended = steadySeconds();
  EXPECT_EQ(run.status, 0) << run.errors;
  ASSERT_FALSE(run.log.empty());
  double previous = started;
  for (const std::string& line : run.log) {
    EXPECT_GE(eventTime(line), previous) << line;
    previous = eventTime(line);
  }
  EXPECT_LE(previous, ended);
  EXPECT_TRUE(run.log.back().starts_with(R"({"event":"ended","status":0,"at":)")) << run.log.back();
}

// Told when the workbook is opened; at the end, with no one to answer, its changes go to a
// recovery file in the user's data folder, since none can be made beside it.
TEST_F(EndDrive, AWorkbookFolderThatCannotBeWrittenIsReportedAndTheDrawingStillWritten) {
  const std::string before = fileContents(workbook);
  fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  const fs::path data = folder.path() / "data";
  fs::create_directories(data);
  fs::permissions(data, fs::perms::all);
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  const DriveRun run = folder.driveUnprivileged(columnThenExit());
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.errors.find("terminate"), std::string::npos) << run.errors;
  const Log messages = linesWith(run.log, R"("event":"message","title":"Zendavo")");
  ASSERT_EQ(messages.size(), 3u) << ::testing::PrintToString(run.log);
  EXPECT_NE(messages[0].find(workbook.string() + " cannot be written back: its folder cannot "
                                                 "be written"),
            std::string::npos)
      << messages[0];
  EXPECT_NE(messages[1].find("could not be saved as " + workbook.string() + ": "),
            std::string::npos)
      << messages[1];
  const fs::path recovery = data / "zendavo" / "recovery";
  fs::path recovered;
  for (const auto& entry : fs::directory_iterator(recovery))
    if (entry.path().filename().string().starts_with("zendavo (Zendavo recovery ")) {
      ASSERT_TRUE(recovered.empty()) << entry.path();
      recovered = entry.path();
    }
  ASSERT_FALSE(recovered.empty());
  EXPECT_NE(messages[2].find("saved in the recovery file " + recovered.string()), std::string::npos)
      << messages[2];
  EXPECT_TRUE(fileContents(workbook) == before);
  EXPECT_FALSE(fileContents(recovered) == before);
  EXPECT_TRUE(fs::exists(folder.path() / "Drawing1.dxf"));
  EXPECT_EQ(run.log.back(), R"({"event":"ended","status":1})");
}

// A workbook of one column that the column command draws, open in a running spreadsheet
// application: the program's end writes only the drawing.
const CellsText kOneColumn{
    "13!AP15 = \"v9\"\n13!AU15 = 50\n14!H11 = 50\n13!S1 = 1\n13!A2 = \"C1\"\n"
    "2!K1 = 2\n2!K8 = 0.4\n2!K10 = 0.35\n2!L2 = 0\n2!M2 = 0\n2!N2 = \"A\"\n2!O2 = \"1\"\n"};

std::vector<std::string> columnThenExitOn(const fs::path& workbook) {
  return {"--workbook", workbook.string(), "menu:File/column", "menu:File/exit"};
}

// Each program takes its drawing's name as it puts the file in place, so programs ending at
// the same moment in one folder never take one another's: all eight draw, then end together.
TEST(ProgramEndsDrive, EightProgramsEndingAtOnceInOneFolderWriteEightDrawings) {
  DriveFolder folder;
  const fs::path workbook = folder.write("workbook.cells", kOneColumn.text);
  constexpr int kPrograms = 8;
  for (const DriveRun& run : folder.driveAtOnce(kPrograms, columnThenExitOn(workbook))) {
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(linesWith(run.log, R"("event":"message")"), std::vector<std::string>{});
  }
  const std::string drawing = fileContents(folder.path() / "Drawing1.dxf");
  EXPECT_TRUE(drawing.ends_with("EOF\n"));
  for (int n = 2; n <= kPrograms; ++n) {
    const fs::path file = folder.path() / ("Drawing" + std::to_string(n) + ".dxf");
    EXPECT_TRUE(fileContents(file) == drawing) << file;
  }
  EXPECT_FALSE(fs::exists(folder.path() / "Drawing9.dxf"));
}

TEST(ProgramEndsDrive, ADanglingLinkKeepsItsNameAndTheDrawingTakesTheNext) {
  DriveFolder folder;
  const fs::path workbook = folder.write("workbook.cells", kOneColumn.text);
  fs::create_symlink("elsewhere/plan.dxf", folder.path() / "Drawing1.dxf");
  const DriveRun run = folder.drive(columnThenExitOn(workbook));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(linesWith(run.log, R"("event":"message")"), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_symlink(folder.path() / "Drawing1.dxf"));
  EXPECT_FALSE(fs::exists(folder.path() / "elsewhere"));
  EXPECT_TRUE(fileContents(folder.path() / "Drawing2.dxf").ends_with("EOF\n"));
}

// What the end logs of the run's one drawing, saved in `file`.
std::string drawingEvent(const fs::path& file) {
  return R"({"event":"drawing","text":"Drawing1 is saved in )" + file.string() + R"("})";
}

// The engineer's workbook in a folder of its own, as an .xlsm file that the run writes back.
class OwnWorkbookDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(desk);
    ASSERT_EQ(folder.driveOn(kOneColumn, {"--save-workbook", workbook.string()}).status, 0);
  }

  DriveFolder folder;
  const fs::path desk = folder.path() / "tower";
  const fs::path workbook = desk / "tower.xlsm";
};

TEST_F(OwnWorkbookDrive, NewDrawingsGoBesideTheWorkbookAndTheEndSaysWhere) {
  const DriveRun run = folder.drive(columnThenExitOn(workbook));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fileContents(desk / "Drawing1.dxf").ends_with("EOF\n"));
  EXPECT_FALSE(fs::exists(folder.path() / "Drawing1.dxf"));
  EXPECT_EQ(linesWith(run.log, R"("event":"drawing")"), Log{drawingEvent(desk / "Drawing1.dxf")});
}

// A drawing saved once is its file's: more drawing and the end write that file again, keeping
// what the save wrote as its .bak, never a file of an earlier run that stands in the folder.
TEST_F(OwnWorkbookDrive, ADrawingSavedOnceIsWrittenAgainToItsOwnFileKeepingABak) {
  const std::string earlier = "an earlier run's drawing\n";
  std::ofstream(desk / "Drawing1.dxf") << earlier;
  const DriveRun run =
      folder.drive({"--workbook", workbook.string(), "--cad-window", "menu:File/column",
                    "cad:File/Save", "menu:File/column", "menu:File/exit"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const fs::path own = desk / "Drawing2.dxf";
  const std::string saved = fileContents(fs::path(own) += ".bak");
  const std::string ended = fileContents(own);
  EXPECT_TRUE(saved.ends_with("EOF\n"));
  EXPECT_TRUE(ended.ends_with("EOF\n"));
  EXPECT_GT(ended.size(), saved.size());
  EXPECT_EQ(fileContents(desk / "Drawing1.dxf"), earlier);
  EXPECT_FALSE(fs::exists(desk / "Drawing3.dxf"));
  EXPECT_EQ(linesWith(run.log, R"("event":"drawing")"), Log{drawingEvent(own)});
}

// File > New in the CAD window: the column command then draws into an empty drawing from the
// template, as it drew into the first, and the end saves both, each to the first free name.
TEST_F(OwnWorkbookDrive, FileNewStartsAnEmptyDrawingAndTheEndSavesTheDrawingBeforeItToo) {
  const DriveRun run =
      folder.drive({"--workbook", workbook.string(), "--cad-window", "menu:File/column",
                    "cad:File/New", "menu:File/column", "menu:File/exit"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(linesWith(run.log, R"("event":"message")"), Log{});
  const std::string first = fileContents(desk / "Drawing1.dxf");
  EXPECT_TRUE(first.ends_with("EOF\n"));
  EXPECT_TRUE(fileContents(desk / "Drawing2.dxf") == first);
  EXPECT_EQ(linesWith(run.log, R"("event":"drawing")"),
            (Log{drawingEvent(desk / "Drawing1.dxf"),
                 R"({"event":"drawing","text":"Drawing2 is saved in )" +
                     (desk / "Drawing2.dxf").string() + R"("})"}));
}

// A drawing saved once whose file another program saves while the engineer thinks: the end
// leaves that file as the other program wrote it, writes the drawing beside it, and names both.
TEST_F(OwnWorkbookDrive, ADrawingsFileChangedByAnotherProgramIsLeftAndTheDrawingGoesBesideIt) {
  BackgroundDrive run = folder.driveInBackground(
      holdingBeforeTheLast({"--workbook", workbook.string(), "--cad-window", "menu:File/column",
                            "cad:File/Save", "menu:File/column", "menu:File/exit"}));
  const fs::path own = desk / "Drawing1.dxf";
  ASSERT_TRUE(run.waitForLog(kHolding));
  const std::string theirs = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
  std::ofstream(own, std::ios::binary | std::ios::trunc) << theirs;
  folder.write("go", "");
  const DriveRun ended = run.finish();
  EXPECT_EQ(ended.status, 0) << ended.errors;
  EXPECT_EQ(fileContents(own), theirs);
  std::vector<fs::path> besides;
  for (const auto& entry : fs::directory_iterator(desk))
    if (entry.path().filename().string().starts_with("Drawing1 (Zendavo "))
      besides.push_back(entry.path());
  ASSERT_EQ(besides.size(), 1u);
  EXPECT_TRUE(fileContents(besides[0]).ends_with("EOF\n"));
  EXPECT_EQ(linesWith(ended.log, R"("event":"drawing")"),
            Log{R"({"event":"drawing","text":"Drawing1 is saved in )" + besides[0].string() +
                ", beside " + own.string() +
                R"(, which another program changed since the drawing was written to it"})"});
}

}  // namespace
