/*
 * Translates a window design into Qt terms and backs the widgets that show it. Free functions turn
 * twips, colours, fonts and alignments into their Qt counterparts, and the painting code takes its
 * pens, fonts and rectangles from them. The widgets decide little themselves: clicks, keys and the
 * close box are passed to the Control or Window behind them. Those pointers may be null, so each
 * handler tests its pointer before using it.
 */
#include "platform/ui/views.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <algorithm>
#include <cmath>

namespace platform::ui::views {

int pixels(int twips) {
  return static_cast<int>(std::lround(twips / double(kTwipsPerPixel)));
}

// Position and size are rounded separately: a left of 10.4 pixels and a width of 10.4 give 10 and
// 10, a right edge at 20 although 20.8 would round to 21.
QRect pixels(const Rect& place) {
  return {pixels(place.left), pixels(place.top), pixels(place.width), pixels(place.height)};
}

// No value means the platform's own colour: callers then use WindowText for a pen or leave a
// background as it is.
std::optional<QColor> qcolour(const Colour& colour, const QPalette& palette) {
  switch (colour.source) {
    case Colour::Source::Platform:
      return std::nullopt;
    case Colour::Source::Workspace:
      return palette.color(QPalette::Mid);
    case Colour::Source::HighlightText:
      return palette.color(QPalette::HighlightedText);
    case Colour::Source::Fixed:
      return QColor::fromRgb(colour.rgb);
  }
  return std::nullopt;
}

// Only what the design sets replaces the base, so a text with just a point size keeps the window's
// family.
QFont qfont(const Font& design, const QFont& base) {
  QFont result = base;
  if (!design.family.empty()) result.setFamily(QString::fromUtf8(design.family));
  if (design.points > 0) result.setPointSizeF(design.points);
  if (design.bold) result.setBold(true);
  return result;
}

// Debian's fonts-wine: Tahoma and MS Sans Serif with the metrics of the originals.
void loadDesignedFonts() {
  static QPointer<QCoreApplication> loadedFor;
  // The QPointer empties when its application is destroyed, so a later application loads the fonts
  // again even at the same address.
  if (loadedFor == QCoreApplication::instance()) return;
  loadedFor = QCoreApplication::instance();
  for (const char* file : {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf"})
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") + file);
}

namespace {

class DesignedStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
        return 13;
      case PM_CheckBoxLabelSpacing:
      case PM_RadioButtonLabelSpacing:
        return 4;
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }
};

}  // namespace

QStyle* designedStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new DesignedStyle;
    // The application owns the style, because a widget does not take ownership of the style it is
    // given.
    style->setParent(QCoreApplication::instance());
  }
  return style;
}

Qt::Alignment alignment(Align align) {
  switch (align) {
    case Align::Left:
      return Qt::AlignLeft | Qt::AlignTop;
    case Align::Centre:
      return Qt::AlignHCenter | Qt::AlignTop;
    case Align::Right:
      return Qt::AlignRight | Qt::AlignTop;
  }
  return Qt::AlignLeft | Qt::AlignTop;
}

// Qt's own toggling is not called, so the tick changes only if the control's click changes it.
void CheckView::nextCheckState() {
  if (control) control->click();
}

void OptionView::nextCheckState() {
  if (control) control->click();
}

void ClickView::mouseReleaseEvent(QMouseEvent* event) {
  if (control && event->button() == Qt::LeftButton && rect().contains(event->pos()))
    control->click();
}

LineView::LineView(const LineEnds& ends, QWidget* parent) : QWidget(parent) {
  const QPoint a(pixels(ends.x1), pixels(ends.y1));
  const QPoint b(pixels(ends.x2), pixels(ends.y2));
  const QPoint topLeft(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
  // The extra pixel keeps both ends inside: x from 10 to 30 needs 21 pixels. The ends may come in
  // any order, (30, 5) and (10, 20) giving the corner (10, 5) and the local points (20, 0) and (0,
  // 15).
  setGeometry(QRect(topLeft, QSize(std::abs(a.x() - b.x()) + 1, std::abs(a.y() - b.y()) + 1)));
  from_ = a - topLeft;
  to_ = b - topLeft;
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawLine(from_, to_);
}

QValidator::State LengthLimit::validate(QString& input, int&) const {
  return input.size() <= limit_ ? Acceptable : Invalid;
}

ClientView::ClientView(const WindowDesign& design, QWidget* parent)
    : QWidget(parent), design_(design) {}

void ClientView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Strokes go first so that the words lie over them; their width is already in pixels, while
  // their ends are in twips.
  for (const PictureLine& line : design_.pictureLines) {
    QPen pen(qcolour(line.colour, palette()).value_or(palette().color(QPalette::WindowText)));
    pen.setWidth(line.pixels);
    painter.setPen(pen);
    painter.drawLine(pixels(line.ends.x1), pixels(line.ends.y1), pixels(line.ends.x2),
                     pixels(line.ends.y2));
  }
  for (const PictureText& text : design_.pictureTexts) {
    painter.setFont(qfont(text.font, QWidget::font()));
    painter.setPen(qcolour(text.colour, palette()).value_or(palette().color(QPalette::WindowText)));
    painter.drawText(pixels(text.place), int(alignment(text.align)) | Qt::TextWordWrap,
                     QString::fromUtf8(text.text));
  }
}

void WindowView::closeEvent(QCloseEvent* event) {
  // Refused whatever follows, so Qt does not hide the window by itself; closeBox decides what
  // closing means.
  event->ignore();
  if (window_) window_->closeBox();
}

void WindowView::keyPressEvent(QKeyEvent* event) {
  if (!window_) return QWidget::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Escape:
      if (window_->pressCancel()) return;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (window_->pressDefault()) return;
      break;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace platform::ui::views
