#pragma once

#include <string>
#include <string_view>

namespace platform::sheet {

// A formula as it reads when moved by `rows` and `columns`: relative references follow
// the move, "$" parts stay, and a reference pushed off the worksheet becomes #REF!.
std::string shiftFormula(std::string_view formula, long rows, long columns);

}  // namespace platform::sheet
