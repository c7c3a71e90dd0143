#pragma once

#include <array>
#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/sheet/address.h"
#include "platform/sheet/xml_plain.h"
#include "platform/sheet/xml_scanner.h"

// The rows and cells of a worksheet part, as the reader and the rewrite both walk them: the
// one sheetData element of the document element holds row elements, each numbered by its
// "r" or as the row after the one before it, and each row holds cell elements, each in the
// column its reference names or in the column after the one before it.
namespace platform::sheet {

// Rows and cells that the worksheet cannot hold, or a second sheetData, with the place where
// they stand: a row, and a column where there is a cell (0 otherwise).
struct SheetFault : std::runtime_error {
  SheetFault(const std::string& what, long row, long column)
      : std::runtime_error(what), row(row), column(column) {}
  long row, column;
};

// Where a walk stands: the row being walked, and the column of the cell being read (0
// between cells); 0 and 0 outside the rows.
struct SheetPlace {
  long row = 0, column = 0;
};

// A cell written plainly, as most cells of a large sheet are, to be read in one step: its
// tag with no attributes but r, s and t, each given once with a value that needs nothing
// decoded, then either the empty tag's end or a value "<v>...</v>" or an inline text
// "<is><t>...</t></is>" (the t tag may keep its blanks, xml:space="preserve") with nothing
// to decode, and its end tag; every tag written without blanks and with the cell's prefix.
struct PlainCell {
  std::string_view reference, style, type;  // as written; no data where not given
  bool empty = false;                       // written as an empty tag
  bool inlineText = false;                  // holding an inline text rather than a value
  std::string_view text;                    // of the value or the inline text
  std::size_t size = 0;                     // of its markup, with the blanks before it

  bool referenced() const { return reference.data() != nullptr; }
};

class PlainCellReader {
 public:
  // The cell that `held` opens with, after at most blanks, where it is written plainly and
  // wholly held.
  bool read(std::string_view held, PlainCell& cell);

 private:
  // The tags around a cell's value and inline text, written with the cell's prefix: those
  // of the prefix met last are kept, as a sheet writes every cell alike.
  struct Tags {
    std::string prefix, value, valueEnd, text, preservedText, textEnd;
  };
  static Tags tagsWith(std::string_view prefix);
  // Asked for every cell: inline, the tags made anew only when the prefix changes.
  const Tags& tagsFor(std::string_view prefix) {
    if (!xml::sameName(prefix, tags_.prefix)) retag(prefix);
    return tags_;
  }
  void retag(std::string_view prefix);
  const char* afterContent(const char* at, const char* end, const Tags& tags, PlainCell& cell);

  Tags tags_ = tagsWith("");
};

class SheetWalk {
 public:
  // At a child of the document element: whether it is the sheetData; a second one fails.
  bool atSheetData(const XmlScanner& xml);

  // At the sheetData's start tag: hands each row, each cell and anything else of it to
  // `visitor`, up to the sheetData's end tag, which becomes the current token. The visitor
  // has
  //   bool row(long number): at a row's tag; false when its cells are to be skipped,
  //   void rowEnd(long number): after the row's cells, its end tag read,
  //   void cell(long row, long column): at a cell's tag, reading the cell to its end,
  //   void other(): at any other token of the sheetData or of a row, reading an element
  //   that it opens to its end,
  // and may have bool plainCell(const PlainCell&, long row, long column), offered a
  // plainly written cell before it is read, which it takes by returning true.
  template <class Visitor>
  void rows(XmlScanner& xml, Visitor& visitor);

  const SheetPlace& place() const { return place_; }

 private:
  template <class Visitor>
  void cells(XmlScanner& xml, Visitor& visitor);
  long rowNumber(const XmlScanner& xml) const;
  // The column of a cell whose reference is `reference` ("" where it has none). Most
  // references name the row being walked: only their letters are left to read, inline.
  long cellColumn(std::string_view reference) const {
    const std::size_t letters = reference.size() - rowDigitCount_;
    if (reference.size() > rowDigitCount_ &&
        xml::sameBytes(reference.data() + letters, rowDigits_.data(), rowDigitCount_)) {
      if (const long column = columnNumber(reference.substr(0, letters))) return column;
    }
    return anyCellColumn(reference);
  }
  long anyCellColumn(std::string_view reference) const;

  SheetPlace place_;
  bool sheetDataSeen_ = false;
  long lastRow_ = 0, lastColumn_ = 0;
  std::array<char, 8> rowDigits_{};  // of the row being walked, as a reference writes them
  std::size_t rowDigitCount_ = 0;
  std::string scratch_;
  PlainCellReader plainCells_;
  PlainCell plain_;
};

template <class Visitor>
void SheetWalk::rows(XmlScanner& xml, Visitor& visitor) {
  using Kind = XmlScanner::Kind;
  const std::size_t depth = xml.depth();
  lastRow_ = 0;
  while (xml.next() != Kind::EndTag || xml.depth() != depth) {
    if (!xml.opensElement() || xml.local() != "row") {
      visitor.other();
      continue;
    }
    place_ = {rowNumber(xml), 0};
    lastRow_ = place_.row;
    rowDigitCount_ = static_cast<std::size_t>(
        std::to_chars(rowDigits_.data(), rowDigits_.data() + rowDigits_.size(), place_.row).ptr -
        rowDigits_.data());
    if (!visitor.row(place_.row)) {
      xml.skipElement();
    } else {
      if (xml.kind() == Kind::StartTag) cells(xml, visitor);
      visitor.rowEnd(place_.row);
    }
    place_ = {};
  }
}

template <class Visitor>
void SheetWalk::cells(XmlScanner& xml, Visitor& visitor) {
  using Kind = XmlScanner::Kind;
  const std::size_t depth = xml.depth();
  lastColumn_ = 0;
  for (;;) {
    if constexpr (requires { visitor.plainCell(plain_, 0L, 0L); }) {
      if (xml.takesPlainSteps() && plainCells_.read(xml.heldText(), plain_)) {
        place_.column = cellColumn(plain_.reference);
        if (visitor.plainCell(plain_, place_.row, place_.column)) {
          xml.passHeld(plain_.size);
          lastColumn_ = place_.column;
          place_.column = 0;
          continue;
        }
      }
    }
    if (xml.next() == Kind::EndTag && xml.depth() == depth) break;
    if (!xml.opensElement() || xml.local() != "c") {
      visitor.other();
      continue;
    }
    const XmlScanner::Attribute* reference = xml.attribute("r");
    place_.column = cellColumn(reference ? reference->value(scratch_) : std::string_view());
    visitor.cell(place_.row, place_.column);
    lastColumn_ = place_.column;
    place_.column = 0;
  }
}

}  // namespace platform::sheet
