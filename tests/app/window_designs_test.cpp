#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOption>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/ui/ui.h"
#include "platform/ui/views.h"
#include "tests/ui/qt_environment.h"

// What every window of the program must satisfy, as designed and as drawn: its controls
// stand inside the window and the frame that hold them, no two share a tab index, and
// every caption shows whole in the font it is drawn in.
namespace {

namespace ui = platform::ui;
namespace views = platform::ui::views;
using ui::Kind;

std::vector<std::string> programWindows() {
  app::registerWindows();
  std::vector<std::string> names = ui::windowNames();
  ui::clearRegistry();
  return names;
}

std::string describe(const ui::Rect& place) {
  std::ostringstream out;
  out << "(" << place.left << ", " << place.top << ", " << place.width << " x " << place.height
      << ")";
  return out.str();
}

bool inside(const ui::Rect& place, const ui::Rect& area) {
  return place.left >= 0 && place.top >= 0 && place.width >= 0 && place.height >= 0 &&
         place.left + place.width <= area.width && place.top + place.height <= area.height;
}

// A line's two ends as the corners of a rectangle.
ui::Rect spanOf(const ui::LineEnds& ends) {
  return {std::min(ends.x1, ends.x2), std::min(ends.y1, ends.y2), std::abs(ends.x1 - ends.x2),
          std::abs(ends.y1 - ends.y2)};
}

QString qt(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// What the user reads: trailing blanks take no room that matters.
QString shownText(const QString& text) {
  QString shown = text;
  while (shown.endsWith(' ')) shown.chop(1);
  return shown;
}

// The room the style leaves a button's, check box's or option button's caption.
QRect captionRoom(const QAbstractButton& button, Kind kind) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  const QStyle::SubElement element = kind == Kind::Button     ? QStyle::SE_PushButtonContents
                                     : kind == Kind::CheckBox ? QStyle::SE_CheckBoxContents
                                                              : QStyle::SE_RadioButtonContents;
  return button.style()->subElementRect(element, &option, &button);
}

// Whether a one-line caption's letters lie inside `room`, to the nearest pixel.
bool fitsOnOneLine(const QFont& font, const QRect& room, const QString& text) {
  const QFontMetricsF metrics(font);
  return std::lround(metrics.horizontalAdvance(text)) <= room.width() &&
         std::lround(metrics.tightBoundingRect(text).height()) <= room.height();
}

// Whether the letters of `text`, wrapped at word ends from the top as labels and picture
// words are, lie inside `room`, to the nearest pixel.
bool wrapsInto(const QFont& font, const QRect& room, const QString& text) {
  const QFontMetricsF metrics(font);
  const QRectF lines = metrics.boundingRect(QRectF(0, 0, room.width(), 1e6),
                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  const double lettersEnd = lines.height() - metrics.height() + metrics.ascent() +
                            std::max(0.0, metrics.tightBoundingRect(text).bottom());
  return std::lround(lines.width()) <= room.width() && std::lround(lettersEnd) <= room.height();
}

// Whether the control's caption shows whole, as its widget draws it.
bool captionFits(const ui::Control& control) {
  const QWidget* widget = control.widget();
  switch (control.kind()) {
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::Option: {
      const auto& button = static_cast<const QAbstractButton&>(*widget);
      const QString text = shownText(button.text());
      return text.isEmpty() ||
             fitsOnOneLine(widget->font(), captionRoom(button, control.kind()), text);
    }
    case Kind::Label:
    case Kind::Image: {
      const auto& label = static_cast<const QLabel&>(*widget);
      return wrapsInto(widget->font(), label.contentsRect(), shownText(label.text()));
    }
    case Kind::Frame: {
      const auto& frame = static_cast<const QGroupBox&>(*widget);
      QStyleOptionGroupBox option;
      option.initFrom(&frame);
      option.text = frame.title();
      option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      const QRect label = frame.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                        QStyle::SC_GroupBoxLabel, &frame);
      return frame.rect().contains(label);
    }
    default:
      return true;  // boxes hold what is typed; lines and menu items have no caption to fit
  }
}

// Controls that the windows' designs put out of view on purpose: they exist for the
// program but the user never sees them.
bool designedOutOfView(std::string_view window, std::string_view control) {
  static const std::set<std::pair<std::string_view, std::string_view>> kOutOfView = {
      {"Form7", "Command1"},  // below the client area
      {"Form11", "Option1"},  // beyond the right edge
  };
  return kOutOfView.contains({window, control});
}

// The program's own registration: every window, and every handler bound to a control that
// its window's design holds.
TEST(ProgramRegistration, RegistersEveryWindowAndBindsEveryHandler) {
  EXPECT_NO_THROW(app::registerWindows());
  EXPECT_TRUE(ui::isRegistered("Form1"));
  resetUi();
}

class WindowDesignTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { app::registerWindows(); }
  void TearDown() override { resetUi(); }

