#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/cell_value.h"
#include "platform/sheet/sheet.h"

// A design workbook with a wall pier table, the program's windows, and a trace of what
// the windows and message boxes did.
using Trace = std::vector<std::string>;

class WallsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs a workbook described by `.cells` lines as the running spreadsheet's.
  static void useWorkbook(const std::string& cells);
  static platform::sheet::Worksheet& wallSheet();
  static platform::sheet::Worksheet& flagSheet();
  static platform::CellValue wallCell(std::string_view address);
  static platform::CellValue flagCell(std::string_view address);
  // The text of a control, "frmwall.Label1".
  static std::string text(const std::string& path);
  // Which placement option is selected: "TOP", "AXE", "BOT" or "none".
  static std::string placement();
  // The texts of one grid column's controls, grid rows 1 to 10 ("bb", "ci", "co", ...).
  static std::vector<std::string> gridColumn(std::string_view cell);
  // Clicks a control as the user does; its window must be shown.
  static void click(const std::string& path);
  // Whether a CAD application of the bound release runs.
  static void runCad(bool running);

  Trace trace;
};

// `.cells` lines of a wall pier table on the wall sheet: one row per label from row 8,
// the labels written as `.cells` values ("\"P1\"", "5", or "" for an empty cell).
std::string pierLabels(const std::vector<std::string>& labels);
