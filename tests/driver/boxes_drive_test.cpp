#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/drive_runner.h"
#include "tests/support/dxf_read_back.h"

// The boxes whose numbers the drawings and the workbook's formulas read, driven from
// outside on the sample building: what cannot be drawn is refused at the window's save,
// with a message that names the box, its unit and its range, and the workbook stays as it
// was; a value in range is saved as a number, blanks typed around it or not, and the column
// drawing stays whole; a page of refusals is cut short, the first box refused in focus.
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StrEq;

const std::string kSettings = "menu:tools/column and beam";
const std::string kWalls = "click:Form1.Command8";

struct BoxCase {
  std::vector<std::string> opener;  // the actions that open and fill the window
  std::string box;
  std::string save;
  std::string named;  // the message's caption, unit and range
  std::vector<std::string> refused;
  std::string accepted;
  std::string cell;  // "14!D33": the cell that the box saves, as the sample holds it
  std::string kind;  // of that cell, as openpyxl reads it: "n" or "s"
  std::string held;
};

// A number and 1:n: whole numbers only; text heights: at least a hundredth of the standard,
// at most ten times it; just below a least value is refused.
const std::vector<BoxCase> kCases = {
    {{kSettings},
     "Form2.Text15",
     "Form2.Command3",
     "scale of the sections 1:n: type a whole number from 1 to 1000",
     {"", "abc", "0", "-5", "2.5", "1001"},
     "40",
     "14!H11",
     "n",
     "50"},
    {{kSettings},
     "Form2.Text16",
     "Form2.Command3",
     "scale of the elevations 1:n: type a whole number from 1 to 1000",
     {"", "abc", "0", "-5", "5000"},
     "40",
     "13!AU15",
     "s",
     "50"},
    {{kSettings},
     "Form2.Text13",
     "Form2.Command3",
     "magnification of the joist-direction drawing: type a number from 0.01 to 10",
     {"0", "-5", "11", "0.0099", "1e-300"},
     "2",
     "14!N17",
     "n",
     "1"},
    {{kSettings, "click:Form2.Command1"},
     "Form3.Text2",
     "Form3.Command1",
     "starter-bar height, top storey (cm): type a number from 10 to 400",
     {"", "abc", "0", "-5", "401"},
     "90",
     "14!B26",
     "n",
     "100"},
    {{kSettings, "click:Form2.Command2"},
     "Form4.Text11",
     "Form4.Command1",
     "beam depth, top storey (cm): type a number from 5 to 300",
     {"", "abc", "0", "-5", "301"},
     "45",
     "14!B27",
     "n",
     "50"},
    {{kSettings, "click:Form2.Option2"},
     "Form5.Text1",
     "Form5.Command1",
     "beam stirrup spacing near the beam ends (cm): type a number from 5 to 30",
     {"", "abc", "0", "-5", "31"},
     "12.5",
     "14!S18",
     "n",
     "10"},
    {{kSettings, "click:Form2.Command8", "click:Form6.Option1"},
     "Form6.Text3",
     "Form6.Command1",
     "thickness of the beam in the plan (m): type a number from 0.01 to 5",
     {"", "abc", "0", "-5", "6", "0.0099"},
     "0.35",
     "14!N42",
     "n",
     "0.3"},
    {{kSettings, "click:Form2.Command5"},
     "Form11.Text5",
     "Form11.Command1",
     "number of top bars, all storeys: type a whole number from 2 to 50",
     {"", "ab", "0", "-5", "1"},
     "4",
     "14!X5",
     "n",
     "3"},
    {{kSettings, "click:Form2.Command5"},
     "Form11.Text7",
     "Form11.Command1",
     "top bar size, STORY6 (mm): type a whole number from 6 to 40",
     {"ab", "0", "-5", "99", "5"},
     "18",
     "14!V9",
     "n",
     "16"},
    {{kSettings, "click:Form2.Command6"},
     "Form12.Text1",
     "Form12.Command1",
     "gap between the column cross-sections (m): type a number from 0.01 to 10",
     {"", "abc", "0", "-5", "11", "0.0099"},
     "1.2",
     "14!D23",
     "n",
     "1"},
    {{kSettings, "click:Form2.Command6"},
     "Form12.Text2",
     "Form12.Command1",
     "length carried into the foundation (cm): type a number from 5 to 200",
     {"", "abc", "0", "-5", "201", "4.99"},
     "40",
     "13!AY14",
     "n",
     "40"},
    {{kSettings, "click:Form2.Command7"},
     "Form13.Text13",
     "Form13.Command1",
     "column detail drawing, ties (cm): type a number from 0.11 to 110",
     {"", "abc", "0", "-5", "111", "0.1099", "1e-300"},
     "12",
     "14!D33",
     "n",
     "0.11"},
    {{kSettings, "click:Form2.Command7"},
     "Form13.Text14",
     "Form13.Command1",
     "column detail drawing, bar call-outs (cm): type a number from 0.13 to 130",
     {"", "abc", "0", "-5", "99999", "0.1299"},
     "14",
     "14!D34",
     "n",
     "0.13"},
    {{kSettings, "click:Form2.Command7"},
     "Form13.Text1",
     "Form13.Command1",
     "k1: type a number from 0.1 to 3",
     {"", "abc", "0", "3.1", "0.0999"},
     "0.9",
     "14!S25",
     "n",
     "0.7"},
    {{kSettings, "click:Form2.Command7"},
     "Form13.Text5",
     "Form13.Command1",
     "phi s: type a number from 0.1 to 1",
     {"", "abc", "0", "1.1", "0.0999"},
     "0.9",
     "14!S31",
     "n",
     "0.85"},
    {{kSettings, "click:Form2.Command7"},
     "Form13.Text6",
     "Form13.Command1",
     "fy (MPa): type a number from 200 to 1000",
     {"", "abc", "0", "-5", "1001"},
     "420",
     "14!S30",
     "n",
     "400"},
    {{"menu:tools/reference plan levels"},
     "Form15.Text1",
     "Form15.Command3",
     "level of the mid-storey beams (m): type a number from -100 to 1000",
     {"", "abc", "-101", "1001"},
     "",
     "21!GO40",
     "empty",
     ""},
    // An empty box keeps its cell; wall 1's fourth row is row 17.
    {{kWalls, "click:frmWallDrawing.Command2"},
     "frmwall.Text37",
     "frmwall.Command3",
     "Vert. bar size, STORY1 (mm): type a whole number from 6 to 40",
     {"x6", "0", "-5", "41"},
     "18",
     "22!CM17",
     "s",
     "16"},
    {{kWalls, "click:frmWallDrawing.Command2"},
     "frmwall.Text1",
     "frmwall.Command3",
     "Hor. bars spacing, STORY4 (cm): type a number from 5 to 50",
     {"abc", "0", "-5", "51"},
     "18",
     "22!CI8",
     "s",
     "20"},
    // Designer column 2 is row 8 of page 1; designer row 4 is GI, row 8 GM.
    {{kWalls, "click:frmWallDrawing.Command1"},
     "frmSecWall.Text11",
     "frmSecWall.Command1",
     "left boundary element, other bar size, WS2 (mm): type a whole number from 6 to 40",
     {"", "abc", "0", "-5", "41"},
     "18",
     "22!GI8",
     "n",
     "16"},
    {{kWalls, "click:frmWallDrawing.Command1"},
     "frmSecWall.Text5",
     "frmSecWall.Command1",
     "right boundary element, bars across the thickness, WS1: type a whole number from 2 to 50",
     {"", "abc", "0", "-5", "51"},
     "3",
     "22!GM7",
     "n",
     "2"},
};

