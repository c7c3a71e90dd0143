/*
 * Starts the program for each test with a CAD application running and its window events and
 * messages recorded in trace, and takes everything down again afterwards. SetUp installs no
 * workbook, so a test calls useWorkbook() before it touches a cell or a button that reads one. The
 * other helpers reach cells and controls through the running applications, so they follow whatever
 * was installed last.
 */
#include "tests/walls/wall_fixture.h"

#include "app/app.h"
#include "drawings/drawings.h"
#include "links/links.h"
#include "platform/cad/cad.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "tests/ui/qt_environment.h"
#include "workbook/design_workbook.h"

namespace ui = platform::ui;
namespace sheet = platform::sheet;
namespace cad = platform::cad;

void WallsTest::SetUp() {
  runCad(true);
  app::registerWindows();
  ui::setEventSink([this](const ui::WindowEvent& event) {
    // Indexed by the event type's integer value, so the order must match that enumeration. An
    // event without a window, such as a failure, is traced by its text.
    static const char* const kinds[] = {"show", "hide", "unload", "pointer", "failure"};
    trace.push_back(std::string(kinds[int(event.type)]) + " " +
                    (event.window.empty() ? event.text : event.window));
  });
  // Answering Ok at once lets a click that raises a message run to its end.
  ui::setMessageSink([this](const ui::Message& message) {
    trace.push_back("message " + message.title + ": " + message.text);
    return ui::Answer::Ok;
  });
  app::start();
  // Drops what the start itself traced.
  trace.clear();
}

void WallsTest::TearDown() {
  resetUi();
  sheet::Application::reset();
  cad::Application::reset();
}

void WallsTest::useWorkbook(const std::string& cells) {
  sheet::Application::install(sheet::Workbook::fromCells(cells));
}

sheet::Worksheet& WallsTest::wallSheet() {
  return sheet::Application::running()->worksheet(workbook::WallSheet);
}

sheet::Worksheet& WallsTest::flagSheet() {
  return sheet::Application::running()->worksheet(workbook::FlagSheet);
}

platform::CellValue WallsTest::wallCell(std::string_view address) {
  return wallSheet().range(address).value();
}

platform::CellValue WallsTest::flagCell(std::string_view address) {
  return flagSheet().range(address).value();
}

std::string WallsTest::text(const std::string& path) {
  return ui::control(path).text();
}

// Returns the caption, so Option3 gives "BOT"; were several options set, the last would win.
std::string WallsTest::placement() {
  std::string selected = "none";
  for (const char* option : {"Option1", "Option2", "Option3"})
    if (ui::window("frmwall").control(option).value())
      selected = ui::window("frmwall").control(option).text();
  return selected;
}

std::vector<std::string> WallsTest::gridColumn(std::string_view cell) {
  // The controls of grid rows 1 to 10 by column, as the editor lays them out.
  struct Numbering {
    std::string_view cell, prefix;
    int first, step;
  };
  // Control number = first + step * k, with k from 0. Column "cj" runs down from Text20 to Text11,
  // and "cp" has Label53 in grid row 2. An unlisted column gives an empty vector, which callers
  // must not index.
  static constexpr Numbering kColumns[] = {
      {"bb", "Label", 2, 1},  {"bc", "Label", 21, -1}, {"ci", "Text", 1, 1},
      {"cj", "Text", 20, -1}, {"cl", "Text", 30, -1},  {"cm", "Text", 40, -1},
      {"co", "Label", 22, 1}, {"cq", "Label", 32, 1},  {"cn", "Label", 42, 1},
      {"cp", "Label", 52, 1},
  };
  std::vector<std::string> texts;
  for (const Numbering& column : kColumns)
    if (column.cell == cell)
      for (int k = 0; k < 10; ++k)
        texts.push_back(text("frmwall." + std::string(column.prefix) +
                             std::to_string(column.first + column.step * k)));
  return texts;
}

void WallsTest::click(const std::string& path) {
  ui::Control& control = ui::control(path);
  // Not fatal: the test is marked failed, but the click still goes through.
  if (!control.reachable()) ADD_FAILURE() << path << " cannot be clicked";
  control.click();
}

void WallsTest::runCad(bool running) {
  // Resetting first means false leaves no CAD application, and true starts with a new document
  // from the template.
  cad::Application::reset();
  if (running)
    cad::Application::install(links::cadRelease(),
                              cad::Document::fromTemplate(drawings::drawingTemplate()));
}

// Empty labels count as rows but write no cell: {"\"P1\"", "", "5"} gives BB4 = 3, BC8 = "P1" and
// BC10 = 5.
std::string pierLabels(const std::vector<std::string>& labels) {
  std::string cells = "22!BB4 = " + std::to_string(labels.size()) + "\n";
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (!labels[i].empty()) cells += "22!BC" + std::to_string(8 + i) + " = " + labels[i] + "\n";
  return cells;
}
