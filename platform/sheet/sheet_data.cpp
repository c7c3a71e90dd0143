#include "platform/sheet/sheet_data.h"

#include <charconv>

#include "platform/runtime/failure.h"
#include "platform/sheet/address.h"

namespace platform::sheet {

bool SheetWalk::atSheetData(const XmlScanner& xml) {
  if (xml.local() != "sheetData") return false;
  if (sheetDataSeen_) throw SheetFault("a second sheetData element", 0, 0);
  sheetDataSeen_ = true;
  return true;
}

long SheetWalk::rowNumber(const XmlScanner& xml) const {
  const long next = lastRow_ + 1;
  const XmlScanner::Attribute* attribute = xml.attribute("r");
  std::string scratch;
  const std::string_view text = attribute ? attribute->value(scratch) : "";
  if (text.empty()) return next;
  long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw SheetFault("a row number " + quote(text) + " that is not a number", next, 0);
  }
  if (number < 1 || number > kMaxRows) throw SheetFault("a row outside the worksheet", number, 0);
  return number;
}

long SheetWalk::cellColumn(std::string_view reference) const {
  if (reference.empty()) {
    if (lastColumn_ >= kMaxColumns) throw SheetFault("a cell outside the worksheet", place_.row, 0);
    return lastColumn_ + 1;
  }
  // Most references name the row being walked: only their letters are left to read.
  const std::string_view digits(rowDigits_.data(), rowDigitCount_);
  if (reference.size() > digits.size() && reference.ends_with(digits)) {
    if (const long column = columnNumber(reference.substr(0, reference.size() - digits.size()))) {
      return column;
    }
  }
  long row = 0, column = 0;
  if (!readCellReference(reference, row, column)) {
    throw SheetFault("a cell reference " + quote(reference) + " outside the worksheet", place_.row,
                     0);
  }
  return column;
}

std::string_view SheetWalk::plainReference(const XmlScanner::PlainElement& plain) {
  for (std::size_t i = 0; i < plain.attributeCount; ++i) {
    if (plain.attributes[i].name == "r") return plain.attributes[i].raw;
  }
  return {};
}

}  // namespace platform::sheet
