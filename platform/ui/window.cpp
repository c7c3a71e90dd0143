/*
 * Builds a top-level window from its design and carries out what the program and the user ask of
 * it. Construction runs in a fixed order: the shell and client area, the Control objects, their
 * widgets, the layout, then size and place, with later steps relying on earlier ones. The window
 * owns its controls and finds them by name; Esc, Enter and the close box come back to it from the
 * WindowView. Showing, hiding and pointer changes are also announced through notify.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/internal.h"
#include "platform/ui/ui.h"
#include "platform/ui/views.h"

namespace platform::ui {

namespace {

Qt::WindowFlags windowFlags(const WindowDesign& design) {
  if (design.border == Border::None) return Qt::Window | Qt::FramelessWindowHint;
  // CustomizeWindowHint drops the default title bar buttons, so only those named here appear.
  Qt::WindowFlags flags = (design.border == Border::FixedDialog ? Qt::Dialog : Qt::Window) |
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint;
  if (design.minButton) flags |= Qt::WindowMinimizeButtonHint;
  if (design.maxButton) flags |= Qt::WindowMaximizeButtonHint;
  if (!design.taskbar) flags |= Qt::Tool;
  return flags;
}

Qt::CursorShape cursorShape(int pointer) {
  return pointer == kHourglassPointer ? Qt::WaitCursor : Qt::ArrowCursor;
}

}  // namespace

Window::Window(const WindowDesign& design)
    : design_(design), caption_(design.caption), guard_(std::make_unique<QObject>()) {
  build();
}

Window::~Window() {
  // Without an application the widgets are gone or can no longer be deleted safely.
  if (!QCoreApplication::instance()) {
    (void)guard_.release();
    return;
  }
  // Deleting the guard first makes Qt drop the connections that have it as context, before the
  // controls are detached. The view is then hidden and left to deleteLater, so that a handler of
  // it still on the stack can return.
  guard_.reset();
  for (auto& control : controls_) control->detach();
  auto* view = static_cast<views::WindowView*>(widget_);
  view->detach();
  view->hide();
  view->deleteLater();
}

void Window::build() {
  views::loadDesignedFonts();
  detail::watchInput();
  auto* view = new views::WindowView(*this);
  widget_ = view;
  widget_->setWindowFlags(windowFlags(design_));
  widget_->setWindowTitle(QString::fromStdString(caption_));
  widget_->setFont(views::qfont(design_.font, widget_->font()));

  client_ = new views::ClientView(design_, widget_);
  client_->setFixedSize(views::pixels(design_.width), views::pixels(design_.height));
  if (auto background = views::qcolour(design_.background, client_->palette())) {
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, *background);
    client_->setPalette(palette);
    // A plain child widget does not paint its own background unless told to fill it.
    client_->setAutoFillBackground(true);
  }
  auto* layout = new QVBoxLayout(widget_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(client_);

  // All Control objects exist before the first widget, because containers are looked up by name
  // among them.
  for (const ControlDesign& design : design_.controls)
    controls_.push_back(std::make_unique<Control>(*this, design));
  // A widget joins the keyboard chain when it is made, so widgets are made in keyboard
  // order; raising them in table order then gives the designed stacking.
  std::vector<bool> built(controls_.size(), false);
  for (Control* control : keyboardOrder()) buildControl(*control, built);
  for (auto& control : controls_)
    if (control->widget()) control->widget()->raise();
  // parentOf makes the bar only for a menu without a container, so a window without menus has
  // none.
  if (menuBar_) layout->setMenuBar(menuBar_);

  if (!design_.enabled) shieldFromInput();
  // The size hint must count the client and the menu bar, so the layout is settled before the size
  // is taken.
  layout->activate();
  if (design_.border == Border::Sizable) {
    widget_->resize(widget_->sizeHint());
  } else {
    widget_->setFixedSize(widget_->sizeHint());
  }
  placeOnScreen();
}

// Containers are built before what they hold, whatever their order in the table.
void Window::buildControl(Control& control, std::vector<bool>& built) {
  const auto position =
      std::size_t(std::find_if(controls_.begin(), controls_.end(),
                               [&](const auto& c) { return c.get() == &control; }) -
                  controls_.begin());
  if (built[position]) return;
  // Marked before the container is built, so containers that name each other do not recurse for
  // ever. A button with tab index 0 in a frame with 5 builds the frame first; the frame's own turn
  // then returns above.
  built[position] = true;
  if (Control* container = findContainer(control)) buildControl(*container, built);
  QWidget* parent = parentOf(control);
  if (control.kind() == Kind::Menu) {
    control.buildMenu(parent, holdsItems(control), *guard_);
  } else {
    control.build(parent, *guard_);
  }
}

QWidget* Window::parentOf(const Control& control) {
  if (Control* container = findContainer(control)) return container->widget();
  if (control.kind() != Kind::Menu) return client_;
  if (!menuBar_) menuBar_ = new QMenuBar(widget_);
  return menuBar_;
}

bool Window::holdsItems(const Control& control) const {
  return std::any_of(controls_.begin(), controls_.end(),
                     [&](const auto& c) { return c->design().container == control.name(); });
}

// Null when the design names no container; a name that matches no control throws from control().
Control* Window::findContainer(const Control& control) {
  if (control.design().container.empty()) return nullptr;
  return &this->control(control.design().container);
}

// A disabled window takes no input but shows its controls as they are, not greyed: its
// controls refuse clicks (see Control::reachable) and none takes the focus.
void Window::shieldFromInput() {
  widget_->setAttribute(Qt::WA_ShowWithoutActivating);
  for (auto& control : controls_)
    if (control->widget()) control->widget()->setFocusPolicy(Qt::NoFocus);
}

void Window::placeOnScreen() {
  if (design_.placement == Placement::Designed) {
    widget_->move(views::pixels(design_.left), views::pixels(design_.top));
    return;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // move() places the frame, title bar included, so the frame rectangle is what is centred.
  QRect frame = widget_->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  widget_->move(frame.topLeft());
}

// By tab index; controls without one follow in table order, menu items among them.
std::vector<Control*> Window::keyboardOrder() const {
  std::vector<std::pair<long, Control*>> keyed;
  long position = 0;
  for (const auto& control : controls_) {
    const int tabIndex = control->design().tabIndex;
    // Tab indexes -1, 2 and 0 give the keys 100000, 2 and 0, so the order is third, second, first.
    // An index must stay below 100000 to come before the controls without one, and the stable sort
    // keeps table order for equal keys.
    keyed.emplace_back(tabIndex >= 0 ? tabIndex : 100000 + position++, control.get());
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Control*> order;
  for (const auto& [key, control] : keyed) order.push_back(control);
  return order;
}

void Window::show() {
  if (widget_->isVisible()) {
    widget_->raise();
    widget_->activateWindow();
  }
  widget_->show();
  notify({.type = WindowEvent::Type::Show, .window = name()});
  // A running command has not returned to the event loop, so pending events such as painting are
  // handled here; user input is held back so that no click is handled in the middle of the
  // command.
  if (commandRunning()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Window::hide() {
  if (!widget_->isVisible()) return;
  widget_->hide();
  notify({.type = WindowEvent::Type::Hide, .window = name()});
}

void Window::unload() {
  detail::retire(name());
}

void Window::minimize() {
  widget_->showMinimized();
}

bool Window::visible() const {
  return widget_->isVisible();
}

void Window::setMousePointer(int pointer) {
  mousePointer_ = pointer;
  if (pointer == kDefaultPointer) {
    widget_->unsetCursor();
  } else {
    widget_->setCursor(cursorShape(pointer));
  }
  notify({.type = WindowEvent::Type::Pointer, .window = name(), .value = pointer});
}

Control* Window::find(std::string_view name) {
  for (auto& control : controls_)
    if (control->name() == name) return control.get();
  return nullptr;
}

Control* Window::focused() const {
  // The nearest control up from the focus: an editable combo box passes its focus to the
  // line inside it.
  for (const QWidget* shown = widget_->focusWidget(); shown && shown != widget_;
       shown = shown->parentWidget()) {
    for (const auto& control : controls_)
      if (control->widget() == shown) return control.get();
  }
  return nullptr;
}

Control& Window::control(std::string_view name) {
  if (Control* found = find(name)) return *found;
  throw Failure("The window " + this->name() + " has no control " + std::string(name));
}

// Takes the first button in table order that has the role; the flag on another kind of control is
// ignored.
Control* Window::buttonWhere(bool ControlDesign::*role) {
  for (auto& control : controls_)
    if (control->design().*role && control->kind() == Kind::Button) return control.get();
  return nullptr;
}

bool Window::pressDefault() {
  Control* button = buttonWhere(&ControlDesign::isDefault);
  if (!button) return false;
  button->click();
  // True says that a button has the role, not that its click did anything, so Enter goes no
  // further even if the click is refused.
  return true;
}

bool Window::pressCancel() {
  Control* button = buttonWhere(&ControlDesign::isCancel);
  if (!button) return false;
  button->click();
  return true;
}

void Window::closeBox() {
  if (design_.main) {
    endProgram();
  } else {
    unload();
  }
}

}  // namespace platform::ui
