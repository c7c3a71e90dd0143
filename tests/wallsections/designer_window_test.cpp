/*
 * Checks the section designer window, both as it is laid out and as it reacts to clicks. Controls
 * are reached by grid position through box and header, or by name through the window, and the
 * fixture's type, click and boxText stand in for the user. The first three tests read geometry,
 * captions and focus order, while the last two fill boxes, click, and compare contents, tick state
 * and the recorded trace.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <map>
#include <set>

#include "tests/wallsections/designer_fixture.h"
#include "wallsections/designer.h"

namespace {

namespace ui = platform::ui;
namespace designer = wallsections::designer;
using ::testing::ElementsAre;

TEST_F(DesignerTest, GridStandsInColumnsAndRowsUnderTheirHeaders) {
  // Box numbers do not follow the grid: column 5 starts with Text80 and column 8 ends with Text42.
  // These samples pin the mapping, because the geometry checks below hold whatever the boxes are
  // called.
  const std::pair<int, int> boxes[] = {{1, 1}, {1, 5}, {1, 10}, {2, 1}, {4, 9},
                                       {5, 1}, {5, 6}, {6, 4},  {7, 8}, {8, 10}};
  const std::string_view names[] = {"Text1",  "Text8",  "Text9",  "Text14", "Text40",
                                    "Text80", "Text74", "Text70", "Text56", "Text42"};
  for (std::size_t i = 0; i < std::size(boxes); ++i)
    EXPECT_EQ(designer::box(boxes[i].first, boxes[i].second).name(), names[i]);

  auto place = [](const ui::Control& control) { return control.design().place; };
  std::set<std::string_view> all;
  for (int column = 1; column <= designer::kColumns; ++column) {
    const ui::Rect header = place(designer::header(column));
    for (int row = 1; row <= designer::kRows; ++row) {
      SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(row));
      const ui::Rect at = place(designer::box(column, row));
      all.insert(designer::box(column, row).name());
      EXPECT_EQ(at.left, place(designer::box(column, 1)).left);
      EXPECT_EQ(at.top, place(designer::box(1, row)).top);
      if (column > 1) {
        EXPECT_GE(at.left, place(designer::box(column - 1, row)).left + at.width);
      }
      if (row > 1) {
        EXPECT_GT(at.top, place(designer::box(column, row - 1)).top);
      }
      EXPECT_LT(header.top + header.height, at.top);
      EXPECT_LT(std::abs(header.left + header.width / 2 - (at.left + at.width / 2)), at.width);
    }
  }
  // Eight columns of ten rows give 80 names only if no two positions lead to the same control.
  EXPECT_EQ(all.size(), 80u);

  const std::pair<int, std::string_view> headers[] = {
      {1, "Label1"}, {4, "Label4"}, {5, "Label8"}, {8, "Label5"}};
  for (const auto& [column, label] : headers) {
    EXPECT_EQ(designer::header(column).name(), label);
    EXPECT_EQ(designer::header(column).text(), "No section");
  }
}

TEST_F(DesignerTest, ButtonsCarryTheirDesignedCaptions) {
  const std::pair<std::string_view, std::string_view> controls[] = {
      {"Command1", "OK"},     {"Command2", "Close"},      {"Command3", "Next >>"},
      {"Command4", "<<back"}, {"Check1", "apply to all"},
  };
  ui::Window& window = ui::window(designer::kWindow);
  EXPECT_EQ(window.caption(), "Section Designer");
  for (const auto& [name, caption] : controls) EXPECT_EQ(window.control(name).text(), caption);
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
  // The focus chain is a ring, so the walk stops at 85 entries, the 80 boxes and five other
  // controls, before a second lap. With fewer tab stops the first box would come round again and
  // break the order checked below; the step limit ends a walk that finds hardly any.
  for (int step = 0; step < 1000 && order.size() < 85; ++step, w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && names.contains(w)) order.push_back(names[w]);
  ASSERT_EQ(order.size(), 85u);
  // Focus goes by control number, not by grid row: the eighth stop, Text8, is row 5 of column 1.
  for (int n = 1; n <= 80; ++n) EXPECT_EQ(order[n - 1], "Text" + std::to_string(n));
  EXPECT_THAT(std::vector(order.begin() + 80, order.end()),
              ElementsAre("Command1", "Command2", "Command3", "Command4", "Check1"));
}

TEST_F(DesignerTest, ApplyToAllCopiesColumnOneOnEveryClickAndTouchesNothingElse) {
  const std::string_view firstColumn[] = {"12", "", " 16 ", "ab", "0.25", "x", "", "3", "4", "5"};
  for (int row = 1; row <= 10; ++row) type(1, row, firstColumn[row - 1]);
  // Filling the targets first makes a copied empty text visible: rows 2 and 7 must change from
  // "old" to empty.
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
  // The tick has to come before the typing, because the click copies column 1 over the other
  // columns and would wipe the text typed into column 3.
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