// The wall windows write the wall and the page they show as they open.
bool opensWriting(const BoxCase& c) {
  return c.opener.front() == kWalls;
}

// Each case's window opened, then each refused value typed and saved; or only opened.
std::vector<std::string> actionsOf(bool walls, bool refusing) {
  std::vector<std::string> actions;
  for (const BoxCase& c : kCases) {
    if (opensWriting(c) != walls) continue;
    for (std::size_t i = 0; i < (refusing ? c.refused.size() : 1); ++i) {
      actions.insert(actions.end(), c.opener.begin(), c.opener.end());
      if (!refusing) continue;
      actions.push_back("type:" + c.box + "=" + c.refused[i]);
      actions.push_back("click:" + c.save);
    }
  }
  actions.push_back("menu:File/exit");
  return actions;
}

std::string windowOf(const std::string& box) {
  return box.substr(0, box.find('.'));
}

std::string firstLineOf(const std::string& command) {
  bool ok = false;
  const std::vector<std::string> lines = outputOf(command, ok);
  EXPECT_TRUE(ok) << command;
  return lines.empty() ? std::string() : lines.front();
}

std::string sha256Of(const fs::path& file) {
  return firstLineOf("sha256sum " + file.string()).substr(0, 64);
}

// The SHA-256 of a workbook's parts, without the times that a package stamps on them.
std::string partsSha256Of(const fs::path& file) {
  return firstLineOf(
      "/usr/bin/python3 -c \"import hashlib, sys, zipfile; p = "
      "zipfile.ZipFile(sys.argv[1]); print(hashlib.sha256(b''.join(p.read(n) "
      "for n in sorted(p.namelist()))).hexdigest())\" " +
      file.string());
}

