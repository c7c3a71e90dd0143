/*
 * Checks the steps behind the main window's commands by the order of their visible effects. The
 * fixture installs a CAD application with a document, registers the program's windows, and hooks
 * window events, messages, Form9's check boxes and its status label, which all append lines to one
 * trace. A test then clicks a control or runs a handler, usually after installing a workbook.
 * Where it compares the trace it compares all of it, so an added, lost or moved step fails the
 * test.
 */
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/roads.h"
#include "drawings/drawings.h"
#include "links/links.h"
#include "platform/cad/cad.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "tests/ui/qt_environment.h"

// The roads of the main window in the order of their steps, watched from inside: window
// events, Form9's boxes and status line, and the messages.
namespace {

namespace ui = platform::ui;
namespace sheet = platform::sheet;
namespace cad = platform::cad;
using Trace = std::vector<std::string>;

// Enough cells for the column, all-in-one and analyze commands to run to their end in these tests.
const std::string kProgramWorkbook =
    "13!AP15 = \"v9\"\n"
    "13!AU15 = 50\n"
    "14!H11 = 50\n";

class RoadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cad::Application::install(links::cadRelease(),
                              cad::Document::fromTemplate(drawings::drawingTemplate()));
    app::registerWindows();
    ui::setEventSink([this](const ui::WindowEvent& event) { trace.push_back(describe(event)); });
    ui::setMessageSink([this](const ui::Message& message) {
      trace.push_back("message " + message.title + ": " + message.text);
      return ui::Answer::Ok;
    });
    // Click also fires when the program itself changes a box, so the trace records the value after
    // each tick or clearing.
    for (int box = 1; box <= 8; ++box) {
      const std::string name = "Form9.Check" + std::to_string(box);
      ui::on(name, ui::Event::Click, [this, name] {
        trace.push_back(name + "=" + std::to_string(ui::control(name).value()));
      });
    }
    ui::on("Form9.Label2", ui::Event::Change,
           [this] { trace.push_back("status " + ui::control("Form9.Label2").text()); });
    app::start();
    // Drops what start-up recorded, so that each trace begins with the test's own command.
    trace.clear();
  }
  void TearDown() override {
    resetUi();
    sheet::Application::reset();
    cad::Application::reset();
  }

  static void useWorkbook(const std::string& cells) {
    sheet::Application::install(sheet::Workbook::fromCells(cells));
  }
  static platform::CellValue cell(int sheet, std::string_view address) {
    return sheet::Application::running()->worksheet(sheet).range(address).value();
  }
  static std::string describe(const ui::WindowEvent& event) {
    // Indexed by the event's type, so the words must stand in the order of WindowEvent::Type.
    static const char* const kinds[] = {"show", "hide", "unload", "pointer", "failure"};
    std::string text = kinds[int(event.type)];
    if (event.type == ui::WindowEvent::Type::Pointer)
      return text + " " + std::to_string(event.value);
    return text + " " + (event.window.empty() ? event.text : event.window);
  }

  Trace trace;
};

// Shared by two tests. One of them replaces entry 7, the tick of Check4, by its index, so a step
// inserted before it would make that replacement hit the wrong line.
const Trace kColumnRoad = {
    "pointer 11",
    "show Form9",
    "Form9.Check1=1",
    "status column analyse is complete",
    "status column drawing ",
    "Form9.Check2=1",
    "Form9.Check3=1",
    "Form9.Check4=1",
    "hide Form9",
    "pointer 1",
};

TEST_F(RoadsTest, ColumnCommandClearsTicksAndReportsInTheOrderOfItsSteps) {
  useWorkbook(kProgramWorkbook);
  ui::control("Form1.Command3").click();
  Trace expected = kColumnRoad;
  expected.push_back("show Form10");
  EXPECT_EQ(trace, expected);

  trace.clear();
  ui::control("Form1.cmdclmn1").click();
  // The four boxes are still ticked from the first run, so the second begins by clearing them, and
  // each gives a Click. On the first run they were clear already and gave none.
  expected.insert(expected.begin(),
                  {"Form9.Check1=0", "Form9.Check2=0", "Form9.Check3=0", "Form9.Check4=0"});
  EXPECT_EQ(trace, expected);
}

TEST_F(RoadsTest, AllInOneCommandLeavesTheCompletionNoticeToItselfAndClearsTheFlag) {
  useWorkbook(kProgramWorkbook);
  // Takes the place of the fixture's handler for Check4, so entry 7 shows what AQ15 holds at that
  // moment instead of the tick.
  ui::on("Form9.Check4", ui::Event::Click,
         [this] { trace.push_back("flag " + platform::toText(cell(13, "Aq15"))); });
  ui::runHandler(app::roads::allInOneCommand);  // its menu item is never visible
  Trace expected = kColumnRoad;
  expected[7] = "flag Dont This drawing complete";
  // No "show Form10" follows here, unlike after the column command: this road ends with a message.
  expected.insert(expected.end(), {"status column drawing  is complete", "status beam drawing ",
                                   "message analyze: Complete"});
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(cell(13, "AQ15"), platform::CellValue::text(""));
}

