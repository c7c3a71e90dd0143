#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/cad/pictures.h"
#include "tests/support/dxf_read_back.h"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// The window of the drawing that holds each of the sample building's drawings.
const char* const kPlanWindow = "zoom:-3,-1,18,15";
const char* const kSectionsWindow = "zoom:-18.5,-1,-10,2.5";
const char* const kDetailsWindow = "zoom:-4,-26,15,-8.5";

// The sample building's three drawings, each exported as the window shows it and compared
// with its reference.
void expectTheSampleBuildingsDrawingsAsTheReferencesShowThem() {
  DriveFolder folder;
  const DriveRun run =
      folder.driveOn(kSampleBuilding, {"--cad-window", "menu:File/column", kPlanWindow,
                                       "cad:File/Export as PNG...=plan.png", kSectionsWindow,
                                       "cad:File/Export as PNG...=sections.png", kDetailsWindow,
                                       "cad:File/Export as PNG...=details.png"});
  ASSERT_EQ(run.status, 0) << run.errors;
  for (const char* picture : {"plan.png", "sections.png", "details.png"})
    EXPECT_LT(differenceFromReference(folder.path() / picture, picture), kPictureLimit) << picture;
}

TEST(WindowDriveTest, TheSampleBuildingsDrawingsAreDrawnAsTheReferencesShowThem) {
  expectTheSampleBuildingsDrawingsAsTheReferencesShowThem();
}

// A desk whose font configuration prefers other faces (here Tahoma, of smaller line spacing,
// for every generic family) draws the same pictures: the window takes its faces from their
// files.
TEST(WindowDriveTest, TheDrawingsDoNotHangOnTheFacesTheDeskPrefers) {
  DriveFolder configuration;
  const std::filesystem::path file = configuration.write("fonts.conf", R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/wine/fonts</dir>
  <alias binding="strong"><family>monospace</family><prefer><family>Tahoma</family></prefer></alias>
  <alias binding="strong"><family>sans-serif</family><prefer><family>Tahoma</family></prefer></alias>
  <alias binding="strong"><family>serif</family><prefer><family>Tahoma</family></prefer></alias>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
</fontconfig>
)");
  const char* const given = std::getenv("FONTCONFIG_FILE");
  const std::string before = given ? given : "";
  ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
  expectTheSampleBuildingsDrawingsAsTheReferencesShowThem();
  if (given)
    ::setenv("FONTCONFIG_FILE", before.c_str(), 1);
  else
    ::unsetenv("FONTCONFIG_FILE");
}

// Every entity that a call made and that is still in the drawing: Add..., Mirror, Offset.
int entitiesMade(const std::filesystem::path& journal) {
  std::ifstream in(journal);
  int made = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find("\"result\":") != std::string::npos &&
        line.find("\"failed\":false") != std::string::npos)
      ++made;
  return made;
}

TEST(WindowDriveTest, FileSaveWritesTheColumnDrawingsWithEveryEntityOfTheJournal) {
  DriveFolder folder;
  const DriveRun run = folder.driveOn(
      kSampleBuilding,
      {"--cad-window", "--journal", "journal.jsonl", "menu:File/column", "cad:File/Save"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(linesWith(run.log, "\"failure\""), IsEmpty());

  const auto facts = dxfReport({folder.path() / "Drawing1.dxf"});
  EXPECT_THAT(facts, Contains("audit 0 0"));
  int entities = 0;
  for (const std::string& fact : linesStarting(facts, "count "))
    entities += std::stoi(fact.substr(fact.rfind(' ') + 1));
  const int made = entitiesMade(folder.path() / "journal.jsonl");
  EXPECT_GT(made, 400);
  EXPECT_EQ(entities, made);
}

TEST(WindowDriveTest, CadActionsNeedTheWindowAndAFileWhereTheItemAsksForOne) {
  DriveFolder folder;
  EXPECT_EQ(folder.drive({"cad:File/Save"}).status, 2);
  EXPECT_EQ(folder.drive({"--cad-window", "cad:File/Print"}).status, 2);
  EXPECT_EQ(folder.drive({"--cad-window", "cad:File/Export as PNG..."}).status, 2);
  EXPECT_EQ(folder.drive({"--cad-window", "zoom:1,2,3"}).status, 2);
  EXPECT_EQ(folder.drive({"--cad", "none", "--cad-window"}).status, 2);
}

}  // namespace
