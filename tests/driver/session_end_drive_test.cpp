#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <deque>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/sheet/sheet.h"
#include "platform/sheet/workbook_lock.h"
#include "tests/driver/program_run.h"
#include "tests/settings/form2_workbook.h"
#include "tests/sheet/test_files.h"
#include "tests/support/drive_runner.h"

// The desktop's signals (log-out, Ctrl+C in the terminal) end the program as File > exit
// does, with no one there to answer, whatever waits: a question at the start, a window
// after an edit, the end's own save. The processor rests meanwhile, and the edit is saved.
namespace {

namespace fs = std::filesystem;
using platform::CellValue;
using platform::sheet::WorkbookLock;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Log = std::vector<std::string>;

struct Signal {
  int number;
  const char* name;
};
constexpr Signal kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};

// The end is due within two seconds of the signal, and where the end saves, within two seconds
// of the save's end: the save takes as long as it takes, which scripts/bench measures. A
// sanitizer's build is slower at everything.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kEndWithin = 2 * 8;
#else
constexpr double kEndWithin = 2;
#endif

// The processor time of a process so far, in clock ticks, and whether it sleeps.
struct Use {
  long ticks = -1;
  bool sleeping = false;
};
Use useOf(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  std::vector<std::string> rest;
  while (fields >> field) rest.push_back(field);
  if (rest.size() < 13) return {};
  return {std::stol(rest[11]) + std::stol(rest[12]), rest[0] == "S"};
}

// Waits until the process has slept for a second taking next to no processor time, as it
// does while it waits for someone; whether it came to that within two minutes.
bool waitsForSomeone(pid_t process) {
  constexpr long kRestingTicks = 5;  // of a hundred a second
  std::deque<long> lastSecond;       // the ticks at each look
  for (int look = 0; look < 480; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const Use now = useOf(process);
    if (now.ticks < 0) return false;
    if (!now.sleeping) lastSecond.clear();
    if (!now.sleeping) continue;
    lastSecond.push_back(now.ticks);
    if (lastSecond.size() > 5) lastSecond.pop_front();
    if (lastSecond.size() == 5 && lastSecond.back() - lastSecond.front() <= kRestingTicks)
      return true;
  }
  return false;
}