// The sample building's workbook, copied into the run's folder as the engineer's file.
fs::path sampleCopy(const DriveFolder& folder, const std::string& name) {
  const fs::path copy = folder.path() / name;
  fs::copy_file(ZENDAVO_BINARY_DIR "/examples/zendavo.xlsm", copy);
  return copy;
}

// A cell ("14!D33"), its kind as openpyxl reads it ("n", "s" or "empty") and its value.
struct HeldCell {
  std::string cell;
  std::string kind;
  std::string held;
};

// openpyxl, the independent reader, finds each cell as it is held.
bool openpyxlFinds(const DriveFolder& folder, const fs::path& workbook,
                   const std::vector<HeldCell>& held) {
  std::string cells;
  for (const HeldCell& c : held) {
    const std::string sheet = c.cell.substr(0, c.cell.find('!'));
    const std::string value = c.kind == "s" ? "\"" + c.held + "\"" : c.held;
    cells += std::string(cells.empty() ? "" : ", ") + "[" + sheet + ", \"" +
             c.cell.substr(c.cell.find('!') + 1) + "\", \"" + c.kind + "\", " +
             (c.kind == "empty" ? "null" : value) + "]";
  }
  const fs::path expected =
      folder.write("expected.json", R"({"sheets": 22, "cells": [)" + cells + "]}");
  const std::string command = "/usr/bin/python3 " ZENDAVO_SOURCE_DIR
                              "/tests/sheet/openpyxl_check.py check " +
                              workbook.string() + " " + expected.string();
  return std::system(command.c_str()) == 0;
}

// Each case's cell as the sample holds it.
bool cellsAsShipped(const DriveFolder& folder, const fs::path& workbook) {
  std::vector<HeldCell> held;
  for (const BoxCase& c : kCases) held.push_back({c.cell, c.kind, c.held});
  return openpyxlFinds(folder, workbook, held);
}

