#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/failure.h"
#include "platform/ui/design.h"

class QAction;
class QObject;
class QWidget;

// Window lifetime and control semantics. Every window has one instance for the run,
// reached by its name: first use loads it hidden from its design, hiding keeps its
// controls, unloading discards them so that the next use starts from the design again.
namespace platform::ui {

class Window;

enum class Event { Click, Change };

// Mouse pointers by the numbers that windows and the driver's log give them.
inline constexpr int kDefaultPointer = 0;
inline constexpr int kArrowPointer = 1;
inline constexpr int kHourglassPointer = 11;
using Handler = std::function<void()>;

class Control {
 public:
  Control(Window& window, const ControlDesign& design);
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const ControlDesign& design() const { return design_; }
  const std::string& name() const { return design_.name; }
  Kind kind() const { return design_.kind; }
  Window& window() const { return window_; }

  // A text box's or combo box's text; the caption of any other control.
  const std::string& text() const { return text_; }
  // By the program: a text box, combo box or label whose text changes runs its Change.
  void setText(std::string_view text);

  // Check box 0, 1 or 2; option button 1 when selected.
  int value() const { return value_; }
  // By the program: a check box whose value changes runs its Click, also while disabled;
  // an option button that becomes selected clears the others of its container and runs
  // its Click. 0 clears an option button, so a group may have none selected.
  void setValue(int value);

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool visible() const { return visible_; }
  void setVisible(bool visible);

  // Whether the user can reach it: its window shown and enabled, it and its containers
  // visible and enabled.
  bool reachable() const;
  // As the user does it: a check box goes 0 to 1 and 1 or 2 to 0, an option button is
  // selected, and buttons, labels, images and menu items run their Click.
  void click();
  // As the user replaces a box's whole text in one change: cut at the length limit.
  void type(std::string_view text);
  // Takes the keyboard focus of its window, a box's text selected to be typed over: where
  // the engineer is sent to mend what was refused.
  void focus();

  // The Qt widget that shows it; a menu item's action instead.
  QWidget* widget() const { return widget_; }
  QAction* action() const { return action_; }

 private:
  friend class Window;
  void build(QWidget* parent, QObject& guard);
  void buildMenu(QWidget* parent, bool holdsItems, QObject& guard);
  void detach();
  void refresh();
  void fire(Event event);
  void selectOption();

  Window& window_;
  const ControlDesign& design_;
  std::string text_;
  int value_;
  bool enabled_;
  bool visible_;
  QWidget* widget_ = nullptr;
  QAction* action_ = nullptr;
};

class Window {
 public:
  explicit Window(const WindowDesign& design);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const WindowDesign& design() const { return design_; }
  const std::string& name() const { return design_.name; }

  // Modeless, without an owner; a window that is shown already comes forward. Shown in the
  // middle of a command, it is painted at once without taking input.
  void show();
  void hide();
  // Discards the window and its controls.
  void unload();
  void minimize();
  bool visible() const;

  const std::string& caption() const { return caption_; }

  int mousePointer() const { return mousePointer_; }
  void setMousePointer(int pointer);

  // A control by name; an unknown name fails.
  Control& control(std::string_view name);
  Control* find(std::string_view name);
  // The control that has the window's keyboard focus, or takes it when the window is next
  // active; nullptr when none has.
  Control* focused() const;
  // The frame or menu that holds the control; nullptr for the window itself.
  Control* findContainer(const Control& control);
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

  QWidget& widget() const { return *widget_; }

  // Enter and Esc press the default and cancel buttons, when the window has one.
  bool pressDefault();
  bool pressCancel();
  // The title-bar close box: unloads the window without running a handler; on the main
  // window it ends the program.
  void closeBox();

 private:
  void build();
  void buildControl(Control& control, std::vector<bool>& built);
  QWidget* parentOf(const Control& control);
  bool holdsItems(const Control& control) const;
  void placeOnScreen();
  std::vector<Control*> keyboardOrder() const;
  void shieldFromInput();
  Control* buttonWhere(bool ControlDesign::*role);

  const WindowDesign& design_;
  std::string caption_;
  int mousePointer_ = kDefaultPointer;
  // Connections from the widgets end with it, before the widgets themselves go.
  std::unique_ptr<QObject> guard_;
  QWidget* widget_ = nullptr;
  QWidget* client_ = nullptr;
  QWidget* menuBar_ = nullptr;
  std::vector<std::unique_ptr<Control>> controls_;
};

// ---------------------------------------------------------------- registry

// Makes a window known by its name; its design lives for the run.
void registerWindow(WindowDesign design);
bool isRegistered(std::string_view name);
// The names of every registered window, in alphabetical order.
std::vector<std::string> windowNames();
// Forgets every window and handler (tests).
void clearRegistry();

// The window's one instance, loaded hidden when it is not loaded.
Window& window(std::string_view name);
bool isLoaded(std::string_view name);
// "Form2.Text3": the control, its window loaded hidden when needed.
Control& control(std::string_view path);
void unloadAll();

// The handler of a control's event, named "Window.Control"; it outlives unloading. A name
// that the window's design lacks fails, here when the window is registered already, else
// when it is.
void on(std::string_view path, Event event, Handler handler);
// Fails for a handler bound to a window that was never registered; run once every window
// of the program is.
void checkHandlers();

// ---------------------------------------------------------------- commands and events

// Runs a handler. The outermost one is a command: whatever it throws ends it and goes to
// the failure handler as a Failure, and windows shown while it runs are painted at once.
// The windows take no input while it runs: clicks and keys that reached them meanwhile are
// discarded when it ends, and so is the second click of a double-click whose first click
// ran a command.
void runHandler(const Handler& handler);
bool commandRunning();
void setFailureHandler(std::function<void(const Failure&)> handler);

// Ends the program: no further handler runs.
void endProgram();
bool programEnded();

struct WindowEvent {
  enum class Type { Show, Hide, Unload, Pointer, Failure };
  Type type = Type::Show;
  std::string window = {};
  int value = 0;
  std::string text = {};
};
// Receives every show, hide, unload, pointer change and command failure (test driver).
void setEventSink(std::function<void(const WindowEvent&)> sink);
void notify(const WindowEvent& event);

}  // namespace platform::ui
