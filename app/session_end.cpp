#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

#include "app/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"

namespace app {

namespace ui = platform::ui;

namespace {

int signalled[2] = {-1, -1};  // the signal handler writes a byte, the event loop reads it
volatile std::sig_atomic_t endAsked = 0;

void noteTheEnd(int) {
  endAsked = 1;
  const char byte = 0;
  [[maybe_unused]] const auto written = ::write(signalled[1], &byte, 1);
}

// Reads out every byte the signals wrote: a byte left in the pipe would wake the event loop
// again and again.
void drainSignals() {
  char bytes[64];
  while (::read(signalled[0], bytes, sizeof bytes) > 0) {
  }
}

void endAsTheSessionAsks() {
  drainSignals();
  ui::noOneAnswersFromNowOn();
  ui::endProgram();
}

}  // namespace

void endWhenTheSessionEnds() {
  if (signalled[0] < 0 && ::pipe2(signalled, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalled[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, endAsTheSessionAsks);
  struct sigaction action {};
  action.sa_handler = noteTheEnd;
  action.sa_flags = SA_RESTART;  // a save that a signal meets goes on
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

bool sessionEnded() {
  if (endAsked) endAsTheSessionAsks();
  return endAsked;
}

}  // namespace app
