/*
 * Sets up the program's windows for the designer tests, records what they do in one trace, and
 * builds workbooks with predictable section values. A test calls useWorkbook() first, since
 * cell(), setCell() and the designer work on the workbook installed there. openDesigner() goes
 * through the shear-wall window as a user would, while click() acts on the designer itself.
 */
#include "tests/wallsections/designer_fixture.h"

#include "app/app.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/messages.h"
#include "tests/support/put_cell.h"
#include "wallsections/designer.h"

namespace ui = platform::ui;
namespace sheet = platform::sheet;
namespace designer = wallsections::designer;

void DesignerTest::SetUp() {
  app::registerWindows();
  // If the name is not registered yet, a window with just Command1 is added, so openDesigner() has
  // a button to click.
  if (!ui::isRegistered("frmWallDrawing"))
    ui::registerWindow(
        {.name = "frmWallDrawing", .controls = {{.name = "Command1", .kind = ui::Kind::Button}}});
  // The kinds are indexed by the event's number, so their order must match the enumerators of its
  // type. An event without a window, such as a failure, is recorded with its text. The sinks
  // capture this, so they must not be called after the fixture is gone.
  ui::setEventSink([this](const ui::WindowEvent& event) {
    static const char* const kinds[] = {"show", "hide", "unload", "pointer", "failure"};
    trace.push_back(std::string(kinds[int(event.type)]) + " " +
                    (event.window.empty() ? event.text : event.window));
  });
  ui::setMessageSink([this](const ui::Message& message) {
    trace.push_back("message " + message.text);
    // Answers at once, so no test waits for a user.
    return ui::Answer::Ok;
  });
  ui::setFailureHandler(
      [](const platform::Failure& failure) { app::reportFailure(failure.what()); });
}

void DesignerTest::TearDown() {
  resetUi();
  sheet::Application::reset();
}

void DesignerTest::useWorkbook(const std::string& cells) {
  sheet::Application::install(sheet::Workbook::fromCells(cells));
}

platform::CellValue DesignerTest::cell(std::string_view address) {
  return sheet::Application::running()->worksheet(22).range(address).value();
}

void DesignerTest::setCell(std::string_view address, const platform::CellValue& value) {
  putCell(sheet::Application::running()->worksheet(22), address, value);
}

void DesignerTest::openDesigner() {
  ui::window("frmWallDrawing").show();
  ui::control("frmWallDrawing.Command1").click();
}

void DesignerTest::click(std::string_view control) {
  // Shows the designer again if a command such as OK has hidden it; that adds a show event to the
  // trace.
  if (!ui::window(designer::kWindow).visible()) ui::window(designer::kWindow).show();
  ui::control("frmSecWall." + std::string(control)).click();
}

std::string headerText(int column) {
  return designer::header(column).text();
}

std::string boxText(int column, int row) {
  return designer::box(column, row).text();
}

void type(int column, int row, std::string_view text) {
  designer::box(column, row).type(text);
}

std::string sections(int count) {
  static constexpr const char* kValueColumns[] = {"GF", "GG", "GH", "GI", "GJ",
                                                  "GK", "GL", "GM", "GN", "GO"};
  std::string cells;
  for (int n = 0; n < count; ++n) {
    // Section n + 1 stands on row 7 + n, so W9 is on row 15, the first row of page 2.
    const long row = 7 + n;
    cells += "22!GE" + std::to_string(row) + " = \"W" + std::to_string(n + 1) + "\"\n";
    for (int r = 1; r <= 10; ++r)
      cells += "22!" + std::string(kValueColumns[r - 1]) + std::to_string(row) + " = " +
               valueText(row, r) + "\n";
  }
  return cells;
}

std::string valueText(long row, int designerRow) {
  // Values run from 10 to 39 and differ within a section: row 7 gives 10, 13 and so on up to 37,
  // and row 15 starts at 18. They repeat after 30 rows, so row 37 equals row 7.
  return std::to_string(10 + (row - 7 + 3 * (designerRow - 1)) % 30);
}
