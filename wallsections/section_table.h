#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/cell_value.h"
#include "platform/runtime/failure.h"
#include "workbook/design_workbook.h"

// The wall section table of WallSheet as the designer's commands share it.
namespace wallsections {

// sectionPage: the page of the table that the designer works on.
inline constexpr std::string_view kPageCell = "gd7";

// "GD7" for "gd7": a cell as the user knows it.
std::string cellName(std::string_view address);

// Runs one step on a cell of WallSheet; its failure names the cell.
template <typename Step>
auto onCell(std::string_view address, Step step) {
  try {
    return step();
  } catch (const platform::Failure& failure) {
    throw platform::Failure("Worksheet " + std::to_string(workbook::WallSheet) + ", cell " +
                            cellName(address) + ": " + failure.what());
  }
}

// sectionPage's value as a page number: blank is 0, a text must read as a number.
double sectionPage(const platform::CellValue& stored);

}  // namespace wallsections
