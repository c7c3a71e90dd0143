#include "workbook/design_workbook.h"

namespace workbook {

std::string address(std::string_view columnLetters, long row) {
  return std::string(columnLetters) + std::to_string(row);
}

}  // namespace workbook
