/*
 * Keeps the registered window designs, their loaded instances and the handlers in one shared
 * registry, and runs the handlers. Windows are loaded when first asked for. An unloaded one moves
 * to a waiting list and is destroyed when the handler depth is back at 0, so a handler can unload
 * its own window and still finish. Handlers are keyed by name, not by object, and so survive
 * unloading. Bindings and windows may be registered in either order; whichever comes second
 * triggers the check of the control's name.
 */
#include <QCoreApplication>
#include <QWidget>
#include <map>
#include <tuple>

#include "platform/ui/internal.h"
#include "platform/ui/ui.h"

namespace platform::ui {

namespace {

// The instance refers to the design beside it. Members are destroyed in reverse order, so the
// instance goes first.
struct Entry {
  WindowDesign design;
  std::unique_ptr<Window> instance;
};

// Map entries keep their address when others are added, which the windows' references to their
// designs and the pointers from findHandler() rely on. The transparent std::less<> allows lookup
// by string_view.
struct Registry {
  std::map<std::string, Entry, std::less<>> windows;
  // By window, control and event.
  std::map<std::tuple<std::string, std::string, Event>, Handler, std::less<>> handlers;
  // Unloaded windows wait here until no handler runs, since one may be theirs.
  std::vector<std::unique_ptr<Window>> retired;
  // How many runHandler() calls are nested at the moment; 0 means no command runs.
  int depth = 0;
  bool ended = false;
  std::function<void(const Failure&)> failureHandler;
  std::function<void(const WindowEvent&)> eventSink;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

Entry& entry(std::string_view name) {
  auto& windows = registry().windows;
  auto found = windows.find(name);
  if (found == windows.end()) throw Failure("There is no window " + std::string(name));
  return found->second;
}

// A handler bound to a control that its window's design lacks would never run.
void checkControl(const WindowDesign& design, std::string_view control) {
  for (const ControlDesign& designed : design.controls)
    if (designed.name == control) return;
  throw Failure("A handler is bound to " + design.name + "." + std::string(control) +
                ", but the window " + design.name + " has no control " + std::string(control));
}

void releaseRetired() {
  if (registry().depth == 0) registry().retired.clear();
}

}  // namespace

void registerWindow(WindowDesign design) {
  // Copied because the design is moved from before the name is last used.
  const std::string name(design.name);
  auto [position, added] = registry().windows.try_emplace(name);
  if (!added) throw Failure("The window " + name + " is registered twice");
  position->second.design = std::move(design);
  for (const auto& [key, handler] : registry().handlers)
    if (std::get<0>(key) == name) checkControl(position->second.design, std::get<1>(key));
}

bool isRegistered(std::string_view name) {
  return registry().windows.contains(name);
}

std::vector<std::string> windowNames() {
  std::vector<std::string> names;
  for (const auto& [name, found] : registry().windows) names.push_back(name);
  return names;
}

// Retired windows go first, since they still refer to designs held in the window entries. The
// failure handler and the event sink stay set.
void clearRegistry() {
  auto& r = registry();
  r.retired.clear();
  r.windows.clear();
  r.handlers.clear();
  r.depth = 0;
  r.ended = false;
}

Window& window(std::string_view name) {
  Entry& found = entry(name);
  if (!found.instance) found.instance = std::make_unique<Window>(found.design);
  return *found.instance;
}

bool isLoaded(std::string_view name) {
  auto& windows = registry().windows;
  auto found = windows.find(name);
  return found != windows.end() && found->second.instance;
}

// Splits at the first dot: "Form2.Text3" gives window Form2 and control Text3.
Control& control(std::string_view path) {
  const auto dot = path.find('.');
  if (dot == std::string_view::npos)
    throw Failure("A control is named Window.Control, not " + std::string(path));
  return window(path.substr(0, dot)).control(path.substr(dot + 1));
}

// Retiring empties an entry but leaves it in the map, so the loop may go on.
void unloadAll() {
  for (auto& [name, found] : registry().windows)
    if (found.instance) detail::retire(name);
}

// Binding the same control and event again replaces the earlier handler.
void on(std::string_view path, Event event, Handler handler) {
  const auto dot = path.find('.');
  if (dot == std::string_view::npos)
    throw Failure("A handler is bound to Window.Control, not " + std::string(path));
  const std::string_view window = path.substr(0, dot);
  const std::string_view control = path.substr(dot + 1);
  auto& windows = registry().windows;
  if (auto found = windows.find(window); found != windows.end())
    checkControl(found->second.design, control);
  registry().handlers[{std::string(window), std::string(control), event}] = std::move(handler);
}

void checkHandlers() {
  for (const auto& [key, handler] : registry().handlers) {
    const auto& [window, control, event] = key;
    if (!isRegistered(window))
      throw Failure("A handler is bound to " + window + "." + control +
                    ", but there is no window " + window);
  }
}

// A handler may set off another: a Click that changes a text box raises the depth from 1 to 2
// while Change runs. Only the outermost call, which found the depth at 0, discards input and
// reports failures. The handler must outlive the call, so Control::fire() passes a copy.
void runHandler(const Handler& handler) {
  auto& r = registry();
  if (r.ended || !handler) return;
  const bool command = r.depth == 0;
  if (command) detail::commandStarts();
  ++r.depth;
  try {
    handler();
  } catch (...) {
    // Whatever ends a command, running out of memory included, ends it alone.
    --r.depth;
    // A nested failure travels on through the handler that caused it, so it ends the whole command
    // and is reported once.
    if (!command) throw;
    const Failure failure = currentFailure();
    // Done before the failure is reported, so that clicks and keys left from the command cannot
    // reach a box the failure handler may open.
    detail::discardWaitingInput();
    notify({.type = WindowEvent::Type::Failure, .text = failure.what()});
    if (r.failureHandler) r.failureHandler(failure);
    releaseRetired();
    return;
  }
  --r.depth;
  if (command) detail::discardWaitingInput();
  releaseRetired();
}

bool commandRunning() {
  return registry().depth > 0;
}

void setFailureHandler(std::function<void(const Failure&)> handler) {
  registry().failureHandler = std::move(handler);
}

// exit() only tells the event loop to stop, so the handler that called this still runs to its end.
// Windows are hidden, not destroyed, for the same reason.
void endProgram() {
  registry().ended = true;
  for (auto& [name, found] : registry().windows)
    if (found.instance) found.instance->widget().hide();
  QCoreApplication::exit(0);
}

bool programEnded() {
  return registry().ended;
}

void setEventSink(std::function<void(const WindowEvent&)> sink) {
  registry().eventSink = std::move(sink);
}

void notify(const WindowEvent& event) {
  if (registry().eventSink) registry().eventSink(event);
}

namespace detail {

// The pointer leads into the map, and binding the event again overwrites what it points to.
const Handler* findHandler(std::string_view window, std::string_view control, Event event) {
  auto& handlers = registry().handlers;
  auto found = handlers.find(std::tuple{window, control, event});
  return found == handlers.end() ? nullptr : &found->second;
}

void retire(std::string_view name) {
  Entry& found = entry(name);
  if (!found.instance) return;
  auto& r = registry();
  found.instance->widget().hide();
  // The entry is empty from here on, so asking for the window again, even within the same handler,
  // makes a new instance from the design while the old one waits.
  r.retired.push_back(std::move(found.instance));
  notify({.type = WindowEvent::Type::Unload, .window = std::string(name)});
  releaseRetired();
}

}  // namespace detail

}  // namespace platform::ui