  ui::Window& window() const { return ui::window(GetParam()); }
  const ui::WindowDesign& design() const { return window().design(); }

  // The client area, or the frame that holds the control, from its own top-left corner.
  ui::Rect areaHolding(const ui::ControlDesign& control) const {
    if (control.container.empty()) return {0, 0, design().width, design().height};
    const ui::Rect& frame = window().control(control.container).design().place;
    return {0, 0, frame.width, frame.height};
  }
};

TEST_P(WindowDesignTest, IsDrawnInTheFontItWasDesignedIn) {
  const QFont font = window().widget().font();
  EXPECT_EQ(QFontInfo(font).family().toStdString(), design().font.family);
  EXPECT_DOUBLE_EQ(font.pointSizeF(), design().font.points);
}

TEST_P(WindowDesignTest, ControlsAndPictureWordsStandInsideTheirWindowAndFrame) {
  for (const ui::ControlDesign& control : design().controls) {
    if (control.kind == Kind::Menu) continue;
    const ui::Rect place = control.kind == Kind::Line ? spanOf(control.ends) : control.place;
    const ui::Rect area = areaHolding(control);
    EXPECT_EQ(inside(place, area), !designedOutOfView(GetParam(), control.name))
        << control.name << " at " << describe(place) << " in " << describe(area);
  }
  const ui::Rect client{0, 0, design().width, design().height};
  for (const ui::PictureText& text : design().pictureTexts)
    EXPECT_TRUE(inside(text.place, client)) << text.text << " at " << describe(text.place);
}

TEST_P(WindowDesignTest, NoTwoControlsShareATabIndex) {
  std::map<int, std::string_view> holders;
  for (const ui::ControlDesign& control : design().controls) {
    if (control.tabIndex < 0) continue;
    const auto [held, added] = holders.emplace(control.tabIndex, control.name);
    EXPECT_TRUE(added) << control.name << " and " << held->second << " share tab index "
                       << control.tabIndex;
  }
}

TEST_P(WindowDesignTest, EveryCaptionShowsWholeInTheFontItIsDrawnIn) {
  for (const auto& control : window().controls()) {
    if (!control->widget()) continue;
    EXPECT_TRUE(captionFits(*control))
        << control->name() << " \"" << control->widget()->property("text").toString().toStdString()
        << "\" in " << describe(control->design().place) << ", font "
        << QFontInfo(control->widget()->font()).family().toStdString();
  }
  const QFont windowFont = window().widget().font();
  for (const ui::PictureText& text : design().pictureTexts) {
    const QFont font = views::qfont(text.font, windowFont);
    EXPECT_TRUE(wrapsInto(font, views::pixels(text.place), qt(text.text)))
        << "picture words \"" << text.text << "\" in " << describe(text.place);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowDesignTest, ::testing::ValuesIn(programWindows()),
                         [](const auto& info) { return info.param; });

}  // namespace
