/*
 * Checks how the links module ties the program to a CAD release and attaches it to spreadsheet and
 * CAD instances. What the tests act on is state of the whole process: the bound release, the
 * running applications, the message sink and the drive root variable. The fixture therefore sets
 * up a known state before each test and clears the instances, sink and folder after it. Tests
 * install fake running instances or save workbooks under the drive root, then compare addresses to
 * see whether an attach call reused an instance or started one.
 */
#include "links/links.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "platform/cad/cad.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/messages.h"

namespace {

namespace fs = std::filesystem;
using platform::cad::Document;
namespace cad = platform::cad;
namespace sheet = platform::sheet;
namespace ui = platform::ui;

class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root = fs::temp_directory_path() / ("zendavo-links-" + std::to_string(random()));
    fs::create_directories(root);
    ::setenv("ZENDAVO_DRIVE_ROOT", root.c_str(), 1);
    // Bound afresh for each test, because the binding outlives a test: the one that walks through
    // the deliverables leaves another release bound.
    links::bindRelease("acad2019-64");
    // The sink captures the fixture, so TearDown has to replace it before the fixture is
    // destroyed.
    ui::setMessageSink([this](const ui::Message& message) {
      messages.push_back(message.title + ": " + message.text);
      return ui::Answer::Ok;
    });
  }
  void TearDown() override {
    ui::setMessageSink({});
    sheet::Application::reset();
    cad::Application::reset();
    ::unsetenv("ZENDAVO_DRIVE_ROOT");
    fs::remove_all(root);
  }

  // Builds the release from the deliverables table; an unknown name gives an empty release, not a
  // failure.
  static cad::Release releaseOf(std::string_view name) {
    for (const links::Deliverable& d : links::deliverables())
      if (d.release == name)
        return {std::string(d.release), std::string(d.applicationClass),
                std::string(d.applicationInterface)};
    return {};
  }

  fs::path root;
  std::vector<std::string> messages;
};

TEST_F(LinksTest, EveryDeliverableBindsItsOwnReleaseAndOnly2007SharesOne) {
  ASSERT_EQ(links::deliverables().size(), 12u);
  // A set keeps shared interfaces once, so twelve deliverables giving eleven entries means exactly
  // one is shared.
  std::set<std::string> interfaces;
  for (const links::Deliverable& d : links::deliverables()) {
    links::bindRelease(d.release);
    EXPECT_EQ(links::cadRelease().name, d.release);
    EXPECT_EQ(links::cadRelease().applicationInterface, d.applicationInterface);
    interfaces.insert(links::cadRelease().applicationInterface);
  }
  EXPECT_EQ(interfaces.size(), 11u);
  EXPECT_EQ(releaseOf("acad2007-64").applicationClass, releaseOf("acad2007-32").applicationClass);
  EXPECT_EQ(releaseOf("acad2019-64").applicationClass, "{4AC6DFE1-607B-45B2-B289-D7FBCD44169C}");
  EXPECT_EQ(releaseOf("acad2019-64").applicationInterface,
            "{6323190E-C6ED-434C-A368-E9314A8D7597}");
  EXPECT_THROW(links::bindRelease("acad2021-64"), platform::Failure);
}

TEST_F(LinksTest, ARunningSpreadsheetIsUsedWhateverItsWorkbook) {
  sheet::Application& running =
      sheet::Application::install(sheet::Workbook::fromCells("13!AP15 = \"v9\"\n"));
  // The drive root is empty here, so both calls can succeed only by taking the running instance
  // without opening the named file.
  EXPECT_EQ(&links::attachWorkbook(links::kZendavoWorkbook), &running);
  EXPECT_EQ(&links::attachWorkbook("\\elsewhere.xlsm"), &running);
}

TEST_F(LinksTest, WithoutASpreadsheetTheCallersFileIsOpenedFromTheDriveRoot) {
  sheet::Workbook::fromCells("13!AP15 = \"v9\"\n")->saveAs(root / "zendhavo.xlsm");
  sheet::Application& started = links::attachWorkbook(links::kZendhavoWorkbook);
  EXPECT_EQ(sheet::Application::running(), &started);
  EXPECT_FALSE(started.visible());
  // The value v9 comes from the saved file, which shows that the new instance loaded it.
  EXPECT_TRUE(platform::equalsText(started.worksheet(13).range("AP15").value(), "v9"));
}

TEST_F(LinksTest, AWorkbookThatCannotBeOpenedFailsAndLeavesNoSpreadsheetRunning) {
  try {
    links::attachWorkbook(links::kZendavoWorkbook);
    FAIL() << "opened a workbook that does not exist";
  } catch (const platform::Failure& failure) {
    EXPECT_TRUE(std::string(failure.what())
                    .starts_with("The design workbook \\zendavo.xlsm could not be opened: "))
        << failure.what();
  }
  // A leftover instance would be taken by the next attach, whatever its workbook, and the second
  // half of this test would pass without opening anything.
  EXPECT_EQ(sheet::Application::running(), nullptr);

  sheet::Workbook::fromCells("")->saveAs(root / "zendavo.xlsm");
  EXPECT_NO_THROW(links::attachWorkbook(links::kZendavoWorkbook));
}

TEST_F(LinksTest, AttachCadTakesTheRunningInstanceOfTheBoundRelease) {
  cad::Application& running = cad::Application::install(links::cadRelease(), Document::bare());
  EXPECT_EQ(&links::attachCad(), &running);
  EXPECT_FALSE(running.visible());
}

TEST_F(LinksTest, AttachCadStartsAVisibleInstanceOfTheBoundReleaseBesideAnother) {
  // The second round has an instance of another release running, which must not be taken for the
  // bound one.
  for (bool otherRunning : {false, true}) {
    // Without this the second round would find the instance started in the first.
    cad::Application::reset();
    if (otherRunning) cad::Application::install(releaseOf("acad2018-64"), Document::bare());
    cad::Application& cad = links::attachCad();
    EXPECT_TRUE(cad.visible());
    EXPECT_EQ(cad.release().applicationInterface, links::cadRelease().applicationInterface);
    EXPECT_EQ(cad::Application::running(links::cadRelease()), &cad);
  }
}

// Three calls give two messages: with nothing running, with only another release running, and
// silence once the bound release runs.
TEST_F(LinksTest, WarnIfNoCadSpeaksOnlyWhenNoInstanceOfTheBoundReleaseRuns) {
  links::warnIfNoCad();
  cad::Application::install(releaseOf("acad2017-64"), Document::bare());
  links::warnIfNoCad();
  EXPECT_EQ(cad::Application::running(links::cadRelease()), nullptr);
  cad::Application::install(links::cadRelease(), Document::bare());
  links::warnIfNoCad();
  // No title of its own: the program's default, which this test leaves unset.
  EXPECT_EQ(messages, (std::vector<std::string>{": lotfan autocad ra baz konid",
                                                ": lotfan autocad ra baz konid"}));
}

}  // namespace
