#pragma once

#include <ostream>
#include <string>

#include "platform/runtime/cell_value.h"
#include "platform/runtime/numbers.h"

namespace platform {

// How a cell value reads in a failed expectation.
inline void PrintTo(const CellValue& value, std::ostream* os) {
  switch (value.kind()) {
    case CellValue::Kind::Empty:
      *os << "(empty)";
      return;
    case CellValue::Kind::Number:
      *os << numberText(value.numberValue());
      return;
    case CellValue::Kind::Text:
      *os << '"' << value.textValue() << '"';
      return;
    case CellValue::Kind::Truth:
      *os << (value.truthValue() ? "TRUE" : "FALSE");
      return;
    case CellValue::Kind::Error:
      *os << value.errorCode();
      return;
  }
}

}  // namespace platform

// Cell values as tests write them.
namespace celltest {

inline platform::CellValue num(double value) {
  return platform::CellValue::number(value);
}
inline platform::CellValue text(std::string value) {
  return platform::CellValue::text(std::move(value));
}

}  // namespace celltest
