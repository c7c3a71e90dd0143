#include "workbook/design_workbook.h"

#include <algorithm>
#include <cctype>

namespace workbook {

std::string address(std::string_view columnLetters, long row) {
  return std::string(columnLetters) + std::to_string(row);
}

std::string cellName(const SharedCell& cell) {
  std::string address(cell.address);
  std::transform(address.begin(), address.end(), address.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return "Worksheet " + std::to_string(cell.sheet) + ", cell " + address;
}

platform::Failure cellFailure(const SharedCell& cell, const platform::Failure& failure) {
  return platform::Failure(cellName(cell) + ": " + failure.what());
}

}  // namespace workbook
