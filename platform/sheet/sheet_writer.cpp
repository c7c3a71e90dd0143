#include <algorithm>
#include <charconv>
#include <map>

#include "platform/sheet/address.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/formula_shift.h"
#include "platform/sheet/sheet_data.h"
#include "platform/sheet/workbook_file.h"
#include "platform/sheet/xml_text.h"

namespace platform::sheet {
namespace {

using Kind = XmlScanner::Kind;

// Attributes of a cell that describe its old value, not its formats.
bool describesValue(std::string_view name) {
  return name == "r" || name == "t" || name == "vm" || name == "cm";
}

std::string numberXml(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string_view textOf(std::string_view text, Span span) {
  return text.substr(span.begin, span.end - span.begin);
}

// A shared formula whose defining cell is overwritten: the cells sharing it get their
// own copy, moved to where they stand.
struct SharedFormula {
  long row, column;
  std::string formula;
};
using Orphans = std::map<std::string, SharedFormula, std::less<>>;

// What a cell element holds, as far as a rewrite cares: its place, and its formula
// when the formula is shared.
struct CellElement {
  Span tag, whole;
  bool empty = false;
  bool hasReference = false;
  Span formula{0, 0};  // the first <f> element, when it is shared
  Attributes formulaAttributes;
  std::string sharedId;
  bool definesShared = false;  // the formula carries the "ref" of the cells sharing it
  std::string formulaText;     // of a defining formula
};

// Reads a cell element from its tag to its end.
CellElement readCell(XmlScanner& scanner) {
  CellElement cell;
  cell.tag = cell.whole = scanner.span();
  cell.empty = scanner.kind() == Kind::EmptyTag;
  cell.hasReference = scanner.attribute("r") != nullptr;
  if (cell.empty) return cell;
  const std::size_t depth = scanner.depth();
  bool formulaSeen = false;
  while (scanner.next() != Kind::EndTag || scanner.depth() != depth) {
    if (!scanner.opensElement()) continue;
    const bool formula = !formulaSeen && scanner.local() == "f";
    const XmlScanner::Attribute* type = formula ? scanner.attribute("t") : nullptr;
    if (!type || type->value() != "shared") {
      if (scanner.kind() == Kind::StartTag) scanner.skipElement();
      formulaSeen = formulaSeen || formula;
      continue;
    }
    formulaSeen = true;
    const XmlScanner::Attribute* id = scanner.attribute("si");
    cell.sharedId = id ? id->value() : "";
    cell.definesShared = scanner.attribute("ref") != nullptr;
    cell.formulaAttributes = decodedAttributes(scanner);
    cell.formula = scanner.span();
    if (scanner.kind() == Kind::StartTag) {
      const std::size_t inside = scanner.depth();
      while (scanner.next() != Kind::EndTag || scanner.depth() != inside) {
        if (scanner.depth() == inside) cell.formulaText += scanner.tokenText();
      }
      cell.formula.end = scanner.span().end;
    }
  }
  cell.whole.end = scanner.span().end;
  return cell;
}

// Thrown when a sheet does not keep its rows and cells in order, or shares a formula
// before defining it: the rewrite then surveys the sheet first.
struct OutOfOrder {};

// What a rewrite must know before it writes a row of a sheet out of order: which touched
// cells and rows the file already holds, and which shared formulas lose their definition.
struct Survey {
  std::vector<char> present;  // by touched cell
  std::set<long> rows;        // touched rows that the file holds
  Orphans orphaned;
};

using Touched = std::vector<std::pair<long, long>>;

// Notes which touched cells and rows the file holds, and the shared formulas they define.
class Surveyor {
 public:
  Surveyor(const Touched& touched, Survey& survey, XmlScanner& scanner)
      : touched_(touched), survey_(survey), scanner_(scanner) {}

  bool row(long row) {
    const auto found = std::lower_bound(touched_.begin(), touched_.end(), std::pair{row, 0L});
    if (found == touched_.end() || found->first != row) return false;
    survey_.rows.insert(row);
    return true;
  }
  void rowEnd(long) {}
  void other() { scanner_.skipElement(); }
  void cell(long row, long column) {
    const CellElement cell = readCell(scanner_);
    const auto found = std::lower_bound(touched_.begin(), touched_.end(), std::pair{row, column});
    if (found == touched_.end() || *found != std::pair{row, column}) return;
    survey_.present[static_cast<std::size_t>(found - touched_.begin())] = 1;
    if (cell.definesShared) survey_.orphaned[cell.sharedId] = {row, column, cell.formulaText};
  }

 private:
  const Touched& touched_;
  Survey& survey_;
  XmlScanner& scanner_;
};

Survey surveyOf(std::string_view text, const Touched& touched, std::string_view part) {
  Survey survey;
  survey.present.assign(touched.size(), 0);
  SheetWalk walk;
  outlineOf(text, part, [&](XmlScanner& scanner) {
    if (!walk.atSheetData(scanner)) return scanner.skipElement();
    Surveyor surveyor(touched, survey, scanner);
    walk.rows(scanner, surveyor);
  });
  return survey;
}

// Writes the rows of a sheet part anew: untouched cells byte for byte, touched cells
// from the store, in the file's order. Without a survey the file's rows and cells must
// stand in order.
class SheetDataWriter {
 public:
  SheetDataWriter(std::string_view text, const CellStore& cells, const Touched& touched,
                  const Survey* survey)
      : text_(text),
        cells_(cells),
        touched_(touched),
        written_(touched.size(), 0),
        survey_(survey) {
    out_.reserve(text.size() + touched.size() * 48);
  }

  void setPrefix(std::string_view prefix) { prefix_ = prefix; }

  // Writes sheetData's content, from its start tag to its end tag, where the scanner stops.
  void writeRows(XmlScanner& scanner, SheetWalk& walk) {
    scanner_ = &scanner;
    walk.rows(scanner, *this);
  }

  // The walk's visitor: rows and cells written anew where touched, anything else copied.
  bool row(long number) {
    if (!survey_ && number <= lastRow_) throw OutOfOrder{};
    lastRow_ = number;
    writeNewRowsBefore(number);
    rowFirst_ = firstOfRow(number);
    rowLast_ = firstOfRow(number + 1);
    lastColumn_ = 0;
    const bool keepsTag = scanner_->attribute("r") && !pending(rowFirst_, rowLast_);
    if (keepsTag && scanner_->kind() == Kind::EmptyTag) {
      splice(*scanner_);
      return false;
    }
    writeRowTag(*scanner_, number, keepsTag);
    rowClosing_ = "</" + std::string(scanner_->name()) + ">";
    return true;
  }

  void rowEnd(long) {
    writeAbsentCells(rowFirst_, rowLast_, kMaxColumns + 1);
    out_ += rowClosing_;
  }

  void other() { splice(*scanner_); }

  void cell(long row, long column) {
    if (!survey_ && column <= lastColumn_) throw OutOfOrder{};
    lastColumn_ = column;
    const CellElement cell = readCell(*scanner_);
    writeAbsentCells(rowFirst_, rowLast_, column);
    const auto found = touchedCell(row, column);
    if (found != touched_.begin() + static_cast<long>(rowLast_)) {
      const auto index = static_cast<std::size_t>(found - touched_.begin());
      // A second element for a cell already written would bring its old value back.
      if (!written_[index]) writeTouchedCell(index, &cell);
    } else {
      writeUntouchedCell(cell, row, column);
    }
  }

  // A plainly written cell holds no formula: untouched and with its reference, it is copied
  // as it stands, with the blanks before it, as cell() and other() would copy them.
  bool plainCell(const PlainCell& plain, long row, long column) {
    if (!plain.referenced() ||
        touchedCell(row, column) != touched_.begin() + static_cast<long>(rowLast_)) {
      return false;
    }
    if (!survey_ && column <= lastColumn_) throw OutOfOrder{};
    lastColumn_ = column;
    writeAbsentCells(rowFirst_, rowLast_, column);
    include(row, column);
    const std::size_t from = scanner_->offset();
    out_.append(text_.substr(from, plain.size));
    return true;
  }

  // The rows left over, after the file's last row.
  std::string finish() {
    writeNewRowsBefore(kMaxRows + 1);
    return std::move(out_);
  }

  // The used area, or nothing when no cell is left.
  std::optional<Area> used() const {
    if (top_ > bottom_) return std::nullopt;
    return Area{top_, left_, bottom_, right_};
  }

 private:
  // Copies the current token, or the whole element that it starts.
  void splice(XmlScanner& scanner) {
    const std::size_t begin = scanner.span().begin;
    if (scanner.kind() == Kind::StartTag) scanner.skipElement();
    out_.append(text_.substr(begin, scanner.span().end - begin));
  }

  void include(long row, long column) {
    top_ = std::min(top_, row);
    bottom_ = std::max(bottom_, row);
    left_ = std::min(left_, column);
    right_ = std::max(right_, column);
  }

  // The touched cell among those of the row being written, or the end of them.
  Touched::const_iterator touchedCell(long row, long column) const {
    const auto found =
        std::lower_bound(touched_.begin() + static_cast<long>(rowFirst_),
                         touched_.begin() + static_cast<long>(rowLast_), std::pair{row, column});
    return found != touched_.end() && *found == std::pair{row, column}
               ? found
               : touched_.begin() + static_cast<long>(rowLast_);
  }

  std::size_t firstOfRow(long row) const {
    return static_cast<std::size_t>(
        std::lower_bound(touched_.begin(), touched_.end(), std::pair{row, 0L}) - touched_.begin());
  }

  // A touched cell that the file does not hold, so that it is written where it belongs.
  bool absent(std::size_t index) const { return !survey_ || !survey_->present[index]; }

  void writeAbsentCells(std::size_t first, std::size_t last, long beforeColumn) {
    for (std::size_t i = first; i < last && touched_[i].second < beforeColumn; ++i) {
      if (written_[i] || !absent(i)) continue;
      writeTouchedCell(i, nullptr);
    }
  }

  bool pending(std::size_t first, std::size_t last) const {
    for (std::size_t i = first; i < last; ++i) {
      if (!written_[i] && absent(i)) return true;
    }
    return false;
  }

  void writeNewRowsBefore(long row) {
    while (nextRow_ < touched_.size() && touched_[nextRow_].first < row) {
      const long current = touched_[nextRow_].first;
      const std::size_t last = firstOfRow(current + 1);
      const bool held = survey_ && survey_->rows.count(current);
      if (!held && pending(nextRow_, last)) {
        std::string cells;
        std::swap(cells, out_);
        writeAbsentCells(nextRow_, last, kMaxColumns + 1);
        std::swap(cells, out_);
        if (!cells.empty()) {
          out_ += startTag(prefix_ + "row", {{"r", std::to_string(current)}}) + cells + "</" +
                  prefix_ + "row>";
        }
      }
      nextRow_ = last;
    }
  }

  void writeRowTag(const XmlScanner& scanner, long number, bool keep) {
    if (keep) {
      out_.append(textOf(text_, scanner.span()));
      return;
    }
    Attributes attributes{{"r", std::to_string(number)}};
    for (auto& [name, value] : decodedAttributes(scanner)) {
      if (name != "r" && name != "spans") attributes.emplace_back(std::move(name), value);
    }
    out_ += startTag(scanner.name(), attributes);
  }

  const SharedFormula* orphanedFormulaOf(const CellElement& cell) {
    if (cell.formula.end == 0 || cell.definesShared) return nullptr;
    const Orphans& orphans = survey_ ? survey_->orphaned : orphaned_;
    const auto found = orphans.find(cell.sharedId);
    if (found != orphans.end()) return &found->second;
    if (!survey_) sharedSoFar_.insert(cell.sharedId);
    return nullptr;
  }

  void writeUntouchedCell(const CellElement& cell, long row, long column) {
    include(row, column);
    const SharedFormula* orphaned = orphanedFormulaOf(cell);
    if (cell.hasReference && !orphaned) {
      out_.append(textOf(text_, cell.whole));
      return;
    }
    Attributes attributes{{"r", cellName(row, column)}};
    const Element tag = elementOfTag(textOf(text_, cell.tag));
    for (const auto& [name, value] : tag.attributes) {
      if (name != "r") attributes.emplace_back(name, value);
    }
    const std::string_view tagName = tag.name;
    if (cell.empty) {
      out_ += startTag(tagName, attributes, true);
      return;
    }
    out_ += startTag(tagName, attributes);
    if (orphaned) {
      out_.append(text_.substr(cell.tag.end, cell.formula.begin - cell.tag.end));
      out_ += ownFormula(cell, *orphaned, row, column);
      out_.append(text_.substr(cell.formula.end, cell.whole.end - cell.formula.end));
    } else {
      out_.append(text_.substr(cell.tag.end, cell.whole.end - cell.tag.end));
    }
  }

  std::string ownFormula(const CellElement& cell, const SharedFormula& shared, long row,
                         long column) const {
    Attributes attributes;
    for (const auto& [name, value] : cell.formulaAttributes) {
      if (name != "t" && name != "si" && name != "ref") attributes.emplace_back(name, value);
    }
    const std::string_view tag = text_.substr(cell.formula.begin + 1);
    const std::string name(tag.substr(0, tag.find_first_of(" \t\r\n/>")));
    return startTag(name, attributes) +
           escapeXml(shiftFormula(shared.formula, row - shared.row, column - shared.column)) +
           "</" + name + ">";
  }

  const Cell* held(long row, long column) const { return cells_.find(row, column); }

  // Writes a touched cell in place of its element in the file, or of none.
  void writeTouchedCell(std::size_t index, const CellElement* element) {
    written_[index] = 1;
    const auto [row, column] = touched_[index];
    if (element && element->definesShared && !survey_) {
      if (sharedSoFar_.count(element->sharedId)) throw OutOfOrder{};
      orphaned_[element->sharedId] = {row, column, element->formulaText};
    }
    const Cell* cell = held(row, column);
    if (!cell) return;
    include(row, column);
    Attributes attributes{{"r", cellName(row, column)}};
    if (element && cell->fromFile) {
      for (const auto& [name, value] : elementOfTag(textOf(text_, element->tag)).attributes) {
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

  std::string_view text_;
  const CellStore& cells_;
  const Touched& touched_;
  std::vector<char> written_;
  const Survey* survey_;
  std::string prefix_;
  std::size_t nextRow_ = 0;
  XmlScanner* scanner_ = nullptr;
  long lastRow_ = 0, lastColumn_ = 0;
  std::size_t rowFirst_ = 0, rowLast_ = 0;  // the touched cells of the row being written
  std::string rowClosing_;
  Orphans orphaned_;
  std::set<std::string, std::less<>> sharedSoFar_;  // by cells written as sharing
  std::string out_;
  long top_ = kMaxRows + 1, left_ = kMaxColumns + 1, bottom_ = 0, right_ = 0;
};

std::string dimensionText(const std::optional<Area>& used) {
  if (!used) return "A1";
  const std::string first = cellName(used->top, used->left);
  const std::string last = cellName(used->bottom, used->right);
  return first == last ? first : first + ":" + last;
}

// The part with the rows written anew in place of `content`, and the other edits: the rows are
// most of a large part, so the rest is put round them rather than all into a copy.
std::string aroundRows(std::string_view text, Span content, std::string rows,
                       std::vector<Edit> edits) {
  std::vector<Edit> before, after;
  for (Edit& edit : edits) {
    if (edit.span.end <= content.begin) {
      before.push_back(std::move(edit));
    } else {
      edit.span.begin -= content.end;
      edit.span.end -= content.end;
      after.push_back(std::move(edit));
    }
  }
  rows.insert(0, applyEdits(text.substr(0, content.begin), std::move(before)));
  rows += applyEdits(text.substr(content.end), std::move(after));
  return rows;
}

std::string rewrite(std::string_view text, const CellStore& cells, const Touched& touched,
                    const Survey* survey, std::string_view part) {
  SheetDataWriter writer(text, cells, touched, survey);
  SheetWalk walk;
  std::size_t closing = 0;
  const Outline outline = outlineOf(text, part, [&](XmlScanner& scanner) {
    if (!walk.atSheetData(scanner)) return scanner.skipElement();
    writer.setPrefix(prefixOf(scanner.name()));
    writer.writeRows(scanner, walk);
    closing = scanner.span().begin;
  });
  const Element* sheetData = outline.first("sheetData");
  if (!sheetData) writer.setPrefix(prefixOf(outline.root.name));
  if (sheetData && sheetData->empty) writer.setPrefix(prefixOf(sheetData->name));
  std::string rows = writer.finish();

  std::vector<Edit> edits;
  if (const Element* dimension = outline.first("dimension")) {
    edits.push_back(settingAttribute(*dimension, "ref", dimensionText(writer.used())));
  }
  if (!sheetData) {
    const std::string prefix(prefixOf(outline.root.name));
    edits.push_back(insertionIntoRoot(
        text, outline, {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols"},
        "<" + prefix + "sheetData>" + rows + "</" + prefix + "sheetData>"));
  } else if (sheetData->empty) {
    edits.push_back({sheetData->tag, openedElement(text, *sheetData, rows)});
  } else {
    return aroundRows(text, {sheetData->tag.end, closing}, std::move(rows), std::move(edits));
  }
  return applyEdits(text, std::move(edits));
}

}  // namespace

std::string rewriteSheet(std::string_view original, const CellStore& cells, std::string_view part) {
  const Touched touched(cells.touched().begin(), cells.touched().end());
  try {
    try {
      return rewrite(original, cells, touched, nullptr, part);
    } catch (const OutOfOrder&) {
      const Survey survey = surveyOf(original, touched, part);
      return rewrite(original, cells, touched, &survey, part);
    }
  } catch (const SheetFault& fault) {
    throw Failure("The workbook part " + std::string(part) + " has " + fault.what());
  }
}

}  // namespace platform::sheet
