/*
 * Sets up the surroundings of a dialog test and gives it short calls for cells and controls. SetUp
 * empties the application and the window registry, registers the windows and hooks callbacks that
 * append to the test's messages, failures and events. A test then installs a workbook, which the
 * cell helpers need because they go through the running application, acts through click and type,
 * and reads the recorded lists. TearDown resets the UI first and the application after it.
 */
#include "tests/settings/dialog_fixture.h"

#include "platform/ui/ui.h"
#include "settings/dialogs.h"
#include "tests/support/put_cell.h"
#include "tests/ui/qt_environment.h"

namespace dialogtest {

namespace ui = platform::ui;
using platform::sheet::Application;
using platform::sheet::Workbook;

namespace {

// The settings window as far as the dialogs use it.
ui::WindowDesign settingsWindow() {
  ui::WindowDesign design{.name = "Form2", .caption = "tools", .width = 14445, .height = 8550};
  design.controls.push_back({.name = "Text9",
                             .kind = ui::Kind::TextBox,
                             .place = {3240, 2520, 700, 285},
                             .caption = "50"});
  int left = 0;
  // `left` grows before it is used, so the buttons stand at 1000, 2000 and 3000; at 900 wide they
  // do not overlap.
  for (const char* opener : {"Command5", "Command6", "Command7"})
    design.controls.push_back(
        {.name = opener, .kind = ui::Kind::Button, .place = {left += 1000, 3360, 900, 375}});
  return design;
}

}  // namespace

void DialogTest::SetUp() {
  Application::reset();
  ui::clearRegistry();
  ui::registerWindow(settingsWindow());
  ui::registerWindow({.name = "Form14", .caption = "wait"});
  settings::registerDialogs();
  // The callbacks capture `this` and may be called only while the test object lives. An Ok box
  // returns before the queue is looked at, so `answers` needs entries for the other boxes alone.
  ui::setMessageSink([this](const ui::Message& message) {
    messages.push_back(message);
    events.push_back("message " + message.text);
    if (message.buttons == ui::Buttons::Ok) return ui::Answer::Ok;
    if (answers.empty()) return ui::Answer::Yes;
    const ui::Answer answer = answers.front();
    answers.pop_front();
    return answer;
  });
  ui::setFailureHandler(
      [this](const platform::Failure& failure) { failures.push_back(failure.what()); });
  ui::setEventSink([this](const ui::WindowEvent& event) {
    switch (event.type) {
      case ui::WindowEvent::Type::Show:
        events.push_back("show " + event.window);
        break;
      case ui::WindowEvent::Type::Hide:
        events.push_back("hide " + event.window);
        break;
      case ui::WindowEvent::Type::Unload:
        events.push_back("unload " + event.window);
        break;
      default:
        break;
    }
  });
}

void DialogTest::TearDown() {
  resetUi();
  Application::reset();
}

void DialogTest::install(std::string_view cells) {
  // Text that begins with "sheets" brings its own count, so no second count line is put before it.
  const bool counted = cells.starts_with("sheets");
  Application::install(Workbook::fromCells((counted ? "" : "sheets 22\n") + std::string(cells)));
}

void DialogTest::installOver(const std::vector<std::string_view>& base, const std::string& cells) {
  // `cells` stays in front, so that a "sheets" line at its start is still found by install.
  std::string all = cells;
  // The key is the line up to and including its first space: "13!AY14 = 40" is looked up as
  // "13!AY14 ". The space keeps 13!AY1 from matching 13!AY14, and a base line without one would be
  // dropped.
  for (std::string_view line : base)
    if (cells.find(line.substr(0, line.find(' ') + 1)) == std::string::npos)
      all += "\n" + std::string(line);
  install(all);
}

Worksheet& DialogTest::sheet(int position) {
  return Application::running()->worksheet(position);
}

CellValue DialogTest::at(int position, std::string_view a1) {
  return sheet(position).range(a1).value();
}

void DialogTest::put(int position, std::string_view a1, const CellValue& value) {
  putCell(sheet(position), a1, value);
}

void DialogTest::expectCells(const std::vector<Cell>& cells) {
  // EXPECT lets the loop go on, so one run lists all the differing cells, labelled like 14!D22.
  for (const Cell& cell : cells)
    EXPECT_EQ(at(cell.sheet, cell.a1), cell.value) << cell.sheet << "!" << cell.a1;
}

void DialogTest::click(std::string_view control) {
  ui::Control& target = ui::control(control);
  // Showing the window is recorded as well, so a first click on Form2.Command6 puts "show Form2"
  // into the events.
  if (!target.window().visible()) target.window().show();
  target.click();
}

void DialogTest::type(std::string_view control, std::string_view text) {
  ui::control(control).type(text);
}

std::string DialogTest::textOf(std::string_view control) {
  return ui::control(control).text();
}

int DialogTest::valueOf(std::string_view control) {
  return ui::control(control).value();
}

bool DialogTest::enabledOf(std::string_view control) {
  return ui::control(control).enabled();
}

std::vector<std::string> DialogTest::setAmong(std::string_view window,
                                              std::initializer_list<std::string_view> controls) {
  std::vector<std::string> set;
  for (std::string_view name : controls)
    if (ui::window(window).control(name).value() == 1) set.emplace_back(name);
  return set;
}

std::vector<std::string> DialogTest::messageTexts() const {
  std::vector<std::string> texts;
  for (const ui::Message& message : messages) texts.push_back(message.text);
  return texts;
}

}  // namespace dialogtest
