#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "drawings/drawings.h"
#include "links/links.h"
#include "platform/cad/cad.h"
#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"

namespace {

// What Qt says while it connects to the display, held until it has connected: when it
// cannot, the program says in one line what it needs instead of Qt's lines and abort.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<HeldMessage>& heldMessages() {
  static std::vector<HeldMessage> held;
  return held;
}

void holdUntilConnected(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    heldMessages().push_back({type, context.category ? context.category : "", text});
    return;
  }
  const char* display = std::getenv("DISPLAY");
  std::cerr << "zendavo: no display to show the windows on (DISPLAY is "
            << (display && *display ? std::string("\"") + display + "\" and cannot be reached"
                                    : "not set")
            << "): start it on a desktop, or without one as xvfb-run scripts/run\n";
  std::_Exit(1);
}

// Passes what Qt said while connecting on, now that it has connected.
void releaseHeldMessages(QtMessageHandler handler) {
  qInstallMessageHandler(handler);
  for (const HeldMessage& message : heldMessages()) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    qt_message_output(message.type, context, message.text);
  }
  heldMessages().clear();
}

}  // namespace

// One deliverable: the program bound to the CAD release named by ZENDAVO_RELEASE. The
// applications that the engineer has open before the program starts are started first.
int main(int argc, char** argv) {
  const QtMessageHandler handler = qInstallMessageHandler(holdUntilConnected);
  QApplication application(argc, argv);
  releaseHeldMessages(handler);
  links::bindRelease(ZENDAVO_RELEASE);
  platform::cad::Application::setDrawingTemplate(drawings::drawingTemplate());
  app::endWhenTheSessionEnds();
  app::speakForTheSpreadsheet();
  try {
    platform::sheet::startUp();
    platform::cad::startUp(links::cadRelease());
  } catch (...) {
    std::cerr << "zendavo: " << platform::currentFailure().what() << "\n";
    platform::sheet::Application::reset();  // the workbooks it holds are let go
    return 1;
  }
  return app::run();
}
