#include "app/app.h"

#include <QApplication>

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

void registerWindows() {
  registerMainWindow();
  registerNoticeWindows();
  settings::registerWindows();
  walls::registerWindows();
  wallsections::registerWindows();
}

void reportFailure(const char* what) {
  if (ui::isLoaded("Form1") && ui::window("Form1").mousePointer() == 11)
    ui::window("Form1").setMousePointer(1);
  for (std::string_view notice : {"Form9", "Form14"})
    if (ui::isLoaded(notice)) ui::window(notice).hide();
  ui::messageBox(what);
}

void start() {
  ui::setFailureHandler([](const platform::Failure& failure) { reportFailure(failure.what()); });
  ui::window("Form1").show();
}

int run() {
  registerWindows();
  start();
  const int status = QApplication::exec();
  ui::unloadAll();
  platform::sheet::Application::saveChangedWorkbooks();
  platform::cad::Application::saveChangedDrawings();
  return status;
}

}  // namespace app