TEST(BoxesDrive, WhatCannotBeDrawnIsRefusedByNameAndTheWorkbookStaysAsItWas) {
  DriveFolder folder;
  const fs::path settings = sampleCopy(folder, "settings.xlsm");
  const fs::path walls = sampleCopy(folder, "walls.xlsm");
  const fs::path opened = sampleCopy(folder, "opened.xlsm");
  const std::string shipped = sha256Of(settings);
  const DriveRun settingsRun = folder.driveOn(settings, actionsOf(false, true));
  const DriveRun wallsRun = folder.driveOn(walls, actionsOf(true, true));
  ASSERT_EQ(settingsRun.status, 0) << settingsRun.errors;
  ASSERT_EQ(wallsRun.status, 0) << wallsRun.errors;
  ASSERT_EQ(folder.driveOn(opened, actionsOf(true, false)).status, 0);

  std::vector<std::string> messages = linesWith(settingsRun.log, R"("event":"message")");
  for (const std::string& line : linesWith(wallsRun.log, R"("event":"message")"))
    messages.push_back(line);
  std::size_t refusal = 0;
  for (bool walls : {false, true})
    for (const BoxCase& c : kCases) {
      if (opensWriting(c) != walls) continue;
      for (const std::string& value : c.refused) {
        ASSERT_LT(refusal, messages.size()) << c.box << " = " << value;
        const std::string& message = messages[refusal++];
        EXPECT_THAT(message, HasSubstr(c.named)) << c.box << " = " << value;
        EXPECT_THAT(message, HasSubstr(value.empty() ? "not an empty box" : value + "\\\""))
            << c.box;
      }
      const DriveRun& run = walls ? wallsRun : settingsRun;
      EXPECT_THAT(linesWith(run.log, R"({"event":"hide","window":")" + windowOf(c.box) + "\"}"),
                  IsEmpty())
          << c.box;
    }
  EXPECT_THAT(messages, SizeIs(refusal));
  EXPECT_THAT(linesWith(settingsRun.log, R"("event":"failure")"), IsEmpty());
  EXPECT_THAT(linesWith(wallsRun.log, R"("event":"failure")"), IsEmpty());
  // Nothing written: the settings windows leave the very file; the wall windows leave
  // what their opening wrote.
  EXPECT_EQ(sha256Of(settings), shipped);
  EXPECT_EQ(partsSha256Of(walls), partsSha256Of(opened));
  EXPECT_TRUE(cellsAsShipped(folder, settings));
  EXPECT_TRUE(cellsAsShipped(folder, walls));
}

TEST(BoxesDrive, AValueInRangeIsSavedAndTheColumnDrawingStaysWhole) {
  DriveFolder folder;
  std::vector<std::string> actions = {"--save-workbook", "saved.xlsx", "--journal",
                                      (folder.path() / "journal.jsonl").string()};
  for (const BoxCase& c : kCases) {
    if (c.accepted.empty()) continue;
    actions.insert(actions.end(), c.opener.begin(), c.opener.end());
    actions.push_back("type:" + c.box + "=" + c.accepted);
    actions.push_back("click:" + c.save);
  }
  actions.push_back("menu:File/column");
  const DriveRun run = folder.driveOn(kSampleBuilding, actions);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(linesWith(run.log, R"("event":"message")"), IsEmpty());
  EXPECT_THAT(linesWith(run.log, R"("event":"failure")"), IsEmpty());
  // "Apply" leaves the wall window open; the other saves hide their windows.
  for (const BoxCase& c : kCases) {
    if (c.accepted.empty() || windowOf(c.box) == "frmwall") continue;
    EXPECT_THAT(linesWith(run.log, R"({"event":"hide","window":")" + windowOf(c.box) + "\"}"),
                Not(IsEmpty()))
        << c.box;
  }

  int made = 0;
  std::ifstream calls(folder.path() / "journal.jsonl");
  for (std::string call; std::getline(calls, call);)
    if (call.find(R"("result":)") != std::string::npos && !call.ends_with(R"("failed":true})"))
      ++made;
  EXPECT_EQ(made, 469);

  const auto saved = folder.savedWorkbook("saved.xlsx");
  EXPECT_EQ(saved->worksheet(14).range("D33").value(), platform::CellValue::number(0.12));
  EXPECT_EQ(saved->worksheet(14).range("H11").value(), platform::CellValue::number(40));
  EXPECT_EQ(saved->worksheet(22).range("CM17").value(), platform::CellValue::number(18));
  EXPECT_EQ(saved->worksheet(22).range("GI8").value(), platform::CellValue::number(18));
}

