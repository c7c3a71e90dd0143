#pragma once

#include <string_view>

#include "platform/runtime/cell_value.h"

// The wall section table of WallSheet as the designer's commands share it.
namespace wallsections {

// sectionPage: the page of the table that the designer works on.
inline constexpr std::string_view kPageCell = "gd7";

// sectionPage's value as a page number: blank is 0, a text must read as a number.
double sectionPage(const platform::CellValue& stored);

}  // namespace wallsections
