#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/cell_value.h"
#include "platform/ui/ui.h"
#include "tests/ui/qt_environment.h"

// The program's windows over an installed workbook, with window events, messages and
// failures kept in order.
class DesignerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A workbook of 22 worksheets from `.cells` lines.
  static void useWorkbook(const std::string& cells);
  // A cell of WallSheet.
  static platform::CellValue cell(std::string_view address);
  static void setCell(std::string_view address, const platform::CellValue& value);

  // Clicks "Section Designer" on the shear-wall window.
  static void openDesigner();
  // Clicks a control of the designer, such as "Command3".
  static void click(std::string_view control);

  std::vector<std::string> trace;
};

// The designer's grid by designer column and designer row.
std::string headerText(int column);
std::string boxText(int column, int row);
void type(int column, int row, std::string_view text);

// `.cells` lines for `count` wall sections from row 7 on: section "W<n>" in GE, and in the
// value columns GF to GO the numbers row * 100 + 1 to row * 100 + 10.
std::string sections(int count);
// The text that a value of `sections` shows: row * 100 + designer row.
std::string valueText(long row, int designerRow);
