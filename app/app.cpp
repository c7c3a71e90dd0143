/*
 * Carries the program from the registering of its windows to its exit status. `run` registers
 * every window, shows the main one, lets Qt's event loop call the bound handlers, and then ends
 * the program and prints where the drawings went. Failures meet the user in message boxes, both
 * during commands and in the steps of the end. `speakForTheSpreadsheet` stands apart from `run`:
 * it has to come before the spreadsheet side first has something to say.
 */
#include "app/app.h"

#include <QApplication>
#include <functional>
#include <iostream>

#include "app/windows.h"
#include "platform/cad/cad.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "settings/settings.h"
#include "walls/walls.h"
#include "wallsections/wallsections.h"

namespace app {

namespace ui = platform::ui;

void bindClicks(std::vector<Binding> bindings) {
  for (Binding& binding : bindings)
    ui::on(binding.control, ui::Event::Click, std::move(binding.handler));
}

// The main window comes before the settings and walls windows, which bind two of its controls, and
// the check of the handlers comes last, when each part has bound its own.
void registerWindows() {
  ui::setDefaultTitle(kProgramTitle);
  registerMainWindow();
  registerNoticeWindows();
  settings::registerWindows();
  walls::registerWindows();
  wallsections::registerWindows();
  ui::checkHandlers();
}

void reportFailure(const char* what) {
  // The pointer is looked at only once Form1 is known to be loaded, and a pointer other than the
  // hourglass is left alone.
  if (ui::isLoaded("Form1") && ui::window("Form1").mousePointer() == ui::kHourglassPointer)
    ui::window("Form1").setMousePointer(ui::kArrowPointer);
  for (std::string_view notice : {"Form9", "Form14"})
    if (ui::isLoaded(notice)) ui::window(notice).hide();
  // Comes after the hiding, so that no progress or wait window stands beside the box while it
  // waits for an answer.
  ui::messageBox(what);
}

void start() {
  ui::setFailureHandler([](const platform::Failure& failure) { reportFailure(failure.what()); });
  placeNewDrawingsBesideTheWorkbook();
  ui::window("Form1").show();
}

void placeNewDrawingsBesideTheWorkbook() {
  const platform::sheet::Application* spreadsheet = platform::sheet::Application::running();
  const platform::sheet::Workbook* workbook =
      spreadsheet ? spreadsheet->activeWorkbookIfAny() : nullptr;
  // Three cases leave the drawing folder as it is: no spreadsheet running, no active workbook, or
  // a workbook with no file yet. A workbook at /work/tower/design.xlsx sends new drawings to
  // /work/tower.
  if (workbook && !workbook->file().empty())
    platform::cad::Application::setNewDrawingFolder(workbook->file().parent_path());
}

std::vector<std::string> whereTheDrawingsAre() {
  std::vector<std::string> lines;
  for (const platform::cad::Document* drawing : platform::cad::Application::drawings()) {
    const std::string& name = drawing->untitledName();
    // The order of the tests matters: a drawing with both paths also passes the next test, which
    // would drop the file left behind from the line.
    if (!drawing->path().empty() && !drawing->leftAsItWas().empty())
      lines.push_back(name + " is saved in " + drawing->path().string() + ", beside " +
                      drawing->leftAsItWas().string() +
                      ", which another program changed since the drawing was written to it");
    else if (!drawing->path().empty())
      lines.push_back(name + " is saved in " + drawing->path().string());
    else if (drawing->changed())
      lines.push_back(name + " could not be saved");
    else
      lines.push_back(name + " is empty and was not saved");
  }
  return lines;
}

namespace {

// Runs one step of the program's end; a failure is told in a message and the next step
// still runs. Whether the step went through.
bool endStep(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (...) {
    ui::messageBox(platform::currentFailure().what());
    return false;
  }
}

}  // namespace

void speakForTheSpreadsheet() {
  ui::setDefaultTitle(kProgramTitle);  // it may speak before the windows are registered
  // Any answer but Yes counts as no, a box closed unanswered included.
  platform::sheet::setSpeaker({[](std::string_view text) { ui::messageBox(text); },
                               [](std::string_view question) {
                                 return ui::messageBox(question, ui::Buttons::YesNo) ==
                                        ui::Answer::Yes;
                               }});
}

int end() {
  stopRecoveryCopies();
  bool allSaved = true;
  // `settle` keeps a reference to the local `allSaved`, so it must not outlive this call.
  const platform::FailedSaveHandler settle = failedSaves(allSaved);
  const std::function<void()> steps[] = {
      ui::unloadAll, [&] { platform::sheet::Application::saveChangedWorkbooks(settle); },
      [&] { platform::cad::Application::saveChangedDrawings(settle); }};
  bool ended = true;
  // `endStep` stands left of `&&` so that it runs even after an earlier step failed; with the
  // operands swapped, one failed unload would skip both saves.
  for (const auto& step : steps) ended = endStep(step) && ended;
  // Two flags are needed: a save given up by the engineer sets `allSaved` to false without
  // throwing, so its step still counts as gone through.
  return ended && allSaved ? 0 : 1;
}

int run() {
  registerWindows();
  start();
  keepRecoveryCopies();
  // A signal that came before the loop starts would not stop `exec`, so it is asked for here;
  // `end` runs either way.
  const int status = sessionEnded() ? 0 : QApplication::exec();
  const int ended = end();
  // Printed after `end`, whose saves decide which line each drawing gets.
  for (const std::string& line : whereTheDrawingsAre()) std::cout << "zendavo: " << line << "\n";
  return status != 0 ? status : ended;
}

}  // namespace app
