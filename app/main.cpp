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

// Long enough for a display across a slow network, short enough not to seem hung.
constexpr std::chrono::seconds kDisplayAnswersWithin(5);

// What Qt says while it starts, held until it has started: where it cannot, its lines are
// what names the cause, and the program's own line follows them.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<HeldMessage>& heldMessages() {
  static std::vector<HeldMessage> held;
  return held;
}

void printAsQtWould(QtMsgType type, const std::string& category, const QString& text) {
  const QMessageLogContext context(nullptr, 0, nullptr, category.c_str());
  std::cerr << qFormatLogMessage(type, context, text).toStdString() << "\n";
}

void holdUntilStarted(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::string category = context.category ? context.category : "";
  if (type != QtFatalMsg) {
    heldMessages().push_back({type, category, text});
    return;
  }
  for (const HeldMessage& message : heldMessages())
    printAsQtWould(message.type, message.category, message.text);
  printAsQtWould(type, category, text);
  std::cerr << "zendavo: " << app::whyQtCouldNotStart() << "\n";
  std::_Exit(1);
}

// Passes what Qt said while starting on, now that it has started.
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
  if (const std::string problem = app::displayProblem(kDisplayAnswersWithin); !problem.empty()) {
    std::cerr << "zendavo: " << problem << "\n";
    return 1;
  }
  const QtMessageHandler handler = qInstallMessageHandler(holdUntilStarted);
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
