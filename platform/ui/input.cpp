#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <utility>

#include "platform/ui/internal.h"
#include "platform/ui/views.h"

namespace platform::ui::detail {

namespace {

// What the user does to a window: clicks, the wheel, keys and the shortcuts they make.
bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
      return true;
    default:
      return false;
  }
}

// A widget of one of the program's windows, or a menu or menu item of one; other windows,
// such as the CAD application's, are not the program's.
bool ofTheProgram(const QObject* object) {
  for (; object; object = object->parent())
    if (dynamic_cast<const views::WindowView*>(object)) return true;
  return false;
}

// Sees the user's input to the program's windows before they do. While the input that waited
// through a command is taken, all of it is thrown away. A double-click is one gesture: when
// its first click ran a command, its second click is thrown away too, also when the command
// ended before it came.
class InputGuard : public QObject {
 public:
  void commandStarts() { ++commands_; }

  void discardWaitingInput() {
    discarding_ = true;
    QCoreApplication::processEvents();
    discarding_ = false;
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!isUserInput(event->type()) || !ofTheProgram(receiver)) return false;
    if (discarding_) return true;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        commandsAtPress_ = commands_;
        return false;
      case QEvent::MouseButtonDblClick:
        secondClickGoes_ = commands_ != commandsAtPress_;
        return secondClickGoes_;
      case QEvent::MouseButtonRelease:
        return std::exchange(secondClickGoes_, false);
      default:
        return false;
    }
  }

 private:
  bool discarding_ = false;
  long commands_ = 0;
  long commandsAtPress_ = 0;  // when a mouse button was last pressed on a window
  bool secondClickGoes_ = false;
};

// The guard of the running application, made when first asked for; none without one.
InputGuard* inputGuard() {
  static QPointer<InputGuard> guard;
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return nullptr;
  if (!guard) {
    guard = new InputGuard;
    guard->setParent(application);
    application->installEventFilter(guard);
  }
  return guard;
}

}  // namespace

void watchInput() {
  inputGuard();
}

void commandStarts() {
  if (InputGuard* guard = inputGuard()) guard->commandStarts();
}

void discardWaitingInput() {
  if (InputGuard* guard = inputGuard()) guard->discardWaitingInput();
}

}  // namespace platform::ui::detail
