/*
 * Makes the A1 addresses and the cell names that messages carry; cellFailure keeps the failure's
 * own text and puts the cell's name before it.
 */
#include "workbook/design_workbook.h"

#include "platform/sheet/address.h"

namespace workbook {

std::string address(std::string_view columnLetters, long row) {
  return std::string(columnLetters) + std::to_string(row);
}

std::string cellName(const SharedCell& cell) {
  return platform::sheet::cellPlace(cell.sheet, cell.address);
}

platform::Failure cellFailure(const SharedCell& cell, const platform::Failure& failure) {
  return platform::Failure(cellName(cell) + ": " + failure.what());
}

}  // namespace workbook