// When the process ended (steadySeconds), which is left to be waited for; one that has not
// ended within five minutes hangs and is killed.
double endOf(pid_t process) {
  const double hang = steadySeconds() + 300;
  for (;;) {
    siginfo_t ended{};
    if (::waitid(P_PID, static_cast<id_t>(process), &ended, WEXITED | WNOWAIT | WNOHANG) == 0 &&
        ended.si_pid == process)
      return steadySeconds();
    if (steadySeconds() > hang) {
      ::kill(process, SIGKILL);
      return steadySeconds();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The time of the log's first event after `moment`; NaN where there is none.
double firstEventAfter(const Log& log, double moment) {
  for (const std::string& line : log)
    if (eventTime(line) > moment) return eventTime(line);
  return std::nan("");
}

// The time of the log's event that the end's writing is over; NaN where there is none.
double endWritten(const Log& log) {
  const Log ended = linesWith(log, R"({"event":"ended","status":0,)");
  return ended.size() == 1 ? eventTime(ended[0]) : std::nan("");
}

// openpyxl, the independent reader, reads the workbook whole, D13 of the settings holding
// `d13`.
bool wholeWithSetting(const DriveFolder& folder, const fs::path& workbook, double d13) {
  std::ostringstream number;
  number << d13;
  const fs::path expected = folder.write(
      "expected.json", R"({"sheets": 22, "cells": [[14, "D13", "n", )" + number.str() + "]]}");
  const std::string command = "/usr/bin/python3 " ZENDAVO_SOURCE_DIR
                              "/tests/sheet/openpyxl_check.py check '" +
                              workbook.string() + "' '" + expected.string() + "'";
  return std::system(command.c_str()) == 0;
}

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code none;
  for (const auto& entry : fs::recursive_directory_iterator(folder, none))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}

class SessionEndDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(
        folder.driveOn(CellsText{kDesignedCells}, {"--save-workbook", workbook.string()}).status,
        0);
    ::setenv("XDG_DATA_HOME", folder.dataFolder().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

  DriveFolder folder;
  const fs::path workbook = folder.path() / "tower.xlsm";
  const fs::path lockFile = WorkbookLock::fileFor(workbook);
};

// LibreOffice holds the workbook, and the program asks whether to take it over.
TEST_F(SessionEndDrive, ASignalWhileTheTakeOverQuestionWaitsEndsTheProgramAtOnce) {
  const fs::path fixture = ZENDAVO_SOURCE_DIR "/tests/sheet/fixtures/libreoffice-lock";
  fs::copy_file(fixture, lockFile);
  const std::string before = fileContents(workbook);
  for (const Signal& signal : kSignals) {
    SCOPED_TRACE(signal.name);
    const pid_t program = startProgram(workbook, "running");
    ASSERT_TRUE(waitsForSomeone(program));
    const double sent = steadySeconds();
    ::kill(program, signal.number);
    EXPECT_LT(endOf(program) - sent, kEndWithin);
    EXPECT_EQ(exitStatus(program), 0);
    EXPECT_TRUE(fileContents(workbook) == before);
    EXPECT_TRUE(fileContents(lockFile) == fileContents(fixture)) << "LibreOffice's lock stays";
  }
}

// The edit saved in the settings window, the window opened again; the engineer thinks. The
// end begins at once, and the program ends as soon as the edit is saved.
TEST_F(SessionEndDrive, ASignalWhileAWindowIsOpenAfterAnEditEndsTheProgramSavingTheEdit) {
  double tieDiameter = 8;
  for (const Signal& signal : kSignals) {
    SCOPED_TRACE(signal.name);
    tieDiameter += 2;
    BackgroundDrive run = folder.driveInBackground(
        {"--log-times", "--workbook", workbook.string(), "menu:tools/column and beam",
         "type:Form2.Text3=" + std::to_string(int(tieDiameter)), "click:Form2.Command3",
         "menu:tools/column and beam", "wait-for:" + (folder.path() / "never").string()});
    ASSERT_TRUE(waitsForSomeone(run.pid()));
    const double sent = steadySeconds();
    ::kill(run.pid(), signal.number);
    const double gone = endOf(run.pid());
    const DriveRun ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_LT(firstEventAfter(ended.log, sent) - sent, kEndWithin) << "the end begins";
    EXPECT_LT(gone - endWritten(ended.log), kEndWithin) << "the edit saved";
    EXPECT_THAT(linesWith(ended.log, R"({"event":"unload","window":"Form2",)"), SizeIs(1));
    EXPECT_TRUE(wholeWithSetting(folder, workbook, tieDiameter));
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_THAT(filesIn(folder.dataFolder()), IsEmpty()) << "the recovery copy went with the save";
  }
}

// A million cells on the settings worksheet: the edit makes the end rewrite all of them.
fs::path millionCellWorkbook(const DriveFolder& folder) {
  using namespace platform::sheet::testing;
  const fs::path small = folder.path() / "small.xlsm";
  platform::sheet::Workbook::fromCells(kDesignedCells)->saveAs(small);
  std::map<std::string, std::string> parts = readZip(small);
  const std::string sheet = "xl/worksheets/sheet14.xml";
  const std::string xml = std::regex_replace(parts[sheet], std::regex("<dimension [^>]*/>"), "");
  parts.erase(sheet);
  const std::size_t end = xml.find("</sheetData>");
  std::string row = "<row>";
  for (int i = 0; i < 20; ++i) row += "<c><v>" + std::to_string(i) + ".25</v></c>";
  row += "</row>";
  const fs::path large = folder.path() / "large.xlsm";
  writeZip(large, Parts(parts.begin(), parts.end()),
           {{sheet, {{xml.substr(0, end)}, {row, 50000}, {xml.substr(end)}}}});
  return large;
}

// The first signal comes while the end writes the workbook, the second after it; the
// save goes to its end all the same, and the program ends as soon as it is over.
TEST_F(SessionEndDrive, SignalsDuringTheSaveOfAMillionCellsLetItFinish) {
  const fs::path large = millionCellWorkbook(folder);
  BackgroundDrive run = folder.driveInBackground(
      {"--log-times", "--workbook", large.string(), "menu:tools/column and beam",
       "type:Form2.Text3=12", "click:Form2.Command3", "menu:File/exit"});
  const std::string writing = large.filename().string() + ".writing.";
  bool saving = false;
  for (int look = 0; look < 60000 && !saving && useOf(run.pid()).ticks >= 0; ++look) {
    for (const fs::path& file : filesIn(folder.path()))
      saving = saving || file.filename().string().starts_with(writing);
    if (!saving) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double sent = steadySeconds();
  ::kill(run.pid(), SIGTERM);
  ::kill(run.pid(), SIGINT);
  const double gone = endOf(run.pid());
  const DriveRun ended = run.finish();
  ASSERT_TRUE(saving) << "the save was not seen";
  EXPECT_EQ(ended.status, 0) << ended.errors;
  EXPECT_LT(sent, endWritten(ended.log)) << "the signals came during the save";
  EXPECT_LT(gone - endWritten(ended.log), kEndWithin) << "the save over";
  const auto saved = platform::sheet::Workbook::load(large);
  EXPECT_EQ(saved->worksheet(14).range("D13").value(), CellValue::number(12));
  EXPECT_EQ(saved->worksheet(14).cells(50021, 20).value(), CellValue::number(19.25));
  EXPECT_FALSE(fs::exists(WorkbookLock::fileFor(large)));
  for (const fs::path& file : filesIn(folder.path()))
    EXPECT_FALSE(file.filename().string().starts_with(writing)) << file;
}

}  // namespace
