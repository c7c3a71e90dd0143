#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/cell_value.h"
#include "platform/sheet/sheet.h"
#include "tests/runtime/cell_values.h"
#include "tests/support/put_cell.h"

namespace passtest {

using platform::CellValue;
using platform::sheet::Worksheet;

using celltest::num;
using celltest::text;
inline CellValue error(std::string code) {
  return CellValue::error(std::move(code));
}

// `.cells` lines written for one worksheet ("AP15 = 1" becomes "13!AP15 = 1").
std::string onSheet(int sheet, std::string_view lines);

// Each test runs against a workbook installed as the running spreadsheet's active one,
// with the warning window known and every window shown recorded.
class PassTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void install(std::string_view cells);
  // Installs `lines` on worksheet `sheet` of a workbook of 22 worksheets.
  Worksheet& installSheet(int sheet, std::string_view lines);
  Worksheet& sheet(int position);

  CellValue at(Worksheet& sheet, std::string_view a1) { return sheet.range(a1).value(); }
  void put(Worksheet& sheet, std::string_view a1, const CellValue& value) {
    putCell(sheet, a1, value);
  }

  struct FailingSheet {
    const char* name;
    std::string lines;
  };
  // Each of `sheets` (lines on worksheet `sheet`) ends `pass` with a failure, and so does
  // a workbook that stops before that worksheet.
  void expectFailures(int sheet, const std::vector<FailingSheet>& sheets, void (*pass)());

  std::vector<std::string> shownWindows;
};

}  // namespace passtest
