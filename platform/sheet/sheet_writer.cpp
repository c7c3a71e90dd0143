#include <charconv>
#include <map>

#include "platform/sheet/address.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/formula_shift.h"
#include "platform/sheet/workbook_file.h"
#include "platform/sheet/xml_text.h"

namespace platform::sheet {
namespace {

// Attributes of a cell that describe its old value, not its formats.
bool describesValue(std::string_view name) {
  return name == "r" || name == "t" || name == "vm" || name == "cm";
}

std::string numberXml(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A shared formula whose defining cell is overwritten: the cells sharing it get their
// own copy, moved to where they stand.
struct SharedFormula {
  long row, column;
  std::string formula;
};

// Writes the rows of a sheet part anew: untouched cells byte for byte, touched cells
// from the store, in row and column order.
class SheetDataWriter {
 public:
  SheetDataWriter(const std::string& text, const Worksheet& sheet, std::string_view prefix)
      : text_(text),
        sheet_(sheet),
        prefix_(prefix),
        next_(cellStore(sheet).touched().begin()),
        end_(cellStore(sheet).touched().end()) {}

  std::string write(pugi::xml_node sheetData) {
    if (sheetData) {
      findOrphanedSharedFormulas(sheetData);
      long row = 0;
      for (pugi::xml_node node = sheetData.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        if (localName(node.name()) != "row") {
          splice(node);
          continue;
        }
        row = rowNumber(node, row + 1);
        writeNewRowsBefore(row);
        writeRow(node, row);
      }
    }
    writeNewRowsBefore(kMaxRows + 1);
    return std::move(out_);
  }

  // The used area, or nothing when no cell is left.
  std::optional<Area> used() const {
    if (top_ > bottom_) return std::nullopt;
    return Area{top_, left_, bottom_, right_};
  }

 private:
  static long rowNumber(pugi::xml_node row, long otherwise) {
    const long number = row.attribute("r").as_llong(otherwise);
    return number;
  }

  static long columnOf(pugi::xml_node cell, long otherwise) {
    long row = 0, column = 0;
    return readCellReference(cell.attribute("r").value(), row, column) ? column : otherwise;
  }

  bool touched(long row, long column) const {
    return cellStore(sheet_).touched().count({row, column}) != 0;
  }

  void findOrphanedSharedFormulas(pugi::xml_node sheetData) {
    long row = 0;
    for (pugi::xml_node rowNode : children(sheetData, "row")) {
      row = rowNumber(rowNode, row + 1);
      long column = 0;
      for (pugi::xml_node cell : children(rowNode, "c")) {
        column = columnOf(cell, column + 1);
        const pugi::xml_node f = child(cell, "f");
        if (std::string_view(f.attribute("t").value()) == "shared" && f.attribute("ref") &&
            touched(row, column)) {
          orphaned_[f.attribute("si").value()] = {row, column, f.child_value()};
        }
      }
    }
  }

  const SharedFormula* orphanedFormulaOf(pugi::xml_node cell) const {
    const pugi::xml_node f = child(cell, "f");
    if (!f || std::string_view(f.attribute("t").value()) != "shared" || f.attribute("ref")) {
      return nullptr;
    }
    const auto found = orphaned_.find(f.attribute("si").value());
    return found == orphaned_.end() ? nullptr : &found->second;
  }

  void splice(pugi::xml_node node) {
    const Span span = elementSpan(text_, node);
    out_.append(text_, span.begin, span.end - span.begin);
  }

  void include(long row, long column) {
    top_ = std::min(top_, row);
    bottom_ = std::max(bottom_, row);
    left_ = std::min(left_, column);
    right_ = std::max(right_, column);
  }

  bool touchedRow(long row) const { return next_ != end_ && next_->first == row; }

  void writeNewRowsBefore(long row) {
    while (next_ != end_ && next_->first < row) {
      const long current = next_->first;
      std::string cells;
      std::swap(cells, out_);
      while (touchedRow(current)) {
        writeTouchedCell(current, next_->second, {});
        ++next_;
      }
      std::swap(cells, out_);
      if (!cells.empty()) {
        out_ += startTag(prefix_ + "row", {{"r", std::to_string(current)}}) + cells + "</" +
                prefix_ + "row>";
      }
    }
  }

  void writeRow(pugi::xml_node row, long number) {
    const bool keepsTag = row.attribute("r") && !touchedRow(number);
    if (keepsTag && selfClosing(text_, row)) return splice(row);
    if (keepsTag) {
      const Span tag = startTagSpan(text_, row);
      out_.append(text_, tag.begin, tag.end - tag.begin);
    } else {
      Attributes attributes{{"r", std::to_string(number)}};
      for (const auto& [name, value] : attributesOf(row)) {
        if (name != "r" && name != "spans") attributes.emplace_back(name, value);
      }
      out_ += startTag(row.name(), attributes);
    }
    long column = 0;
    for (pugi::xml_node node = row.first_child(); node; node = node.next_sibling()) {
      if (node.type() != pugi::node_element) continue;
      if (localName(node.name()) != "c") {
        splice(node);
        continue;
      }
      column = columnOf(node, column + 1);
      while (touchedRow(number) && next_->second < column) {
        writeTouchedCell(number, next_->second, {});
        ++next_;
      }
      if (touchedRow(number) && next_->second == column) {
        writeTouchedCell(number, column, node);
        ++next_;
      } else {
        writeUntouchedCell(node, number, column);
      }
    }
    while (touchedRow(number)) {
      writeTouchedCell(number, next_->second, {});
      ++next_;
    }
    out_ += "</" + std::string(row.name()) + ">";
  }

  void writeUntouchedCell(pugi::xml_node cell, long row, long column) {
    include(row, column);
    const SharedFormula* orphaned = orphanedFormulaOf(cell);
    if (cell.attribute("r") && !orphaned) return splice(cell);
    Attributes attributes{{"r", cellName(row, column)}};
    for (const auto& [name, value] : attributesOf(cell)) {
      if (name != "r") attributes.emplace_back(name, value);
    }
    std::string inner;
    for (pugi::xml_node node = cell.first_child(); node; node = node.next_sibling()) {
      if (node.type() != pugi::node_element) continue;
      if (orphaned && localName(node.name()) == "f") {
        inner += ownFormula(node, *orphaned, row, column);
      } else {
        const Span span = elementSpan(text_, node);
        inner.append(text_, span.begin, span.end - span.begin);
      }
    }
    out_ += inner.empty() ? startTag(cell.name(), attributes, true)
                          : startTag(cell.name(), attributes) + inner + "</" + cell.name() + ">";
  }

  static std::string ownFormula(pugi::xml_node f, const SharedFormula& shared, long row,
                                long column) {
    Attributes attributes;
    for (const auto& [name, value] : attributesOf(f)) {
      if (name != "t" && name != "si" && name != "ref") attributes.emplace_back(name, value);
    }
    return startTag(f.name(), attributes) +
           escapeXml(shiftFormula(shared.formula, row - shared.row, column - shared.column)) +
           "</" + f.name() + ">";
  }

  const Cell* held(long row, long column) const { return cellStore(sheet_).find(row, column); }

  void writeTouchedCell(long row, long column, pugi::xml_node original) {
    const Cell* cell = held(row, column);
    if (!cell) return;
    include(row, column);
    Attributes attributes{{"r", cellName(row, column)}};
    if (original && cell->fromFile) {
      for (const auto& [name, value] : attributesOf(original)) {
        if (!describesValue(name)) attributes.emplace_back(name, value);
      }
    }
    const std::string c = prefix_ + "c";
    const CellValue& value = cell->value;
    const auto withValue = [&](const char* type, const std::string& inner) {
      if (*type) attributes.emplace_back("t", type);
      out_ += startTag(c, attributes) + inner + "</" + c + ">";
    };
    const auto v = [&](const std::string& text) {
      return "<" + prefix_ + "v>" + escapeXml(text) + "</" + prefix_ + "v>";
    };
    switch (value.kind()) {
      case CellValue::Kind::Empty:
        out_ += startTag(c, attributes, true);
        break;
      case CellValue::Kind::Number:
        withValue("", v(numberXml(value.numberValue())));
        break;
      case CellValue::Kind::Text:
        withValue("inlineStr", "<" + prefix_ + "is><" + prefix_ + "t xml:space=\"preserve\">" +
                                   escapeXml(encodeCellText(value.textValue())) + "</" + prefix_ +
                                   "t></" + prefix_ + "is>");
        break;
      case CellValue::Kind::Truth:
        withValue("b", v(value.truthValue() ? "1" : "0"));
        break;
      case CellValue::Kind::Error:
        withValue("e", v(value.errorCode()));
        break;
    }
  }

  const std::string& text_;
  const Worksheet& sheet_;
  std::string prefix_;
  std::set<std::pair<long, long>>::const_iterator next_, end_;
  std::map<std::string, SharedFormula> orphaned_;
  std::string out_;
  long top_ = kMaxRows + 1, left_ = kMaxColumns + 1, bottom_ = 0, right_ = 0;
};

std::string dimensionText(const std::optional<Area>& used) {
  if (!used) return "A1";
  const std::string first = cellName(used->top, used->left);
  const std::string last = cellName(used->bottom, used->right);
  return first == last ? first : first + ":" + last;
}

}  // namespace

std::string rewriteSheet(const std::string& original, const Worksheet& sheet) {
  pugi::xml_document document;
  parseXml(document, original, "worksheet");
  const pugi::xml_node root = document.document_element();
  const pugi::xml_node sheetData = child(root, "sheetData");
  const std::string prefix(prefixOf(sheetData ? sheetData.name() : root.name()));

  SheetDataWriter writer(original, sheet, prefix);
  const std::string rows = writer.write(sheetData);
  std::vector<Edit> edits;
  if (!sheetData) {
    const std::size_t at = insertionPoint(
        original, root, {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols"});
    edits.push_back({{at, at}, "<" + prefix + "sheetData>" + rows + "</" + prefix + "sheetData>"});
  } else if (selfClosing(original, sheetData)) {
    edits.push_back(
        {elementSpan(original, sheetData), startTag(sheetData.name(), attributesOf(sheetData)) +
                                               rows + "</" + sheetData.name() + ">"});
  } else {
    const Span whole = elementSpan(original, sheetData);
    const Span tag = startTagSpan(original, sheetData);
    const std::size_t closing = original.rfind("</", whole.end - 1);
    edits.push_back({{tag.end, closing}, rows});
  }
  if (const pugi::xml_node dimension = child(root, "dimension")) {
    Attributes attributes = attributesOf(dimension);
    setAttribute(attributes, "ref", dimensionText(writer.used()));
    edits.push_back({startTagSpan(original, dimension),
                     startTag(dimension.name(), attributes, selfClosing(original, dimension))});
  }
  return applyEdits(original, std::move(edits));
}

}  // namespace platform::sheet
