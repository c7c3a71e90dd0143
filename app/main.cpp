#include <QApplication>
#include <iostream>

#include "app/app.h"
#include "drawings/drawings.h"
#include "links/links.h"
#include "platform/cad/cad.h"
#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"

// One deliverable: the program bound to the CAD release named by ZENDAVO_RELEASE. The
// applications that the engineer has open before the program starts are started first.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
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
