#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QValidator>
#include <QWidget>
#include <optional>

#include "platform/ui/design.h"
#include "platform/ui/ui.h"

// The Qt widgets that show windows and controls. Each keeps a pointer back to what it
// shows, cleared when the window is discarded (its widgets may outlive it briefly).
namespace platform::ui::views {

int pixels(int twips);
QRect pixels(const Rect& place);
std::optional<QColor> qcolour(const Colour& colour, const QPalette& palette);
QFont qfont(const Font& design, const QFont& base);
// Adds the metric-compatible copies of the designed fonts to the application's fonts,
// once for each application.
void loadDesignedFonts();
// The look of check boxes and option buttons as designed: a 13-pixel box and the caption
// 4 pixels beside it. One for each application.
QStyle* designedStyle();
Qt::Alignment alignment(Align align);

struct ControlView {
  Control* control = nullptr;
};

// A check box whose every change of value goes through its control.
class CheckView : public QCheckBox, public ControlView {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override;
};

// An option button that the control selects; groups are the control's own affair.
class OptionView : public QRadioButton, public ControlView {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void nextCheckState() override;
};

// A label or image that runs its control's Click.
class ClickView : public QLabel, public ControlView {
 public:
  using QLabel::QLabel;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// A line shape drawn between two points of its parent.
class LineView : public QWidget {
 public:
  LineView(const LineEnds& ends, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPoint from_, to_;
};

// Cuts typed text at the box's length limit; text set by the program is not validated.
class LengthLimit : public QValidator {
 public:
  LengthLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  State validate(QString& input, int& position) const override;

 private:
  int limit_;
};

// The client area: the background picture's words and strokes behind the controls.
class ClientView : public QWidget {
 public:
  ClientView(const WindowDesign& design, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const WindowDesign& design_;
};

// The top-level window: its close box, Enter and Esc go to the window.
class WindowView : public QWidget {
 public:
  explicit WindowView(Window& window) : window_(&window) {}
  void detach() { window_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Window* window_;
};

}  // namespace platform::ui::views
