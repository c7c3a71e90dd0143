#include <gmock/gmock.h>

#include <QApplication>
#include <QWidget>

#include <map>
#include <set>

#include "tests/wallsections/designer_fixture.h"
#include "wallsections/designer.h"

namespace {

namespace ui = platform::ui;
namespace designer = wallsections::designer;
using ::testing::ElementsAre;

TEST_F(DesignerTest, GridPlacesEachBoxAtItsDesignerColumnAndRow) {
  struct Place {
    int column, row;
    std::string_view box;
    int left, top;
  };
  const Place places[] = {
      {1, 1, "Text1", 3480, 4050},    {1, 5, "Text8", 3480, 5700},   {1, 10, "Text9", 3480, 7710},
      {2, 1, "Text14", 4800, 4050},   {4, 9, "Text40", 7560, 7380},  {5, 1, "Text80", 8880, 4050},
      {5, 6, "Text74", 8880, 6030},   {6, 4, "Text70", 10200, 5025}, {7, 8, "Text56", 11640, 7035},
      {8, 10, "Text42", 12960, 7710},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(std::string(p.box));
    const ui::Control& box = designer::box(p.column, p.row);
    EXPECT_EQ(box.name(), p.box);
    EXPECT_EQ(box.design().place.left, p.left);
    EXPECT_EQ(box.design().place.top, p.top);
  }
  std::set<std::string_view> boxes;
  for (int column = 1; column <= designer::kColumns; ++column)
    for (int row = 1; row <= designer::kRows; ++row)
      boxes.insert(designer::box(column, row).name());
  EXPECT_EQ(boxes.size(), 80u);

  const std::pair<int, std::string_view> headers[] = {
      {1, "Label1"}, {4, "Label4"}, {5, "Label8"}, {8, "Label5"}};
  for (const auto& [column, label] : headers) {
    EXPECT_EQ(designer::header(column).name(), label);
    EXPECT_EQ(designer::header(column).text(), "No section");
  }
  EXPECT_EQ(designer::header(5).design().place.left, 8640);
}

TEST_F(DesignerTest, ButtonsCarryTheirDesignedCaptionsAndPlaces) {
  struct Designed {
    std::string_view name, caption;
    int left, top, width;
  };
  const Designed controls[] = {
      {"Command1", "OK", 720, 2880, 975},           {"Command2", "Close", 1800, 2880, 975},
      {"Command3", "Next >>", 1800, 3360, 975},     {"Command4", "<<back", 720, 3360, 975},
      {"Check1", "apply to all", 3360, 3240, 1215},
  };
  ui::Window& window = ui::window(designer::kWindow);
  EXPECT_EQ(window.caption(), "Section Designer");
  for (const Designed& c : controls) {
    SCOPED_TRACE(std::string(c.name));
    const ui::Control& control = window.control(c.name);
    EXPECT_EQ(control.text(), c.caption);
    EXPECT_EQ(control.design().place.left, c.left);
    EXPECT_EQ(control.design().place.top, c.top);
    EXPECT_EQ(control.design().place.width, c.width);
  }
}

TEST_F(DesignerTest, KeyboardVisitsTheBoxesByNumberThenTheButtonsAndStartsInTheFirstBox) {
  ui::Window& window = ui::window(designer::kWindow);
  std::map<const QWidget*, std::string_view> names;
  for (const auto& control : window.controls()) names[control->widget()] = control->name();
  window.show();
  QApplication::processEvents();
  ASSERT_EQ(window.widget().focusWidget(), designer::box(1, 1).widget());

  std::vector<std::string_view> order;
  QWidget* w = window.widget().focusWidget();
  for (int step = 0; step < 1000 && order.size() < 85; ++step, w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && names.contains(w)) order.push_back(names[w]);
  ASSERT_EQ(order.size(), 85u);
  for (int n = 1; n <= 80; ++n) EXPECT_EQ(order[n - 1], "Text" + std::to_string(n));
  EXPECT_THAT(std::vector(order.begin() + 80, order.end()),
              ElementsAre("Command1", "Command2", "Command3", "Command4", "Check1"));
}

TEST_F(DesignerTest, ApplyToAllCopiesColumnOneOnEveryClickAndTouchesNothingElse) {
  const std::string_view firstColumn[] = {"12", "", " 16 ", "ab", "0.25", "x", "", "3", "4", "5"};
  for (int row = 1; row <= 10; ++row) type(1, row, firstColumn[row - 1]);
  for (int column = 2; column <= 8; ++column)
    for (int row = 1; row <= 10; ++row) type(column, row, "old");

  click("Check1");  // ticks
  for (int column = 2; column <= 8; ++column)
    for (int row = 1; row <= 10; ++row) EXPECT_EQ(boxText(column, row), firstColumn[row - 1]);
  EXPECT_EQ(ui::control("frmSecWall.Check1").value(), 1);

  type(1, 1, "20");
  click("Check1");  // clears, and copies the newer text all the same
  EXPECT_EQ(ui::control("frmSecWall.Check1").value(), 0);
  for (int column = 2; column <= 8; ++column) EXPECT_EQ(boxText(column, 1), "20");
  for (int column = 1; column <= 8; ++column) EXPECT_EQ(headerText(column), "No section");
  EXPECT_EQ(boxText(1, 3), " 16 ");
}

TEST_F(DesignerTest, CloseHidesTheDesignerAndKeepsItsContents) {
  click("Check1");
  type(3, 2, "typed");
  ui::window(designer::kWindow).show();
  trace.clear();
  click("Command2");
  EXPECT_THAT(trace, ElementsAre("hide frmSecWall"));
  EXPECT_EQ(boxText(3, 2), "typed");
  EXPECT_EQ(ui::control("frmSecWall.Check1").value(), 1);
}

}  // namespace