// A box whose check reads its text as a number, the number typed (its least value where the
// range has one) and the cell that keeps it; a text height is kept in metres.
struct TypedCase {
  std::vector<std::string> opener;
  std::string box;
  std::string save;
  std::string number;
  HeldCell kept;
};

const std::vector<TypedCase> kTyped = {
    {{kSettings}, "Form2.Text15", "Form2.Command3", "5", {"14!H11", "n", "5"}},
    {{kSettings}, "Form2.Text16", "Form2.Command3", "5", {"13!AU15", "n", "5"}},
    {{kSettings}, "Form2.Text11", "Form2.Command3", "0.5", {"14!S21", "n", "0.5"}},
    {{kSettings}, "Form2.Text13", "Form2.Command3", "0.01", {"14!N17", "n", "0.01"}},
    {{kSettings, "click:Form2.Command1"},
     "Form3.Text2",
     "Form3.Command1",
     "90",
     {"14!B26", "n", "90"}},
    {{kSettings, "click:Form2.Command2"},
     "Form4.Text11",
     "Form4.Command1",
     "45",
     {"14!B27", "n", "45"}},
    {{kSettings, "click:Form2.Option2"},
     "Form5.Text1",
     "Form5.Command1",
     "12.5",
     {"14!S18", "n", "12.5"}},
    {{kSettings, "click:Form2.Command8", "click:Form6.Option1"},
     "Form6.Text3",
     "Form6.Command1",
     "0.01",
     {"14!N42", "n", "0.01"}},
    {{kSettings, "click:Form2.Command5"},
     "Form11.Text5",
     "Form11.Command1",
     "4",
     {"14!X5", "n", "4"}},
    {{kSettings, "click:Form2.Command6"},
     "Form12.Text1",
     "Form12.Command1",
     "0.01",
     {"14!D23", "n", "0.01"}},
    {{kSettings, "click:Form2.Command6"},
     "Form12.Text2",
     "Form12.Command1",
     "5",
     {"13!AY14", "n", "5"}},
    {{kSettings, "click:Form2.Command7"},
     "Form13.Text1",
     "Form13.Command1",
     "0.1",
     {"14!S25", "n", "0.1"}},
    {{kSettings, "click:Form2.Command7"},
     "Form13.Text5",
     "Form13.Command1",
     "0.1",
     {"14!S31", "n", "0.1"}},
    {{kSettings, "click:Form2.Command7"},
     "Form13.Text13",
     "Form13.Command1",
     "0.11",
     {"14!D33", "n", "0.0011"}},
    {{"menu:tools/reference plan levels"},
     "Form15.Text1",
     "Form15.Command3",
     "3.2",
     {"21!GO2", "n", "3.2"}},
    {{kWalls, "click:frmWallDrawing.Command2"},
     "frmwall.Text1",
     "frmwall.Command3",
     "18",
     {"22!CI8", "n", "18"}},
    {{kWalls, "click:frmWallDrawing.Command1"},
     "frmSecWall.Text5",
     "frmSecWall.Command1",
     "3",
     {"22!GM7", "n", "3"}},
};

// The texts of the scale notes that the drawing's journal holds.
std::vector<std::string> scaleNotes(const fs::path& journal) {
  std::vector<std::string> notes;
  std::ifstream calls(journal);
  for (std::string call; std::getline(calls, call);) {
    const auto at = call.find(R"("arguments":["scale 1:)");
    if (at != std::string::npos)
      notes.push_back(call.substr(at + 14, call.find('"', at + 15) - at - 14));
  }
  return notes;
}

