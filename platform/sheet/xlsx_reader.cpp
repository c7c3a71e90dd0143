#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/sheet/address.h"
#include "platform/sheet/workbook_file.h"
#include "platform/sheet/xml_text.h"

namespace platform::sheet {
namespace {

constexpr unsigned kReadOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// A part parsed in place: the document points into `text`, so both live together.
struct ParsedPart {
  std::string text;
  pugi::xml_document document;
  pugi::xml_node root() const { return document.document_element(); }
};

void parseInPlace(ParsedPart& parsed, const Archive& archive, const std::string& part) {
  parsed.text = archive.read(part);
  const auto result =
      parsed.document.load_buffer_inplace(parsed.text.data(), parsed.text.size(), kReadOptions);
  if (!result) {
    archive.fail("has malformed XML in " + part + ": " + result.description() + " at offset " +
                 std::to_string(result.offset));
  }
  if (!parsed.root()) archive.fail("has an empty part " + part);
}

struct Relationship {
  std::string kind, part;
};

// The relationships of a part by id; a part without any has none.
std::map<std::string, Relationship> readRelationships(const Archive& archive,
                                                      const std::string& part) {
  std::map<std::string, Relationship> found;
  const std::string rels = relationshipsPartOf(part);
  if (!archive.find(rels)) return found;
  ParsedPart parsed;
  parseInPlace(parsed, archive, rels);
  for (pugi::xml_node node : children(parsed.root(), "Relationship")) {
    if (std::string_view(node.attribute("TargetMode").value()) == "External") continue;
    found[node.attribute("Id").value()] = {
        std::string(relationshipKind(node.attribute("Type").value())),
        resolveTarget(part, node.attribute("Target").value())};
  }
  return found;
}

std::string findWorkbookPart(const Archive& archive) {
  for (const auto& [id, relationship] : readRelationships(archive, "")) {
    if (relationship.kind == "officeDocument" && archive.find(relationship.part)) {
      return *archive.find(relationship.part);
    }
  }
  if (auto fallback = archive.find("xl/workbook.xml")) return *fallback;
  archive.fail("has no workbook part");
}

std::vector<std::string> readSharedStrings(const Archive& archive, const std::string& part) {
  ParsedPart parsed;
  parseInPlace(parsed, archive, part);
  std::vector<std::string> strings;
  for (pugi::xml_node item : children(parsed.root(), "si")) {
    std::string text;
    for (pugi::xml_node node = item.first_child(); node; node = node.next_sibling()) {
      const std::string_view name = localName(node.name());
      if (name == "t") text += node.child_value();
      if (name == "r") text += child(node, "t").child_value();
    }
    strings.push_back(decodeCellText(text));
  }
  return strings;
}

// What a cell element says, gathered in one pass over its attributes and children.
struct CellElement {
  explicit CellElement(pugi::xml_node cell) {
    for (pugi::xml_attribute attribute : cell.attributes()) {
      const std::string_view name = attribute.name();
      if (name == "r") reference = attribute.value();
      if (name == "t") type = attribute.value();
    }
    for (pugi::xml_node node = cell.first_child(); node; node = node.next_sibling()) {
      const std::string_view name = localName(node.name());
      if (name == "v") v = node;
      if (name == "is") is = node;
      if (name == "f") formula = true;
    }
  }
  const char* reference = "";
  std::string_view type;
  pugi::xml_node v, is;
  bool formula = false;
};

// Reads the cells of one worksheet part into the store.
class SheetReader {
 public:
  SheetReader(const Archive& archive, const std::string& part,
              const std::vector<std::string>& shared)
      : archive_(archive), part_(part), shared_(shared) {}

  void read(Worksheet& sheet) {
    ParsedPart parsed;
    parseInPlace(parsed, archive_, part_);
    long row = 0;
    for (pugi::xml_node rowNode : children(child(parsed.root(), "sheetData"), "row")) {
      row = numberAttribute(rowNode, "r", row + 1);
      if (row < 1 || row > kMaxRows) fail("a row outside the worksheet");
      long column = 0;
      for (pugi::xml_node cell : children(rowNode, "c")) {
        const CellElement element(cell);
        column = columnOf(element.reference, column + 1);
        sheet.loadCell(row, column, {value(element), true, element.formula});
      }
    }
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    archive_.fail("has " + what + " in " + part_);
  }

  long numberAttribute(pugi::xml_node node, const char* name, long otherwise) const {
    const char* text = node.attribute(name).value();
    if (!*text) return otherwise;
    long number = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), number);
    if (error != std::errc() || *end)
      fail("an attribute " + std::string(name) + " that is not a number");
    return number;
  }

