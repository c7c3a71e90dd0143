#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/cell_value.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/messages.h"
#include "tests/runtime/cell_values.h"

namespace dialogtest {

using platform::CellValue;
using platform::sheet::Worksheet;

using celltest::num;
using celltest::text;

struct Cell {
  int sheet;
  const char* a1;
  CellValue value;
};

// Each test runs the dialogs against a workbook installed as the running spreadsheet's
// active one, beside a settings window that holds only the openers and the footing height.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A workbook from `.cells` lines, of 22 worksheets unless they start with a count.
  void install(std::string_view cells);
  // `cells` over the `base` lines ("14!S24 = 0.8") of the cells that `cells` leaves out.
  void installOver(const std::vector<std::string_view>& base, const std::string& cells);
  Worksheet& sheet(int position);
  CellValue at(int sheet, std::string_view a1);
  void put(int sheet, std::string_view a1, const CellValue& value);
  void expectCells(const std::vector<Cell>& cells);

  // As the user: the control's window comes up first when it is not shown.
  void click(std::string_view control);
  void type(std::string_view control, std::string_view text);
  std::string textOf(std::string_view control);
  int valueOf(std::string_view control);
  bool enabledOf(std::string_view control);
  // The names among `controls` ("Check1") of `window` that are ticked or selected.
  std::vector<std::string> setAmong(std::string_view window,
                                    std::initializer_list<std::string_view> controls);

  std::vector<platform::ui::Message> messages;
  std::vector<std::string> messageTexts() const;
  std::deque<platform::ui::Answer> answers;  // for Yes/No boxes; Yes when empty
  std::vector<std::string> failures;
  // Messages ("message TEXT") and windows shown, hidden and unloaded ("show Form12"), in order.
  std::vector<std::string> events;
};

}  // namespace dialogtest
