/*
 * Keeps a control's text, value, enabled and visible state in the Control itself and copies it to
 * a Qt widget or menu action, so the state can be read and changed before a widget exists. Typing
 * and clicks by the user go through the same setters as changes by the program: the new state is
 * stored, refresh() shows it, then fire() looks up the bound handler by name and runs it. Handlers
 * therefore see the new state. Until build() or buildMenu() has run, refresh() has nothing to
 * update and returns.
 */
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/ui/internal.h"
#include "platform/ui/ui.h"
#include "platform/ui/views.h"

namespace platform::ui {

namespace {

bool holdsText(Kind kind) {
  return kind == Kind::TextBox || kind == Kind::ComboBox;
}

// Boxes and labels tell of every change of their text.
bool tellsChange(Kind kind) {
  return holdsText(kind) || kind == Kind::Label;
}

// A string_view need not end in a null character, so the length is passed along with the bytes.
QString qt(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The value indexes the table, so it must be 0, 1 or 2, in a design too. A cast would not do: Qt
// numbers PartiallyChecked 1 and Checked 2, so 1 would show as the grey state.
Qt::CheckState checkState(int value) {
  static constexpr Qt::CheckState states[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
  return states[value];
}

// The picture words stand in for the caption of a picture button or image.
QString shownCaption(const ControlDesign& design, const std::string& caption) {
  return caption.empty() ? qt(design.face) : QString::fromStdString(caption);
}

// Widgets paint their background and text from different palette roles (a line edit from Base and
// Text, a push button from Button and ButtonText), so one designed colour is set in several. When
// qcolour() yields none, the palette keeps its own.
void applyLook(QWidget& widget, const ControlDesign& design) {
  widget.setFont(views::qfont(design.font, widget.font()));
  QPalette palette = widget.palette();
  if (auto background = views::qcolour(design.background, palette)) {
    palette.setColor(QPalette::Window, *background);
    palette.setColor(QPalette::Button, *background);
    palette.setColor(QPalette::Base, *background);
    // Without this a plain widget such as a label does not paint its Window colour.
    widget.setAutoFillBackground(true);
  }
  if (auto foreground = views::qcolour(design.foreground, palette)) {
    palette.setColor(QPalette::WindowText, *foreground);
    palette.setColor(QPalette::ButtonText, *foreground);
    palette.setColor(QPalette::Text, *foreground);
  }
  widget.setPalette(palette);
}

}  // namespace

// The design is held by reference and must outlive the control. The changeable state is copied
// from it, so a newly made control starts from the designed values.
Control::Control(Window& window, const ControlDesign& design)
    : window_(window),
      design_(design),
      text_(design.caption),
      value_(design.value),
      enabled_(design.enabled),
      visible_(design.visible) {}

Control::~Control() {
  detach();
}

// The view holds a raw pointer back to this control; clearing it keeps later events of a surviving
// widget from reaching a destroyed object. A control without a widget passes, since a cast of null
// gives null.
void Control::detach() {
  if (auto* view = dynamic_cast<views::ControlView*>(widget_)) view->control = nullptr;
}

// The lambdas capture `this`, so they are connected with guard as context: destroying guard ends
// the connections. Menu entries are made by buildMenu() instead.
void Control::build(QWidget* parent, QObject& guard) {
  switch (design_.kind) {
    case Kind::Button: {
      auto* button = new QPushButton(parent);
      QObject::connect(button, &QPushButton::clicked, &guard, [this] { click(); });
      button->setDefault(design_.isDefault);
      widget_ = button;
      break;
    }
    case Kind::CheckBox: {
      auto* check = new views::CheckView(parent);
      // Lets the box show the third state, value 2.
      check->setTristate(true);
      check->setStyle(views::designedStyle());
      check->control = this;
      widget_ = check;
      break;
    }
    case Kind::Option: {
      auto* option = new views::OptionView(parent);
      // Qt would group by parent widget and refuse to uncheck the selected button. selectOption()
      // does the grouping, and value 0 must be able to clear a button.
      option->setAutoExclusive(false);
      option->setStyle(views::designedStyle());
      option->control = this;
      widget_ = option;
      break;
    }
    case Kind::TextBox: {
      auto* box = new QLineEdit(parent);
      if (design_.maxLength > 0) box->setValidator(new views::LengthLimit(design_.maxLength, box));
      box->setAlignment(views::alignment(design_.align) & Qt::AlignHorizontal_Mask);
      // textEdited comes from the user's edits only, not from setText(), so text set by refresh()
      // does not return as typing.
      QObject::connect(box, &QLineEdit::textEdited, &guard,
                       [this](const QString& text) { type(text.toStdString()); });
      widget_ = box;
      break;
    }
    case Kind::ComboBox: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(true);
      for (std::string_view item : design_.items) combo->addItem(qt(item));
      // Adding the first item makes it current and puts it in the edit field. This undoes that,
      // and comes before the connection so that it does not count as typing.
      combo->setCurrentIndex(-1);
      QObject::connect(combo, &QComboBox::editTextChanged, &guard,
                       [this](const QString& text) { type(text.toStdString()); });
      widget_ = combo;
      break;
    }
    case Kind::Label:
    case Kind::Image: {
      auto* label = new views::ClickView(parent);
      label->setWordWrap(true);
      label->setAlignment(design_.kind == Kind::Image ? Qt::AlignCenter
                                                      : views::alignment(design_.align));
      label->control = this;
      widget_ = label;
      break;
    }
    case Kind::Frame:
      widget_ = new QGroupBox(parent);
      break;
    case Kind::Line:
      widget_ = new views::LineView(design_.ends, parent);
      break;
    case Kind::Menu:
      return;
  }
  // A line gets its position from its ends, which its view was given above.
  if (design_.kind != Kind::Line) widget_->setGeometry(views::pixels(design_.place));
  applyLook(*widget_, design_);
  refresh();
}

// An entry that holds items becomes a submenu of the menu bar or menu above it; one without
// becomes an action that clicks. The parent must be a QMenuBar or a QMenu, as the cast relies on
// it. Both set action_, through which refresh() updates them.
void Control::buildMenu(QWidget* parent, bool holdsItems, QObject& guard) {
  if (holdsItems) {
    auto* menu = new QMenu(parent);
    if (auto* bar = qobject_cast<QMenuBar*>(parent)) {
      bar->addMenu(menu);
    } else {
      static_cast<QMenu*>(parent)->addMenu(menu);
    }
    widget_ = menu;
    action_ = menu->menuAction();
  } else {
    action_ = new QAction(parent);
    if (!design_.shortcut.empty()) action_->setShortcut(QKeySequence(qt(design_.shortcut)));
    parent->addAction(action_);
    QObject::connect(action_, &QAction::triggered, &guard, [this] { click(); });
  }
  refresh();
}

void Control::refresh() {
  // Tested first because a submenu has a widget as well: its title and state belong to the action,
  // and showing the QMenu itself would open it.
  if (action_) {
    action_->setText(QString::fromStdString(text_));
    action_->setEnabled(enabled_);
    action_->setVisible(visible_);
    return;
  }
  if (!widget_) return;
  // setEditText() emits editTextChanged, which would call type() from within the refresh.
  const QSignalBlocker blocker(widget_);
  switch (design_.kind) {
    case Kind::Button:
      static_cast<QPushButton*>(widget_)->setText(shownCaption(design_, text_));
      break;
    case Kind::CheckBox:
    case Kind::Option: {
      auto* button = static_cast<QAbstractButton*>(widget_);
      button->setText(QString::fromStdString(text_));
      if (auto* check = dynamic_cast<QCheckBox*>(button)) {
        check->setCheckState(checkState(value_));
      } else {
        button->setChecked(value_ != 0);
      }
      break;
    }
    case Kind::TextBox: {
      auto* box = static_cast<QLineEdit*>(widget_);
      // While the user types, the box already shows the text; setting it again would move the
      // cursor to the end.
      if (box->text().toStdString() != text_) box->setText(QString::fromStdString(text_));
      break;
    }
    case Kind::ComboBox: {
      auto* combo = static_cast<QComboBox*>(widget_);
      if (combo->currentText().toStdString() != text_)
        combo->setEditText(QString::fromStdString(text_));
      break;
    }
    case Kind::Label:
    case Kind::Image:
      static_cast<QLabel*>(widget_)->setText(shownCaption(design_, text_));
      break;
    case Kind::Frame:
      static_cast<QGroupBox*>(widget_)->setTitle(QString::fromStdString(text_));
      break;
    case Kind::Line:
    case Kind::Menu:
      break;
  }
  widget_->setEnabled(enabled_);
  widget_->setVisible(visible_);
}

// Equal text stops here, so a Change handler that sets the same text again does not loop.
void Control::setText(std::string_view text) {
  if (text_ == text) return;
  text_ = text;
  refresh();
  if (tellsChange(design_.kind)) fire(Event::Change);
}

// Any non-zero value selects an option button: 5 on a cleared one stores 1. Selecting it again, or
// clearing it with 0, runs no handler.
void Control::setValue(int value) {
  switch (design_.kind) {
    case Kind::CheckBox:
      if (value < 0 || value > 2)
        throw Failure("A check box takes 0, 1 or 2, not " + std::to_string(value));
      if (value == value_) return;
      value_ = value;
      refresh();
      fire(Event::Click);
      return;
    case Kind::Option:
      if (value == 0) {
        value_ = 0;
        refresh();
      } else if (value_ == 0) {
        selectOption();
      }
      return;
    default:
      throw Failure(window_.name() + "." + name() + " has no value");
  }
}

// A group is the option buttons with the same container name. The others are cleared directly,
// without their Click: with A at 1 and B at 0, selecting B sets A to 0, then B to 1, then runs
// only B's Click.
void Control::selectOption() {
  for (const auto& other : window_.controls()) {
    if (other.get() == this || other->kind() != Kind::Option ||
        other->design().container != design_.container || other->value_ == 0)
      continue;
    other->value_ = 0;
    other->refresh();
  }
  value_ = 1;
  refresh();
  fire(Event::Click);
}

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  refresh();
}

void Control::setVisible(bool visible) {
  visible_ = visible;
  refresh();
}

// Walks outwards from the control through its frames or menus, so one hidden or disabled container
// makes everything inside it unreachable. It reads the stored flags, not the widgets.
bool Control::reachable() const {
  if (!window_.visible() || !window_.design().enabled) return false;
  for (const Control* c = this; c; c = window_.findContainer(*c)) {
    if (!c->visible_ || !c->enabled_) return false;
  }
  return true;
}

void Control::click() {
  if (!reachable()) return;
  switch (design_.kind) {
    case Kind::CheckBox:
      setValue(value_ == 0 ? 1 : 0);
      return;
    case Kind::Option:
      setValue(1);
      return;
    case Kind::TextBox:
    case Kind::ComboBox:
    case Kind::Line:
      return;
    default:
      fire(Event::Click);
  }
}

// The limit is applied after conversion to QString, so it counts UTF-16 units and not UTF-8 bytes:
// with a limit of 3, "éabc" becomes "éab", which is four bytes.
void Control::type(std::string_view text) {
  if (!holdsText(design_.kind)) throw Failure(window_.name() + "." + name() + " takes no typing");
  QString typed = qt(text);
  if (design_.maxLength > 0) typed.truncate(design_.maxLength);
  setText(typed.toStdString());
}

void Control::focus() {
  if (!widget_) return;
  widget_->setFocus(Qt::OtherFocusReason);
  if (auto* box = qobject_cast<QLineEdit*>(widget_)) box->selectAll();
  if (auto* combo = qobject_cast<QComboBox*>(widget_)) combo->lineEdit()->selectAll();
}

// The lookup is made at each event, so a handler bound after the control was built is found too.
void Control::fire(Event event) {
  const Handler* handler = detail::findHandler(window_.name(), name(), event);
  if (!handler) return;
  const Handler running = *handler;  // the handler may bind anew while it runs
  runHandler(running);
}

}  // namespace platform::ui