  long columnOf(const char* reference, long otherwise) const {
    if (!*reference) {
      if (otherwise > kMaxColumns) fail("a cell outside the worksheet");
      return otherwise;
    }
    long row = 0, column = 0;
    if (!readCellReference(reference, row, column)) {
      fail("a cell reference \"" + std::string(reference) + "\" outside the worksheet");
    }
    return column;
  }

  double number(const char* text) const {
    if (*text == '+') ++text;
    double value = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    if (error != std::errc() || *end || !std::isfinite(value)) {
      fail("a number \"" + std::string(text) + "\" that does not read as one");
    }
    return value;
  }

  CellValue sharedString(const char* text) const {
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), index);
    if (error != std::errc() || *end || index >= shared_.size()) {
      fail("a reference to shared string \"" + std::string(text) + "\" of " +
           std::to_string(shared_.size()));
    }
    return CellValue::text(shared_[index]);
  }

  static std::string inlineText(pugi::xml_node is) {
    std::string text;
    for (pugi::xml_node node = is.first_child(); node; node = node.next_sibling()) {
      const std::string_view name = localName(node.name());
      if (name == "t") text += node.child_value();
      if (name == "r") text += child(node, "t").child_value();
    }
    return decodeCellText(text);
  }

  CellValue value(const CellElement& cell) const {
    const std::string_view type = cell.type;
    if (type == "inlineStr") return CellValue::text(inlineText(cell.is));
    const char* text = cell.v.child_value();
    if (type == "s") return sharedString(text);
    if (type == "str") return CellValue::text(decodeCellText(text));
    if (type == "d") return CellValue::text(text);
    if (type == "e") return CellValue::error(text);
    if (type == "b") return truth(text);
    if (!type.empty() && type != "n") fail("a cell of unknown type \"" + std::string(type) + "\"");
    if (!cell.v || !*text) return {};
    return CellValue::number(number(text));
  }

  CellValue truth(std::string_view text) const {
    if (text == "1" || text == "true") return CellValue::truth(true);
    if (text == "0" || text == "false") return CellValue::truth(false);
    fail("a truth value \"" + std::string(text) + "\" that does not read as one");
  }

  const Archive& archive_;
  const std::string& part_;
  const std::vector<std::string>& shared_;
};

}  // namespace

bool readCellReference(const char* text, long& row, long& column) {
  const char* at = text;
  column = 0;
  for (; at - text < 3; ++at) {
    const char letter = static_cast<char>(*at & ~0x20);  // ASCII upper case
    if (letter < 'A' || letter > 'Z') break;
    column = column * 26 + (letter - 'A' + 1);
  }
  const char* digits = at;
  row = 0;
  for (; *at >= '0' && *at <= '9' && at - digits < 8; ++at) row = row * 10 + (*at - '0');
  return *at == '\0' && at != digits && column >= 1 && column <= kMaxColumns && row >= 1 &&
         row <= kMaxRows;
}

std::unique_ptr<Workbook> WorkbookFile::read(std::string bytes, const std::string& name) {
  auto file = std::make_unique<WorkbookFile>();
  file->archive = std::make_unique<Archive>(std::move(bytes), name);
  const Archive& archive = *file->archive;
  file->parts = archive.parts();
  file->workbookPart = findWorkbookPart(archive);

  ParsedPart workbook;
  parseInPlace(workbook, archive, file->workbookPart);
  const auto relationships = readRelationships(archive, file->workbookPart);
  std::vector<std::string> shared;
  for (const auto& [id, relationship] : relationships) {
    if (relationship.kind == "sharedStrings")
      shared = readSharedStrings(archive, relationship.part);
  }
  for (pugi::xml_node sheet : children(child(workbook.root(), "sheets"), "sheet")) {
    const auto found = relationships.find(relationshipId(sheet));
    if (found == relationships.end()) {
      archive.fail("names a sheet \"" + std::string(sheet.attribute("name").value()) +
                   "\" without a part");
    }
    if (found->second.kind != "worksheet") continue;
    const auto part = archive.find(found->second.part);
    if (!part) archive.fail("lacks the part " + found->second.part + " that its workbook names");
    file->worksheetParts.push_back(*part);
  }

  WorkbookFile& kept = *file;
  auto book = newWorkbook(std::move(file));
  for (const std::string& part : kept.worksheetParts) {
    SheetReader(archive, part, shared).read(addWorksheet(*book));
  }
  return book;
}

}  // namespace platform::sheet