TEST(BoxesDrive, ANumberTypedWithBlanksAroundItIsSavedAsThatNumber) {
  for (const std::string blanks : {" # ", "\t#", "#   "}) {
    DriveFolder folder;
    const fs::path journal = folder.path() / "journal.jsonl";
    std::vector<std::string> actions = {"--save-workbook", "saved.xlsx", "--journal",
                                        journal.string()};
    std::vector<HeldCell> kept;
    for (const TypedCase& c : kTyped) {
      std::string typed = blanks;
      typed.replace(typed.find('#'), 1, c.number);
      actions.insert(actions.end(), c.opener.begin(), c.opener.end());
      actions.push_back("type:" + c.box + "=" + typed);
      actions.push_back("click:" + c.save);
      kept.push_back(c.kept);
    }
    actions.push_back("menu:File/column");
    const DriveRun run = folder.driveOn(kSampleBuilding, actions);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(linesWith(run.log, R"("event":"message")"), IsEmpty()) << '"' << blanks << '"';
    EXPECT_THAT(linesWith(run.log, R"("event":"failure")"), IsEmpty()) << '"' << blanks << '"';
    EXPECT_TRUE(openpyxlFinds(folder, folder.path() / "saved.xlsx", kept)) << '"' << blanks << '"';
    // The cross-sections' titles read the scale as typed, without its blanks; the detail
    // sheets' title blocks keep the workbook's own 1:50.
    const std::vector<std::string> notes = scaleNotes(journal);
    EXPECT_THAT(notes, Contains(StrEq("scale 1:5")));
    EXPECT_THAT(notes, Each(AnyOf(StrEq("scale 1:5"), StrEq("scale 1:50"))))
        << '"' << blanks << '"';
  }
}

// Five sections named on the page after a whole one, their bars not typed: the refusal
// names the first five boxes of the first of them and counts the other 45, in one message
// short enough for any screen, and sends the engineer to the first box refused.
TEST(BoxesDrive, ARefusalOfManyBoxesIsShortAndTheFirstBoxRefusedHasTheFocus) {
  std::string cells = "sheets 22\n22!GD7 = 1\n22!GE7 = \"W1\"\n";
  for (const char* bars : {"GF7", "GG7", "GL7", "GM7"})
    cells += "22!" + std::string(bars) + " = 4\n";
  for (const char* size : {"GH7", "GI7", "GK7", "GN7", "GO7"})
    cells += "22!" + std::string(size) + " = 16\n";
  cells += "22!GJ7 = 20\n";
  for (int section = 2; section <= 6; ++section)
    cells += "22!GE" + std::to_string(section + 6) + " = \"W" + std::to_string(section) + "\"\n";
  DriveFolder folder;
  const DriveRun run = folder.driveOn(
      CellsText{cells}, {"--controls", "frmSecWall", kWalls, "click:frmWallDrawing.Command1",
                         "click:frmSecWall.Command3"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> messages = linesWith(run.log, R"("event":"message")");
  ASSERT_THAT(messages, SizeIs(1));
  const std::string& message = messages.front();
  std::size_t lines = 1;
  for (std::size_t at = message.find("\\n"); at != std::string::npos;
       at = message.find("\\n", at + 1))
    ++lines;
  EXPECT_LE(lines, 7u) << message;
  EXPECT_THAT(message, HasSubstr("left boundary element, bars along the length, W2: type a whole "
                                 "number from 2 to 50, not an empty box."));
  EXPECT_THAT(message, HasSubstr("web, vertical bar spacing, W2 (cm): type"));
  EXPECT_THAT(message, Not(HasSubstr("W3")));
  EXPECT_THAT(message, HasSubstr("45 more boxes are refused as well."));
  // Designer column 2, row 1.
  EXPECT_THAT(linesWith(run.log, R"("focused":true)"),
              ElementsAre(HasSubstr(R"("window":"frmSecWall","name":"Text14",)")));
}

}  // namespace