TEST_F(RoadsTest, AllInOneCommandOnAForeignWorkbookShowsTheWarningOnly) {
  useWorkbook("");
  ui::runHandler(app::roads::allInOneCommand);  // its menu item is never visible
  // No pointer change and no Form9: the command stops before the first step of the road.
  EXPECT_EQ(trace, Trace{"show frmwarning"});
  EXPECT_TRUE(cell(13, "AQ15").isEmpty());
}

TEST_F(RoadsTest, AllAnalyzeWritesItsFourStatusTextsInOrder) {
  useWorkbook(kProgramWorkbook);
  ui::control("Form1.cmdall").click();
  EXPECT_EQ(trace,
            (Trace{"show Form9", "status firest analyse is complete",
                   "status 2th analyse is complete", "status 3th analyse is complete",
                   "status 4th analyse is complete", "hide Form9", "message analyze: Complete"}));
}

TEST_F(RoadsTest, ShortcutsRunTheirAnalysisItems) {
  const std::vector<std::pair<Qt::Key, std::string>> cases = {
      {Qt::Key_B, "Form1.cmdnext"}, {Qt::Key_C, "Form1.cmdbeam"}, {Qt::Key_D, "Form1.cmdnextbeam"}};
  // Replaces the items' own handlers, so the test covers the way from key to item without running
  // an analysis.
  for (const auto& [key, item] : cases)
    ui::on(item, ui::Event::Click, [this, item] { trace.push_back(item); });
  QWidget& main = ui::window("Form1").widget();
  // A shortcut answers only while its window is active, so the test ends here if the window does
  // not become active in time.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 60000));  // a minute, against a hang
  for (const auto& [key, item] : cases) QTest::keyClick(&main, key, Qt::ControlModifier);
  EXPECT_EQ(trace, (Trace{"Form1.cmdnext", "Form1.cmdbeam", "Form1.cmdnextbeam"}));
}

TEST_F(RoadsTest, EscUnloadsTheAboutBox) {
  ui::control("Form1.cmdabt").click();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Sent straight to the widget, so the about box need not be the active window.
  QApplication::sendEvent(&ui::window("frmAbout").widget(), &esc);
  EXPECT_EQ(trace, (Trace{"show frmAbout", "unload frmAbout"}));
  EXPECT_FALSE(ui::isLoaded("frmAbout"));
}

TEST_F(RoadsTest, TheCompletionNoticeShownTwiceStaysOneWindow) {
  useWorkbook("");
  ui::control("Form1.section").click();
  ui::Window& first = ui::window("Form10");
  ui::control("Form1.section").click();
  // The same address shows that the second notice reused the first one's window object.
  EXPECT_EQ(&ui::window("Form10"), &first);
  EXPECT_TRUE(first.visible());
}

TEST_F(RoadsTest, SectionCommandWithNoDrawingOpenToDrawIntoAnnouncesNothing) {
  // SetUp() installed an application with a document; this one is given none.
  cad::Application::reset();
  cad::Application::install(links::cadRelease(), nullptr);
  useWorkbook("6!S1 = 1\n6!C2 = 0.4\n6!D2 = 0.4\n14!H11 = 50\n");
  ui::control("Form1.section").click();
  // The hourglass goes on and off again, but the notice Form10 is not shown.
  EXPECT_EQ(trace, (Trace{"pointer 11", "pointer 1"}));
}

TEST_F(RoadsTest, TheReportOfAFailurePutsBackOnlyAnHourglass) {
  ui::window("Form9").show();
  ui::window("Form1").setMousePointer(11);
  trace.clear();
  app::reportFailure("The workbook has no worksheet 13");
  app::reportFailure("again");
  // The second report finds the pointer already restored and Form9 hidden, so it adds its message
  // alone.
  EXPECT_EQ(trace,
            (Trace{"pointer 1", "hide Form9", "message Zendavo: The workbook has no worksheet 13",
                   "message Zendavo: again"}));
}

TEST_F(RoadsTest, MainWindowCarriesItsMenusInOrderAndMinimisesByItsImage) {
  const auto* bar = ui::window("Form1").widget().findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QStringList menus;
  for (const QAction* menu : bar->actions()) menus << menu->text();
  EXPECT_EQ(menus, (QStringList{"File", "help", "analyze", "tools"}));
  QStringList file;
  // Skips items that are registered but hidden, so the list is what the user sees, in menu order.
  for (const QAction* item : bar->actions().front()->menu()->actions())
    if (item->isVisible()) file << item->text();
  EXPECT_EQ(file, (QStringList{"column", "beam", "section", "exit"}));
  EXPECT_EQ(ui::window("Form1").widget().windowTitle(), "Zendavo   |   Zendavo");
  EXPECT_TRUE(ui::window("Form1").design().pictureTexts.empty());  // the city has no words

  ui::control("Form1.mini").click();
  EXPECT_TRUE(ui::window("Form1").widget().isMinimized());
}

}  // namespace
