/*
 * Gives the workbook tests a fresh spreadsheet and window registry, and the helpers that fill
 * worksheets from text. Lines pass through onSheet, which adds the worksheet number, and then
 * through install, which makes the workbook the running one. A worksheet can be fetched or a pass
 * run once that is done.
 */
#include "tests/workbook/pass_fixture.h"

#include <sstream>

#include "platform/runtime/failure.h"
#include "platform/runtime/numbers.h"
#include "platform/ui/ui.h"
#include "tests/ui/qt_environment.h"

namespace passtest {

std::string onSheet(int sheet, std::string_view lines) {
  std::istringstream in{std::string(lines)};
  std::string result;
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    // Leading spaces go before the prefix is added, so tests may indent their lines; lines of
    // spaces alone are skipped.
    result += std::to_string(sheet) + "!" + line.substr(line.find_first_not_of(' ')) + "\n";
  }
  return result;
}

void PassTest::SetUp() {
  platform::sheet::Application::reset();
  platform::ui::clearRegistry();
  platform::ui::registerWindow({.name = "frmwarning", .caption = "warning"});
  platform::ui::setEventSink([this](const platform::ui::WindowEvent& event) {
    if (event.type == platform::ui::WindowEvent::Type::Show) shownWindows.push_back(event.window);
  });
}

void PassTest::TearDown() {
  resetUi();
  platform::sheet::Application::reset();
}

void PassTest::install(std::string_view cells) {
  platform::sheet::Application::install(platform::sheet::Workbook::fromCells(cells));
}

Worksheet& PassTest::installSheet(int sheet, std::string_view lines) {
  install(onSheet(sheet, lines));
  return this->sheet(sheet);
}

void PassTest::expectFailures(int sheet, const std::vector<FailingSheet>& sheets, void (*pass)()) {
  for (const FailingSheet& failing : sheets) {
    SCOPED_TRACE(failing.name);
    installSheet(sheet, failing.lines);
    EXPECT_THROW(pass(), platform::Failure);
  }
  SCOPED_TRACE("no worksheet " + std::to_string(sheet));
  // A workbook one worksheet short: for worksheet 16 it has 15. This runs even when the list of
  // failing sheets is empty.
  install("sheets " + std::to_string(sheet - 1));
  EXPECT_THROW(pass(), platform::Failure);
}

Worksheet& PassTest::sheet(int position) {
  return platform::sheet::Application::running()->worksheet(position);
}

}  // namespace passtest
