/*
 * Checks how CAD application instances are started, found by release and journalled, and how their
 * drawings reach disk. Instances, journal and prompt listener are reached through static members
 * of Application, so state outlives a test unless the fixture resets it on both sides. A test
 * installs or starts an instance, draws through its active document, then compares the journal's
 * texts or the files left behind. DrawingFilesTest adds a current folder of its own, because
 * drawings without a file are saved there under numbered names.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "tests/cad/cad_fixture.h"
#include "tests/support/dxf_read_back.h"
#include "tests/support/processes.h"

namespace {

using namespace platform::cad;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The journal shows how the strings are used: CreateObject is called with the second, GetObject
// with the third.
const Release kBound{"acad2019-64", "{class-2019}", "{interface-2019}"};
// Another release of the same application class family: a different interface.
const Release kOther{"acad2018-64", "{class-2019}", "{interface-2018}"};

class ApplicationTest : public ::testing::Test {
 protected:
  // Resets before setting the template, so that each test starts with no instance and with
  // drawings made from kTemplate. Tests that need the journal off turn it off themselves.
  void SetUp() override {
    Application::reset();
    Application::setDrawingTemplate(kTemplate);
    Application::journal().setKeeping(true);
  }
  void TearDown() override {
    Application::reset();
    Application::journal().setKeeping(false);
  }
  static std::vector<std::string> calls() { return Application::journal().texts(); }
};

// kOther shares its class string with kBound, so a lookup by class would wrongly return it. The
// second search for kBound must still fail after kOther is installed. Failed searches are
// journalled as well, while install leaves no entry.
TEST_F(ApplicationTest, RunningInstanceIsFoundOnlyByItsReleaseInterface) {
  EXPECT_EQ(Application::running(kBound), nullptr);
  Application& other = Application::install(kOther, Document::fromTemplate(kTemplate));
  EXPECT_EQ(Application::running(kBound), nullptr);
  EXPECT_EQ(Application::running(kOther), &other);
  EXPECT_THAT(calls(), ElementsAre("Application.GetObject(\"{interface-2019}\") failed",
                                   "Application.GetObject(\"{interface-2019}\") failed",
                                   "Application.GetObject(\"{interface-2018}\")"));
}

TEST_F(ApplicationTest, AtStartUpTheUsersApplicationRunsWithADrawingFromTheTemplate) {
  // Clears whatever the surrounding shell set, so that the first half tests start-up with the
  // variable absent.
  unsetenv("ZENDAVO_CAD");
  startUp(kBound);
  EXPECT_EQ(Application::activeDrawing(kBound), nullptr);

  setenv("ZENDAVO_CAD", "running", 1);
  startUp(kBound);
  const Document* drawing = Application::activeDrawing(kBound);
  ASSERT_NE(drawing, nullptr);
  // Layer 801 exists in kTemplate, so finding it shows that the drawing came from the template.
  EXPECT_NE(drawing->findLayer("801"), nullptr);
  EXPECT_TRUE(drawing->entities().empty());
  EXPECT_TRUE(calls().empty());  // the user's start is no call of the program's
  EXPECT_EQ(Application::activeDrawing(kOther), nullptr);

  // A value that start-up does not know is refused with an exception instead of being treated as
  // unset.
  setenv("ZENDAVO_CAD", "sometimes", 1);
  EXPECT_THROW(startUp(kBound), platform::Failure);
  // The environment belongs to the whole process and the fixture does not restore it, so the
  // variable is removed here.
  unsetenv("ZENDAVO_CAD");
}

TEST_F(ApplicationTest, StartedInstanceComesUpInvisibleWithOneNewDrawingFromTheTemplate) {
  Application& first = Application::start(kBound);
  EXPECT_FALSE(first.visible());
  first.setVisible(true);
  EXPECT_TRUE(first.visible());
  EXPECT_EQ(Application::running(kBound), &first);

  Document& drawing = first.activeDocument();
  EXPECT_NE(drawing.findLayer("801"), nullptr);
  EXPECT_TRUE(drawing.entities().empty());
  EXPECT_EQ(drawing.name(), "Drawing1");
  EXPECT_TRUE(drawing.path().empty());
  // Drawing numbers run on across instances: the first instance holds Drawing1, so the second
  // one's drawing is Drawing2.
  EXPECT_EQ(Application::start(kBound).activeDocument().name(), "Drawing2");
  // Setting visibility is journalled but reading it is not, and neither are the queries on the
  // drawing. Hence six entries, although visible() was read twice.
  EXPECT_THAT(
      calls(),
      ElementsAre("Application.CreateObject(\"{class-2019}\")", "Application.Visible(True)",
                  "Application.GetObject(\"{interface-2019}\")", "Application.ActiveDocument()",
                  "Application.CreateObject(\"{class-2019}\")", "Application.ActiveDocument()"));
}

// An instance may run without a drawing. activeDocument then throws and journals the failure,
// whereas activeDrawing answers null and adds no entry, which is why only one is expected.
TEST_F(ApplicationTest, WithNoDrawingOpenActiveDocumentFails) {
  Application& cad = Application::install(kBound, nullptr);
  EXPECT_THROW(cad.activeDocument(), platform::Failure);
  EXPECT_EQ(Application::activeDrawing(kBound), nullptr);
  EXPECT_THAT(calls(), ElementsAre("Application.ActiveDocument() failed"));
}

TEST_F(ApplicationTest, NewestInstanceOfTheReleaseIsTheOneFound) {
  Application::install(kBound, Document::fromTemplate(kTemplate));
  Application::install(kOther, Document::fromTemplate(kTemplate));
  Application& newest = Application::install(kBound, Document::bare());
  EXPECT_EQ(Application::running(kBound), &newest);
  EXPECT_EQ(Application::activeDrawing(kBound), &newest.activeDocument());
  // Layer 711 is in kTemplate but not in a bare drawing, so its absence confirms that the newer
  // instance was picked and not the first one.
  EXPECT_EQ(Application::activeDrawing(kBound)->findLayer("711"), nullptr);
}

// Turning the journal off must affect the record alone: prompts are still heard, entities are
// still made and failures still throw.
TEST_F(ApplicationTest, JournalKeepsNothingWhileOffAndTheDrawingIsMadeAllTheSame) {
  Application::journal().setKeeping(false);
  Application& cad = Application::install(kBound, Document::fromTemplate(kTemplate));
  std::vector<std::string> heard;
  Application::setPromptListener([&](std::string_view text) { heard.emplace_back(text); });
  cad.activeDocument().utility().prompt(" Zendavo! ");
  Text& text = cad.activeDocument().modelSpace().addText("C1", {1.5, 2, 0}, 0.18);
  text.setLayer("715");
  EXPECT_THROW(text.setStyleName("no such style"), platform::Failure);
  // The listener holds a reference to the local `heard`, so it is taken away before that vector
  // goes out of scope.
  Application::setPromptListener(nullptr);

  EXPECT_THAT(calls(), ElementsAre());
  EXPECT_THAT(heard, ElementsAre(" Zendavo! "));
  EXPECT_EQ(text.layer(), "715");
  EXPECT_TRUE(cad.activeDocument().changed());
}

TEST_F(ApplicationTest, JournalKeepsEveryCallInOrderWithItsArguments) {
  Application& cad = Application::install(kBound, Document::fromTemplate(kTemplate));
  std::vector<std::string> heard;
  Application::setPromptListener([&](std::string_view text) { heard.emplace_back(text); });

  cad.activeDocument().utility().prompt(" Zendavo! ");
  // The quotes inside the text test escaping: both the journal's text form and its JSON form must
  // write them with a backslash.
  Text& text = cad.activeDocument().modelSpace().addText("C\"1\"", {1.5, 2, 0}, 0.18);
  text.setLayer("715");
  // An empty point is journalled as (0, 0, 0), and 100.0 / 50 as plain 2, without decimals.
  text.scaleEntity({}, 100.0 / 50);

  // AddText is journalled with the number it gave the new entity, #1, and later calls on that text
  // carry the same number. The texts are compared before the activeDocument() call further down,
  // which adds an entry of its own.
  EXPECT_THAT(calls(), ElementsAre("Application.ActiveDocument()", "Document.Utility()",
                                   "Utility.Prompt(\" Zendavo! \")", "Application.ActiveDocument()",
                                   "Document.ModelSpace()",
                                   "ModelSpace.AddText(\"C\\\"1\\\"\", (1.5, 2, 0), 0.18) -> #1",
                                   "Text#1.Layer(\"715\")", "Text#1.ScaleEntity((0, 0, 0), 2)"));
  EXPECT_THAT(heard, ElementsAre(" Zendavo! "));
  EXPECT_THAT(cad.activeDocument().prompts(), ElementsAre(" Zendavo! "));

  std::ostringstream lines;
  Application::journal().writeJsonLines(lines);
  // Only two neighbouring lines are compared, as the journal holds others around them. Points
  // become arrays and numbers stay unquoted. "result" appears for the call that made an entity,
  // "entity" for a call on one.
  EXPECT_THAT(lines.str(),
              ::testing::HasSubstr(
                  "{\"object\":\"ModelSpace\",\"member\":\"AddText\",\"arguments\":[\"C\\\"1\\\"\","
                  "[1.5,2,0],0.18],\"result\":1,\"failed\":false}\n"
                  "{\"object\":\"Text\",\"entity\":1,\"member\":\"Layer\",\"arguments\":[\"715\"],"
                  "\"failed\":false}\n"));
  Application::setPromptListener(nullptr);
}

// Runs in a folder of its own as the current folder.
class DrawingFilesTest : public ApplicationTest {
 protected:
  // The folder's name is the same for every test of this process, so it is emptied first; a
  // Drawing1.dxf left by an earlier test would shift the numbers that the tests expect.
  void SetUp() override {
    ApplicationTest::SetUp();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
  }
  // Moves back to the earlier folder first, which also works when the test has removed its own.
  void TearDown() override {
    std::filesystem::current_path(before_);
    ApplicationTest::TearDown();
  }
  // Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a comparison
  // with expected text also covers a missing file.
  static std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Adds one two-point line, from (0, 0) to (1, 1), which is enough to make the drawing count as
  // changed.
  static void draw(Document& drawing) {
    const std::vector<double> line{0, 0, 1, 1};
    drawing.modelSpace().addLightWeightPolyline(line);
  }

  // Taken when the fixture is constructed, before SetUp changes the current folder.
  const std::filesystem::path before_ = std::filesystem::current_path();
  // Made absolute, since a relative path would mean another place once the current folder changes,
  // and because drawings report absolute paths.
  const std::filesystem::path folder_ = std::filesystem::absolute(scratchPath("files"));
};

TEST_F(DrawingFilesTest, ProgramEndWritesEachChangedDrawingToTheFirstFreeDrawingFile) {
  {
    // The inner block closes the stream, so the text is on disk before the drawings are saved.
    std::ofstream earlier("Drawing1.dxf");
    earlier << "an earlier run's drawing";
  }
  Application& cad = Application::start(kBound);
  Application::start(kBound);  // left unchanged
  Document& drawing = cad.activeDocument();
  draw(drawing);
  Application::saveChangedDrawings();

  // The name Drawing1.dxf is taken, so the file there stays untouched and the changed drawing
  // moves on to Drawing2.dxf. The unchanged drawing of the second instance gets no file, hence no
  // Drawing3.dxf.
  EXPECT_EQ(contents("Drawing1.dxf"), "an earlier run's drawing");
  EXPECT_TRUE(std::filesystem::exists("Drawing2.dxf"));
  EXPECT_FALSE(std::filesystem::exists("Drawing3.dxf"));
  EXPECT_FALSE(std::filesystem::exists("Drawing2.dxf.partial"));
  const std::filesystem::path written = folder_ / "Drawing2.dxf";
  EXPECT_EQ(drawing.path(), written);
  // Once saved, a drawing goes by its full path instead of Drawing1.
  EXPECT_EQ(drawing.name(), written.string());
  EXPECT_FALSE(drawing.changed());
  EXPECT_THAT(drawing.prompts(), ElementsAre("Drawing written to " + written.string()));

  // Written and unchanged since: nothing more to write.
  Application::saveChangedDrawings();
  EXPECT_FALSE(std::filesystem::exists("Drawing3.dxf"));
}

// A drawing that has a file is saved to it again, by File > Save and by the program's end,
// each save keeping the file as it was before as its .bak.
TEST_F(DrawingFilesTest, SaveAndTheProgramsEndKeepToTheDrawingsFileWithItsBak) {
  Document& drawing = Application::start(kBound).activeDocument();
  draw(drawing);
  drawing.save();
  EXPECT_EQ(drawing.path(), folder_ / "Drawing1.dxf");
  // Kept to compare with the .bak, which must hold the state before the second save and not the
  // newest one.
  const std::string first = contents("Drawing1.dxf");
  draw(drawing);
  drawing.save();
  EXPECT_FALSE(std::filesystem::exists("Drawing2.dxf"));
  EXPECT_EQ(contents("Drawing1.dxf.bak"), first);

  // A relative name is resolved against the current folder, and the drawing belongs to plan.dxf
  // from here on.
  drawing.saveAs("plan.dxf");
  EXPECT_EQ(drawing.path(), folder_ / "plan.dxf");
  const std::string saved = contents("plan.dxf");
  draw(drawing);
  Application::saveChangedDrawings();
  EXPECT_EQ(drawing.path(), folder_ / "plan.dxf");
  EXPECT_EQ(contents("plan.dxf.bak"), saved);
  EXPECT_NE(contents("plan.dxf"), saved);
  EXPECT_FALSE(std::filesystem::exists("Drawing2.dxf"));
}

// A drawing's file that another program wrote since the drawing was written to it is left as
// that program wrote it: the drawing goes beside it, and says so. A file that is gone is
// simply written again.
TEST_F(DrawingFilesTest, AFileThatAnotherProgramChangedIsLeftAndTheDrawingGoesBesideIt) {
  Document& drawing = Application::start(kBound).activeDocument();
  draw(drawing);
  drawing.saveAs("plan.dxf");
  // Appending makes the file differ from what the drawing last wrote; 999 is the group code of a
  // DXF comment.
  const std::string theirs = contents("plan.dxf") + "999\nsaved by another program\n";
  std::ofstream("plan.dxf", std::ios::binary) << theirs;
  draw(drawing);
  Application::saveChangedDrawings();
  EXPECT_EQ(contents("plan.dxf"), theirs);
  // No backup is expected, because the other program's file was never replaced.
  EXPECT_FALSE(std::filesystem::exists("plan.dxf.bak"));
  EXPECT_EQ(drawing.leftAsItWas(), folder_ / "plan.dxf");
  const std::string beside = drawing.path().filename();
  // The new name keeps the stem and adds the day and the time, with a dot between hours and
  // minutes.
  EXPECT_TRUE(std::regex_match(beside, std::regex("plan \\(Zendavo [0-9]{4}-[0-9]{2}-[0-9]{2} "
                                                  "[0-9]{2}\\.[0-9]{2}\\)\\.dxf")))
      << beside;
  // A DXF file closes with EOF, so this ending shows that the drawing was written to its end.
  EXPECT_TRUE(contents(drawing.path()).ends_with("EOF\n"));
  EXPECT_THAT(drawing.prompts(), Contains(HasSubstr("plan.dxf was changed by another program")));

  draw(drawing);
  drawing.save();
  EXPECT_EQ(drawing.path().filename(), beside) << "the file it went to is its own from then on";
  // A missing file is not a conflict, so the next save must use the same name again and not pick
  // another.
  std::filesystem::remove(drawing.path());
  draw(drawing);
  drawing.save();
  EXPECT_EQ(drawing.path().filename(), beside);
}

// A dangling symbolic link holds its name: File > Save of a new drawing and the program's end
// both pass it by and leave it as it is.
TEST_F(DrawingFilesTest, ANameThatADanglingLinkHoldsIsNotFree) {
  // exists() follows links and reports false for this one, so a search for a free name that relied
  // on it would take Drawing1.dxf and write through the link.
  std::filesystem::create_symlink("elsewhere/plan.dxf", "Drawing1.dxf");
  Document& saved = Application::start(kBound).activeDocument();
  draw(saved);
  saved.save();
  Document& ended = Application::start(kBound).activeDocument();
  draw(ended);
  Application::saveChangedDrawings();

  EXPECT_EQ(saved.path(), folder_ / "Drawing2.dxf");
  // Drawing1.dxf is held by the link and Drawing2.dxf by the first drawing, which leaves the third
  // name. The first drawing is unchanged by then, so there is no Drawing4.dxf.
  EXPECT_EQ(ended.path(), folder_ / "Drawing3.dxf");
  EXPECT_TRUE(std::filesystem::is_symlink("Drawing1.dxf"));
  EXPECT_FALSE(std::filesystem::exists("elsewhere"));
  EXPECT_FALSE(std::filesystem::exists("Drawing4.dxf"));
}

// Without a handler for failed saves, the failure comes out of saveChangedDrawings as an
// exception.
TEST_F(DrawingFilesTest, DrawingThatCannotBeWrittenFails) {
  draw(Application::start(kBound).activeDocument());
  std::filesystem::remove_all(folder_);  // the current folder is gone
  EXPECT_THROW(Application::saveChangedDrawings(), platform::Failure);
}

TEST_F(DrawingFilesTest, ADrawingThatCannotBeWrittenIsHandedOnToBeSavedElsewhere) {
  Document& drawing = Application::start(kBound).activeDocument();
  draw(drawing);
  // Appending to the string puts this folder beside the test's own and not inside it, so it
  // survives the removal below.
  const std::filesystem::path elsewhere = folder_.string() + "-elsewhere";
  std::filesystem::remove_all(elsewhere);
  std::filesystem::create_directories(elsewhere);
  std::filesystem::remove_all(folder_);  // the current folder is gone
  int failures = 0;
  // Given a handler, saveChangedDrawings reports the failure to it and does not throw. Retrying
  // fails again, as the folder is still gone; saving to another path settles it, and the drawing
  // then counts as unchanged.
  Application::saveChangedDrawings([&](const platform::FailedSave& failed) {
    ++failures;
    EXPECT_EQ(failed.what, "the drawing Drawing1");
    EXPECT_THAT(failed.reason, ::testing::StartsWith("The drawing could not be written to"));
    EXPECT_THROW(failed.retry(), platform::Failure);
    failed.saveAs(elsewhere / "plan.dxf");
  });
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(drawing.changed());
  EXPECT_TRUE(contents(elsewhere / "plan.dxf").ends_with("EOF\n"));
}

TEST_F(DrawingFilesTest, PartialDrawingsOfEndedProcessesGoWhateverTheirNumber) {
  const std::string ended = std::to_string(endedProcess());
  const struct {
    std::string name;
    // Whether the file must still be there after the save.
    bool kept;
  } partials[] = {
      {"Drawing1.dxf.partial." + ended + ".a1b2c3", false},
      {"Drawing7.dxf.partial." + ended + ".d4e5f6", false},
      {"Drawing12.dxf.partial.1.abcdef", true},         // its process still runs
      {"plan.dxf.partial." + ended + ".a1b2c3", true},  // not a new drawing's
  };
  for (const auto& partial : partials) std::ofstream(partial.name) << "part of a drawing";
  // Takes the first name, so the drawing goes to Drawing2.dxf. The partial files of numbers 1 and
  // 7 must therefore go although neither number is the one being written.
  std::ofstream("Drawing1.dxf") << "an earlier run's drawing";
  draw(Application::start(kBound).activeDocument());
  Application::saveChangedDrawings();
  for (const auto& partial : partials)
    EXPECT_EQ(std::filesystem::exists(partial.name), partial.kept) << partial.name;
  EXPECT_TRUE(std::filesystem::exists("Drawing2.dxf"));
}

// Each entity is finite, but the two together span more than the largest number: the box
// round them counts as that large, and the drawing is written whole.
TEST_F(DrawingFilesTest, ADrawingSpanningMoreThanTheLargestNumberIsWrittenWhole) {
  // The centres lie 3e308 apart in x, beyond the largest double of about 1.8e308, so a plain
  // subtraction would give infinity.
  Document& vast = Application::start(kBound).activeDocument();
  vast.modelSpace().addCircle({-1.5e308, 0, 0}, 1);
  vast.modelSpace().addCircle({1.5e308, 1.5e308, 0}, 1);
  Application::saveChangedDrawings();
  EXPECT_FALSE(vast.changed());
  const auto facts = dxfReport({"Drawing1.dxf"});
  EXPECT_EQ(auditErrors(facts), 0) << ::testing::PrintToString(facts);
  EXPECT_EQ(entityCount(facts, "CIRCLE", "0"), 2);
  EXPECT_EQ(nonFiniteNumbers("Drawing1.dxf"), std::vector<std::string>{});
}

// A dimension style of the drawing can make a dimension's drawn block larger than any number
// after the dimension was made: the writer leaves that dimension out, names it, and writes
// the rest; the other drawings are written too.
TEST_F(DrawingFilesTest, AnEntityThatCannotBeWrittenIsLeftOutNamedAndTheRestWritten) {
  Application& cad = Application::start(kBound);
  // The template has no layers or text styles, only a dimension style with a huge size. The
  // drawing that start made stays unchanged and is not written, so this one becomes Drawing1.dxf.
  Document& drawing = cad.open(Document::fromTemplate({{}, {}, {{"vast", "Standard", 1e308}}}));
  draw(drawing);
  // Comes between two lines, so it is entity 2, the number in the message, and the line after it
  // shows that writing goes on past the entity left out.
  drawing.modelSpace().addDimAligned({0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0}).setStyleName("vast");
  draw(drawing);
  draw(Application::start(kBound).activeDocument());
  // The message itself is checked, so the exception is caught here. FAIL covers the case where
  // nothing is thrown.
  try {
    Application::saveChangedDrawings();
    FAIL() << "the dimension left out was not told";
  } catch (const platform::Failure& failure) {
    const std::string written = (folder_ / "Drawing1.dxf").string();
    EXPECT_EQ(std::string(failure.what()),
              "The drawing written to " + written +
                  " leaves out Dimension#2: a number that is not finite cannot be written");
  }
  // Leaving an entity out still counts as saved, so the drawing would not be written again at the
  // next end.
  EXPECT_FALSE(drawing.changed());
  const auto facts = dxfReport({"Drawing1.dxf"});
  EXPECT_EQ(auditErrors(facts), 0) << ::testing::PrintToString(facts);
  EXPECT_EQ(entityCount(facts, "LWPOLYLINE", "0"), 2);
  EXPECT_EQ(entityCount(facts, "DIMENSION", "0"), 0);
  EXPECT_EQ(nonFiniteNumbers("Drawing1.dxf"), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::exists("Drawing2.dxf"));
}

}  // namespace
