#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <iostream>

#include "app/app.h"
#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/ui.h"

namespace app {

namespace {

// Often enough that a copy follows a change, or the copy being written, within a moment: a
// look at a workbook that did not change, or whose copy is being written, costs next to
// nothing, and the copy is written on a thread of its own.
constexpr auto kLookEvery = std::chrono::milliseconds(250);

// Goes with the application.
QPointer<QTimer>& timer() {
  static QPointer<QTimer> instance;
  return instance;
}

// Copies the workbooks as they stand between commands: never in the middle of one, where a
// box may wait with the command's work half done.
void copyChangedWorkbooks() {
  static std::string told;
  if (platform::ui::commandRunning()) return;
  try {
    platform::sheet::Application::keepRecoveryCopies();
    told.clear();
  } catch (...) {
    const std::string why = platform::currentFailure().what();
    if (why != told) std::cerr << "zendavo: " << why << "\n";
    told = why;  // told once, not at every look
  }
}

}  // namespace

void keepRecoveryCopies() {
  if (!timer()) {
    timer() = new QTimer(qApp);
    QObject::connect(timer(), &QTimer::timeout, copyChangedWorkbooks);
  }
  timer()->start(kLookEvery);
}

void stopRecoveryCopies() {
  if (timer()) timer()->stop();
}

}  // namespace app
