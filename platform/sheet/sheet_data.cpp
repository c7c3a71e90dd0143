/*
 * Finds the place and content of worksheet cells, with a short way for those written plainly.
 * PlainCellReader matches such a cell straight from the held text, each step returning where it
 * stopped or nullptr, and a nullptr passes through the remaining steps to make read() false. Since
 * read() consumes nothing, a refused cell can still be read in full by the scanner. SheetWalk
 * numbers rows and columns from their references or from the one before, and throws SheetFault for
 * a reference it cannot place.
 */
#include "platform/sheet/sheet_data.h"

#include <charconv>

#include "platform/runtime/failure.h"
#include "platform/sheet/address.h"
#include "platform/sheet/xml_plain.h"

namespace platform::sheet {
namespace {

using namespace xml;

// The attributes of a cell's tag and the tag's end: where the tag ends, or nullptr.
const char* afterCellAttributes(const char* at, const char* end, PlainCell& cell) {
  // Each turn takes one attribute or the tag's end. Running out of text gives nullptr, so a tag
  // cut off where the held text ends is refused, not read short.
  for (;;) {
    const char* const from = at;
    // Mostly a single space before each attribute.
    at = at < end && *at == ' ' && at + 1 < end && !isBlank(at[1]) ? at + 1 : blanksEnd(at, end);
    if (at == end) return nullptr;
    if (*at == '>') return at + 1;
    if (*at == '/') {
      if (end - at < 2 || at[1] != '>') return nullptr;
      cell.empty = true;
      return at + 2;
    }
    // An attribute follows a blank: r, s or t, not given before.
    if (at == from || end - at < 3 || at[1] != '=') return nullptr;
    std::string_view* const value = at[0] == 'r'   ? &cell.reference
                                    : at[0] == 's' ? &cell.style
                                    : at[0] == 't' ? &cell.type
                                                   : nullptr;
    const char quote = at[2];
    // An attribute already given has non-null data even when its value is empty, so data() finds a
    // repeat that empty() would miss.
    if (!value || value->data() || (quote != '"' && quote != '\'')) return nullptr;
    const char* const open = at + 3;
    at = plainValueEnd(open, end, quote);
    if (!at) return nullptr;
    *value = std::string_view(open, static_cast<std::size_t>(at - open));
    ++at;
  }
}

// Character data with nothing to decode, kept as the cell's text, up to the tag after it.
const char* afterCellText(const char* at, const char* end, PlainCell& cell) {
  const char* const text = at;
  at = at ? plainTextEnd(at, end) : nullptr;
  if (at) cell.text = std::string_view(text, static_cast<std::size_t>(at - text));
  return at;
}

}  // namespace

bool PlainCellReader::read(std::string_view held, PlainCell& cell) {
  const char* const begin = held.data();
  const char* const end = begin + held.size();
  const char* at = blanksEnd(begin, end);
  if (end - at < 2 || *at != '<' || !isNameStart(at[1])) return false;
  const char* const name = ++at;
  at = nameEnd(at, end);
  const std::string_view tag(name, static_cast<std::size_t>(at - name));
  if (localName(tag) != "c") return false;
  // Views left from the last cell must go first, or afterCellAttributes would take them for
  // repeated attributes and refuse this one.
  cell = {};
  at = afterCellAttributes(at, end, cell);
  // The local name is the single letter c, so dropping the last character leaves the prefix with
  // its colon: "x:c" gives "x:", and "c" gives an empty prefix.
  if (at && !cell.empty) at = afterContent(at, end, tagsFor(tag.substr(0, tag.size() - 1)), cell);
  if (!at) return false;
  cell.size = static_cast<std::size_t>(at - begin);
  return true;
}

void PlainCellReader::retag(std::string_view prefix) {
  tags_ = tagsWith(prefix);
}

PlainCellReader::Tags PlainCellReader::tagsWith(std::string_view prefix) {
  const std::string p(prefix);
  return {p,
          "<" + p + "v>",
          "</" + p + "v></" + p + "c>",
          "<" + p + "is><" + p + "t>",
          "<" + p + "is><" + p + "t xml:space=\"preserve\">",
          "</" + p + "t></" + p + "is></" + p + "c>"};
}

// After the cell's tag: its value or its inline text, and the end tags up to the cell's.
const char* PlainCellReader::afterContent(const char* at, const char* end, const Tags& tags,
                                          PlainCell& cell) {
  // The closing tags are matched as one string, so a formula or any other element beside the value
  // makes the cell not plain.
  if (const char* const value = after(at, end, tags.value)) {
    return after(afterCellText(value, end, cell), end, tags.valueEnd);
  }
  const char* text = after(at, end, tags.text);
  if (!text) text = after(at, end, tags.preservedText);
  cell.inlineText = true;
  return after(afterCellText(text, end, cell), end, tags.textEnd);
}

bool SheetWalk::atSheetData(const XmlScanner& xml) {
  if (xml.local() != "sheetData") return false;
  if (sheetDataSeen_) throw SheetFault("a second sheetData element", 0, 0);
  // Nothing sets this back, so each pass over a part needs a SheetWalk of its own.
  sheetDataSeen_ = true;
  return true;
}

// After row 7, a row with no "r" or an empty one is row 8. Faults in the number's form are
// reported at that expected row, as there is no usable number to name.
long SheetWalk::rowNumber(const XmlScanner& xml) const {
  const long next = lastRow_ + 1;
  const XmlScanner::Attribute* attribute = xml.attribute("r");
  std::string scratch;
  const std::string_view text = attribute ? attribute->value(scratch) : "";
  if (text.empty()) return next;
  long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be digits: "12x" stops before its end and is refused, as is a number too
  // large for a long.
  if (error != std::errc() || end != text.data() + text.size()) {
    throw SheetFault("a row number " + quote(text) + " that is not a number", next, 0);
  }
  if (number < 1 || number > kMaxRows) throw SheetFault("a row outside the worksheet", number, 0);
  return number;
}

// Takes the references that cellColumn's short way could not settle. With none, the cell follows
// the last one: after column 3 comes 4, and after column 16384 there is no next.
long SheetWalk::anyCellColumn(std::string_view reference) const {
  if (reference.empty()) {
    if (lastColumn_ >= kMaxColumns) throw SheetFault("a cell outside the worksheet", place_.row, 0);
    return lastColumn_ + 1;
  }
  long row = 0, column = 0;
  if (!readCellReference(reference, row, column)) {
    throw SheetFault("a cell reference " + quote(reference) + " outside the worksheet", place_.row,
                     0);
  }
  return column;
}

}  // namespace platform::sheet
