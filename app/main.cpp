#include <QApplication>

#include "app/app.h"
#include "links/links.h"

// One deliverable: the program bound to the CAD release named by ZENDAVO_RELEASE.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  links::bindRelease(ZENDAVO_RELEASE);
  return app::run();
}
