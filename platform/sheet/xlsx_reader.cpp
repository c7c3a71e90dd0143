#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "platform/runtime/names.h"
#include "platform/runtime/numbers.h"
#include "platform/sheet/address.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/package_faults.h"
#include "platform/sheet/sheet_data.h"
#include "platform/sheet/sheet_room.h"
#include "platform/sheet/text_table.h"
#include "platform/sheet/workbook_file.h"
#include "platform/sheet/xml_encoding.h"
#include "platform/sheet/xml_plain.h"
#include "platform/sheet/xml_text.h"

namespace platform::sheet {
namespace {

// One part read with the scanner; every fault names the part.
class PartReader {
 public:
  using Steps = WorkbookFile::Steps;

  // The part is read as it inflates, never held whole, from readRoot on.
  PartReader(const Archive& archive, std::string part, ReadingBudget& budget,
             Steps steps = Steps::Quick)
      : archive_(archive), part_(std::move(part)), budget_(budget), steps_(steps) {}

  // Where in the part the reading stands, as a fault names it ("" for nowhere in particular).
  void placeFaultsBy(std::function<std::string()> place) { place_ = std::move(place); }

  [[noreturn]] void fail(const std::string& what) const { fail(what, place()); }
  [[noreturn]] void fail(const std::string& what, const std::string& place) const {
    failChecked("has " + what + " in " + part_ + placed(place));
  }

  // Runs `read` over the part's first element, whose tag is the scanner's current token,
  // and checks the rest of the part.
  template <typename Read>
  void readRoot(Read read) {
    try {
      open();
      if (!xml_->root()) archive_.fail("has an empty part " + part_);
      read();
      xml_->finish();
    } catch (const XmlFault& fault) {
      failChecked("has malformed XML in " + part_ + ": " + fault.what() + " at offset " +
                  std::to_string(fault.offset) + placed(place()));
    } catch (const ForeignEncoding& foreign) {
      failChecked("has " + part_ + " in " + foreign.what() +
                  " (only UTF-8 and UTF-16 are read): " + kSaveAsWorkbook);
    } catch (const BeyondBudget& beyond) {
      archive_.fail("has " + std::string(beyond.what()) + " in " + part_ + placed(place()));
    }
  }

  // Runs `read` over each child element of the element whose tag was just read: it finds
  // the child's tag as the scanner's current token and reads the child to its end.
  template <typename Read>
  void children(Read read) {
    if (xml_->kind() != XmlScanner::Kind::StartTag) return;
    while (xml_->child()) read();
  }

  // The value of an attribute of the tag just read, or "" when it has none.
  std::string attribute(std::string_view name) const {
    const XmlScanner::Attribute* found = xml_->attribute(name);
    return found ? found->value() : std::string();
  }

  // The texts of a string item (shared or inline): its own text and that of its runs,
  // with the format's escapes undone.
  std::string richText() {
    std::string text;
    children([&] {
      const std::string_view name = xml_->local();
      if (name == "t") {
        text += xml_->elementText(scratch_);
      } else if (name == "r") {
        text += runText();
      } else {
        xml_->skipElement();
      }
    });
    if (!hasEscapes(text)) return text;
    return decodeCellText(text);
  }

  // The part's size as the archive gives it, or 0.
  std::size_t size() const { return stream_->claimedSize(); }
  XmlScanner& xml() { return *xml_; }
  const Archive& archive() const { return archive_; }

 private:
  // The part opened for reading: inflated, as UTF-8, by the scanner. Its faults and its
  // cost in memory are those of the part, told as readRoot tells them.
  void open() {
    stream_.emplace(archive_, part_, &budget_);
    text_.emplace([this](char* room, std::size_t size) { return stream_->read(room, size); },
                  &budget_);
    xml_.emplace([this](char* room, std::size_t size) { return text_->read(room, size); },
                 &budget_);
    xml_->takePlainSteps(steps_ == Steps::Quick);
  }

  // A fault of the contents is told as such only where the part's data are whole: damage
  // in the middle of a part shows as a fault of whatever it garbles.
  [[noreturn]] void failChecked(const std::string& problem) const {
    if (stream_) stream_->checkRest();
    archive_.fail(problem);
  }

  std::string place() const { return place_ ? place_() : std::string(); }
  static std::string placed(const std::string& place) {
    return place.empty() ? std::string() : " (" + place + ")";
  }

  std::string runText() {
    std::string text;
    bool found = false;
    children([&] {
      if (!found && xml_->local() == "t") {
        text = xml_->elementText(scratch_);
        found = true;
      } else {
        xml_->skipElement();
      }
    });
    return text;
  }

  const Archive& archive_;
  std::string part_;
  ReadingBudget& budget_;
  Steps steps_;
  mutable std::optional<PartStream> stream_;  // read on to its end when a fault is found
  std::optional<Utf8Text> text_;
  std::optional<XmlScanner> xml_;
  std::string scratch_;
  std::function<std::string()> place_;
};

struct Relationship {
  std::string kind, part;
};

// The relationships of a part by id; a part without any has none.
std::map<std::string, Relationship> readRelationships(const Archive& archive,
                                                      const std::string& part,
                                                      ReadingBudget& budget) {
  std::map<std::string, Relationship> found;
  const std::string rels = relationshipsPartOf(part);
  if (!archive.find(rels)) return found;
  PartReader reader(archive, rels, budget);
  reader.readRoot([&] {
    reader.children([&] {
      if (reader.xml().local() == "Relationship" && reader.attribute("TargetMode") != "External") {
        std::string id = reader.attribute("Id");
        Relationship relationship{std::string(relationshipKind(reader.attribute("Type"))),
                                  resolveTarget(part, reader.attribute("Target"))};
        budget.take(kTreeNodeBytes + sizeof(std::pair<const std::string, Relationship>) +
                        textBytes(id) + textBytes(relationship.kind) + textBytes(relationship.part),
                    "relationships");
        found[std::move(id)] = std::move(relationship);
      }
      reader.xml().skipElement();
    });
  });
  return found;
}

// The type that an OpenDocument package gives itself in its first part, or "".
std::string openDocumentType(const Archive& archive, ReadingBudget& budget) {
  constexpr std::string_view kOpenDocument = "application/vnd.oasis.opendocument.";
  const auto stored = archive.find("mimetype");
  if (!stored) return {};
  PartStream stream(archive, *stored, &budget);
  char text[128];
  const std::string type(text, stream.read(text, sizeof text));
  return type.starts_with(kOpenDocument) && validUtf8(type) ? type : std::string();
}

std::string findWorkbookPart(const Archive& archive, ReadingBudget& budget) {
  for (const auto& [id, relationship] : readRelationships(archive, "", budget)) {
    if (relationship.kind == "officeDocument" && archive.find(relationship.part)) {
      return *archive.find(relationship.part);
    }
  }
  if (auto fallback = archive.find("xl/workbook.xml")) return *fallback;
  if (const std::string type = openDocumentType(archive, budget); !type.empty()) {
    archive.fail("is an OpenDocument file (" + type +
                 "), not an .xlsx or .xlsm workbook: " + kSaveAsWorkbook);
  }
  archive.failLacking("xl/workbook.xml", "has no workbook part");
}

// The content type that the package gives `part`, or "" where it gives none. The content
// types are read through now, as a save edits them: markup that the save would refuse is
// refused before anything is written into the workbook.
std::string contentTypeOf(const Archive& archive, const std::string& part, ReadingBudget& budget) {
  const auto stored = archive.find(kContentTypesPart);
  if (!stored) return {};
  std::string type;
  PartReader reader(archive, *stored, budget);
  reader.readRoot([&] {
    reader.children([&] {
      if (reader.xml().local() == "Override" &&
          sameName(reader.attribute("PartName"), "/" + part)) {
        type = reader.attribute("ContentType");
      }
      reader.xml().skipElement();
    });
  });
  return type;
}

// A package whose main part is not a workbook is refused naming what it is; one that does
// not say is taken for a workbook.
void checkIsWorkbook(const Archive& archive, const std::string& mainPart,
                     const std::string& contentType) {
  static const std::pair<const char*, const char*> kOtherKinds[] = {
      {".binary.", "a binary workbook (.xlsb)"},
      {"presentation", "a presentation"},
      {"wordprocessingml", "a text document"},
      {"ms-word", "a text document"},
  };
  const auto has = [&](const char* text) { return contentType.find(text) != std::string::npos; };
  const auto other = std::find_if(std::begin(kOtherKinds), std::end(kOtherKinds),
                                  [&](const auto& kind) { return has(kind.first); });
  const bool known = other != std::end(kOtherKinds);
  if (!known && (contentType.empty() || has("spreadsheetml") || has("ms-excel"))) return;
  archive.fail("is " + std::string(known ? other->second + std::string(", ") : "") +
               "not a workbook (its main part " + mainPart + " is " + contentType + ")");
}

// A sheet's name and relationship id, as its workbook lists it.
struct SheetEntry {
  std::string name, relationshipId;
};

std::vector<SheetEntry> readSheetList(const Archive& archive, const std::string& workbookPart,
                                      ReadingBudget& budget) {
  std::vector<SheetEntry> sheets;
  PartReader reader(archive, workbookPart, budget);
  reader.readRoot([&] {
    bool listed = false;
    reader.children([&] {
      if (listed || reader.xml().local() != "sheets") return reader.xml().skipElement();
      listed = true;
      reader.children([&] {
        if (reader.xml().local() == "sheet") {
          SheetEntry entry{reader.attribute("name"), relationshipIdOf(reader.xml())};
          budget.take(textBytes(entry.name) + textBytes(entry.relationshipId), "a sheet list");
          budget.append(sheets, std::move(entry), "a sheet list");
        }
        reader.xml().skipElement();
      });
    });
  });
  return sheets;
}

// The shared strings, which the cells that show them refer to, and which of them are not
// valid UTF-8: the cells that use one of those are refused. A workbook whose relationship
// names a part that it lacks has none: only a cell that refers to one is refused.
struct SharedStrings {
  std::shared_ptr<TextTable> texts = std::make_shared<TextTable>();
  std::vector<bool> invalid;  // by index, once there is one
  std::string missingPart;
};

// A shared string written plainly, as most are, to be read in one step: "<si><t>TEXT</t></si>",
// the t tag perhaps keeping its blanks (xml:space="preserve"), TEXT with nothing to decode but
// the format's escapes, every tag written without blanks and with the table's prefix.
class PlainItems {
 public:
  explicit PlainItems(std::string_view prefix) {
    const std::string p(prefix);
    open_ = "<" + p + "si><" + p + "t>";
    preservedOpen_ = "<" + p + "si><" + p + "t xml:space=\"preserve\">";
    close_ = "</" + p + "t></" + p + "si>";
  }

  struct Item {
    std::string_view text;
    std::size_t size;  // of its markup, with the blanks before it
  };
  // The item that `held` opens with, after at most blanks, where it is written plainly and
  // wholly held.
  std::optional<Item> read(std::string_view held) const {
    const char* const begin = held.data();
    const char* const end = begin + held.size();
    const char* const at = xml::blanksEnd(begin, end);
    const char* text = xml::after(at, end, open_);
    if (!text) text = xml::after(at, end, preservedOpen_);
    const char* const textEnd = text ? xml::plainTextEnd(text, end) : nullptr;
    const char* const after = xml::after(textEnd, end, close_);
    if (!after) return std::nullopt;
    return Item{{text, static_cast<std::size_t>(textEnd - text)},
                static_cast<std::size_t>(after - begin)};
  }

 private:
  std::string open_, preservedOpen_, close_;
};

SharedStrings readSharedStrings(const Archive& archive, const std::string& part,
                                ReadingBudget& budget, WorkbookFile::Steps steps) {
  SharedStrings strings;
  TextTable& texts = *strings.texts;
  const auto add = [&](std::string_view text) {
    texts.add(text, budget);
    if (!validUtf8(text)) {
      strings.invalid.resize(texts.size());
      strings.invalid.back() = true;
    }
  };
  PartReader reader(archive, part, budget, steps);
  reader.readRoot([&] {
    // The texts take no more than the part.
    texts.expect(reader.size(), budget);
    XmlScanner& xml = reader.xml();
    if (xml.kind() != XmlScanner::Kind::StartTag) return;
    const PlainItems plain(prefixOf(xml.name()));
    for (;;) {
      const auto item = xml.takesPlainSteps() ? plain.read(xml.heldText()) : std::nullopt;
      if (item) {
        if (hasEscapes(item->text)) {
          add(decodeCellText(item->text));
        } else {
          add(item->text);
        }
        xml.passHeld(item->size);
      } else if (!xml.child()) {
        break;
      } else if (xml.local() == "si") {
        add(reader.richText());
      } else {
        xml.skipElement();
      }
    }
    texts.finish(budget);
  });
  return strings;
}

// The number of a whole-number attribute's text, or nothing.
std::optional<std::size_t> indexIn(std::string_view text) {
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return index;
}

// Which cell formats, by their index (a cell's "s"), format a cell as Text: the number
// format "@", built in as format 49 or given by the workbook under an id of its own.
std::vector<bool> readTextFormats(const Archive& archive, const std::string& part,
                                  ReadingBudget& budget) {
  constexpr std::size_t kBuiltInText = 49;
  std::map<std::size_t, bool> givenFormats;  // by id: whether it is "@"
  std::vector<std::optional<std::size_t>> cellFormats;
  PartReader reader(archive, part, budget);
  XmlScanner& xml = reader.xml();
  reader.readRoot([&] {
    reader.children([&] {
      const std::string_view list = xml.local();
      if (list != "numFmts" && list != "cellXfs") return xml.skipElement();
      reader.children([&] {
        const auto id = indexIn(reader.attribute("numFmtId"));
        if (list == "numFmts" && xml.local() == "numFmt" && id) {
          budget.take(kTreeNodeBytes + sizeof(std::pair<const std::size_t, bool>), "cell formats");
          givenFormats[*id] = reader.attribute("formatCode") == "@";
        } else if (list == "cellXfs" && xml.local() == "xf") {
          budget.append(cellFormats, id, "cell formats");
        }
        xml.skipElement();
      });
    });
  });
  std::vector<bool> text;
  for (const auto& id : cellFormats) {
    const auto given = id ? givenFormats.find(*id) : givenFormats.end();
    text.push_back(given != givenFormats.end() ? given->second : id == kBuiltInText);
  }
  return text;
}

// What the cells of the worksheets refer to: the shared strings, and which cell formats
// are Text.
struct WorkbookTables {
  SharedStrings shared;
  std::vector<bool> textFormats;
};

// What a cell element says: its type, format, formula and value texts. The views point
// into the reader's room for them.
struct CellElement {
  std::string_view type, style, v;
  std::string inlineText;
  bool hasV = false, formula = false;
};

// Reads the cells of one worksheet part into the store, in one pass over its text.
class SheetReader {
 public:
  // The part of the worksheet at `position`.
  SheetReader(const Archive& archive, const std::string& part, int position,
              const WorkbookTables& tables, ReadingBudget& budget, WorkbookFile::Steps steps)
      : reader_(archive, part, budget, steps),
        quickNumbers_(steps == WorkbookFile::Steps::Quick),
        position_(position),
        shared_(tables.shared),
        textFormats_(tables.textFormats),
        budget_(budget) {
    reader_.placeFaultsBy([this] { return placeText(walk_.place()); });
  }

  ~SheetReader() { budget_.giveBack(columns_.capacity() * sizeof(Column*)); }
  SheetReader(const SheetReader&) = delete;
  SheetReader& operator=(const SheetReader&) = delete;

  void read(Worksheet& sheet) {
    room_.emplace(cellStore(sheet), budget_);
    reader_.readRoot([&] {
      try {
        reader_.children([&] {
          XmlScanner& xml = reader_.xml();
          if (xml.local() == "dimension" && !areaExpected_) {
            areaExpected_ = expectArea(reader_.attribute("ref"));
            firstRow_ = !areaExpected_;
          }
          if (!walk_.atSheetData(xml)) return xml.skipElement();
          if (xml.kind() == XmlScanner::Kind::StartTag) walk_.rows(xml, *this);
        });
      } catch (const SheetFault& fault) {
        reader_.fail(fault.what(), placeText({fault.row, fault.column}));
      }
    });
    room_->finish();
  }

  // The walk's visitor: every row and cell is read.
  bool row(long) {
    rowStart_ = reader_.xml().offset();
    return true;
  }
  void rowEnd(long) {
    if (firstRow_ && !held_.empty()) storeFirstRow();
  }
  void other() { reader_.xml().skipElement(); }
  // Most cells are written plainly: read in one step, their values made straight from
  // their texts in place. False unless it is empty or holds what its type asks for, the
  // inline text of an inline string and a value otherwise.
  bool plainCell(const PlainCell& plain, long row, long column) {
    const bool inlineString = xml::sameName(plain.type, "inlineStr");
    if (!plain.empty && inlineString != plain.inlineText) return false;
    const auto read = [&] {
      return inlineString ? storedText(plain.text) : value(plain.type, plain.text, !plain.empty);
    };
    storeCell(row, column, plain.style, false, read);
    return true;
  }
  void cell(long row, long column) {
    CellElement element = readCell();
    const auto read = [&] {
      return xml::sameName(element.type, "inlineStr")
                 ? CellValue::text(checkedText(std::move(element.inlineText)))
                 : value(element.type, element.v, element.hasV);
    };
    storeCell(row, column, element.style, element.formula, read);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { reader_.fail(what); }

  std::string placeText(const SheetPlace& place) const {
    if (place.column) return cellPlace(position_, place.row, place.column);
    return place.row ? rowPlace(position_, place.row) : std::string();
  }

  // The dimension names the sheet's used area: the columns get room for its cells.
  bool expectArea(const std::string& ref) {
    const std::size_t colon = ref.find(':');
    long top = 0, left = 0, bottom = 0, right = 0;
    if (colon == std::string::npos || !readCellReference(ref.substr(0, colon), top, left) ||
        !readCellReference(ref.substr(colon + 1), bottom, right) || bottom < top || right < left) {
      return false;
    }
    return expectCells(static_cast<std::size_t>(bottom - top + 1),
                       static_cast<std::size_t>(right - left + 1));
  }

  bool expectCells(std::size_t rows, std::size_t columns) {
    return room_->expect(rows, columns, reader_.size());
  }

  // A sheet without a dimension (many writers leave it out) gets room for as many rows as
  // the rest of its part would hold were they like the first, and for that row's columns:
  // the first row's cells wait until it is read.
  void storeFirstRow() {
    firstRow_ = false;
    long left = kMaxColumns, right = 0;
    for (const HeldCell& cell : held_) {
      left = std::min(left, cell.column);
      right = std::max(right, cell.column);
    }
    const std::size_t rowBytes = std::max<std::size_t>(reader_.xml().offset() - rowStart_, 1);
    const std::size_t rest = reader_.size() - std::min(reader_.size(), reader_.xml().offset());
    if (right >= left) {
      areaExpected_ = expectCells(1 + rest / rowBytes, static_cast<std::size_t>(right - left + 1));
    }
    std::size_t heldBytes = held_.capacity() * sizeof(HeldCell);
    for (HeldCell& cell : held_) {
      heldBytes += valueBytes(cell.value);
      const auto held = [&] { return std::move(cell.value); };
      room_->append(storeColumn(cell.column), cell.row, held, cell.formula, cell.text);
    }
    held_ = {};
    budget_.giveBack(heldBytes);
  }

  // The cell of a row and column, its value made by `read()`.
  template <class MakeValue>
  void storeCell(long row, long column, std::string_view style, bool formula, MakeValue&& read) {
    const bool text = formattedAsText(style);
    if (firstRow_) {
      budget_.append(held_, {row, column, read(), formula, text}, "cells");
      return budget_.take(valueBytes(held_.back().value), "cells");
    }
    room_->append(storeColumn(column), row, read, formula, text);
  }

  // The store's column, found once for the sheet: rows visit the same columns over again.
  Column& storeColumn(long column) {
    const auto index = static_cast<std::size_t>(column);
    if (index >= columns_.size()) findColumnsUpTo(index);
    if (!columns_[index]) columns_[index] = &room_->column(column);
    return *columns_[index];
  }

  // Room to find the columns up to `index`, from the budget while the sheet is read. Out of
  // line: the columns are found for each cell, and grow for few.
  [[gnu::cold]] void findColumnsUpTo(std::size_t index) {
    if (index >= columns_.capacity()) {
      const std::size_t room = std::max(index + 1, 2 * columns_.capacity());
      budget_.take((room - columns_.capacity()) * sizeof(Column*), "cells");
      columns_.reserve(room);
    }
    columns_.resize(index + 1, nullptr);
  }

  // Any other cell, read through its children.
  CellElement readCell() {
    CellElement element;
    XmlScanner& xml = reader_.xml();
    // Reading on may move the texts of the tag: they are kept apart.
    if (const XmlScanner::Attribute* type = xml.attribute("t")) {
      element.type = typeRoom_ = type->value();
    }
    if (const XmlScanner::Attribute* style = xml.attribute("s")) {
      element.style = styleRoom_ = style->value();
    }
    reader_.children([&] {
      const std::string_view local = xml.local();
      if (local == "v") {
        element.v = valueRoom_.assign(xml.elementText(scratch_));
        element.hasV = true;
      } else if (local == "is") {
        element.inlineText = reader_.richText();
      } else {
        element.formula = element.formula || local == "f";
        xml.skipElement();
      }
    });
    return element;
  }

  double number(std::string_view text) const {
    // A leading "+" is a sign of its own: "+-5" is no number.
    const bool plus = text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+';
    const std::string_view digits = plus ? text.substr(1) : text;
    if (const auto quick = quickNumbers_ ? readShortDecimal(digits) : std::nullopt) return *quick;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
      fail("a number \"" + std::string(digits) + "\" that does not read as one");
    }
    return value;
  }

  // The cell refers to the text in the table, which lives as long as a value refers to it.
  CellValue sharedString(std::string_view text) const {
    const auto index = indexIn(text);
    const TextTable& texts = *shared_.texts;
    if (!shared_.missingPart.empty()) {
      fail("a reference to shared string \"" + std::string(text) + "\" of the missing part " +
           shared_.missingPart);
    }
    if (!index || *index >= texts.size()) {
      fail("a reference to shared string \"" + std::string(text) + "\" of " +
           std::to_string(texts.size()));
    }
    if (*index < shared_.invalid.size() && shared_.invalid[*index]) failInvalidText();
    const std::string_view shown = texts[*index];
    return CellValue::sharedText(std::shared_ptr<const char>(shared_.texts, shown.data()),
                                 shown.size());
  }

  [[noreturn]] void failInvalidText() const { fail("a text that is not valid UTF-8"); }

  bool formattedAsText(std::string_view style) const {
    if (textFormats_.empty() || style.empty()) return false;
    const auto index = indexIn(style);
    return index && *index < textFormats_.size() && textFormats_[*index];
  }

  // A text as the cell holds it: only valid UTF-8 gets in.
  std::string&& checkedText(std::string&& text) const {
    if (!validUtf8(text)) failInvalidText();
    return std::move(text);
  }

  // A text as the file stores it, made once in the cell where it has no escapes to decode.
  CellValue storedText(std::string_view stored) const {
    if (hasEscapes(stored)) return CellValue::text(checkedText(decodeCellText(stored)));
    if (!validUtf8(stored)) failInvalidText();
    return CellValue::text(stored);
  }

  // The value of a cell of `type` but an inline string, `hasV` where it has a value `v`.
  // Most cells are numbers, written without a type: read apart from the other types.
  CellValue value(std::string_view type, std::string_view v, bool hasV) const {
    if (!type.empty() && (type.size() != 1 || type[0] != 'n')) return typedValue(type, v);
    if (!hasV || v.empty()) return {};
    return CellValue::number(number(v));
  }

  CellValue typedValue(std::string_view type, std::string_view text) const {
    // Compared byte by byte: a call to compare costs more than these few bytes.
    const auto is = [type](std::string_view name) { return xml::sameName(type, name); };
    if (is("str")) return CellValue::text(checkedText(decodeCellText(text)));
    // A shared-string or truth-value cell without a value ("<v/>", "<v></v>" or none) is
    // empty, as the spreadsheet programs show it.
    if (text.empty() && (is("s") || is("b"))) return {};
    if (is("s")) return sharedString(text);
    if (is("d")) return CellValue::text(checkedText(std::string(text)));
    if (is("e")) return CellValue::error(checkedText(std::string(text)));
    if (is("b")) return truth(text);
    fail("a cell of unknown type \"" + std::string(type) + "\"");
  }

  CellValue truth(std::string_view text) const {
    if (text == "1" || text == "true") return CellValue::truth(true);
    if (text == "0" || text == "false") return CellValue::truth(false);
    fail("a truth value \"" + std::string(text) + "\" that does not read as one");
  }

  PartReader reader_;
  bool quickNumbers_;
  int position_;
  const SharedStrings& shared_;
  const std::vector<bool>& textFormats_;
  ReadingBudget& budget_;
  std::optional<SheetRoom> room_;  // of the sheet being read
  SheetWalk walk_;
  bool areaExpected_ = false;
  // The first row's cells, while a sheet without a dimension waits for them.
  struct HeldCell {
    long row, column;
    CellValue value;
    bool formula, text;
  };
  bool firstRow_ = true;
  std::vector<HeldCell> held_;
  std::size_t rowStart_ = 0;                      // of the row being read, in the part
  std::string typeRoom_, styleRoom_, valueRoom_;  // texts of the cell being read
  std::string scratch_;
  std::vector<Column*> columns_;  // by column number, once used
};

// The stored name of a sheet entry's worksheet part; "" for an entry without a relationship,
// an empty worksheet in its place as the spreadsheet programs show it; nothing for a sheet
// that is no worksheet.
std::optional<std::string> worksheetPartOf(
    const Archive& archive, const SheetEntry& sheet,
    const std::map<std::string, Relationship>& relationships) {
  if (sheet.relationshipId.empty()) return std::string();
  const auto found = relationships.find(sheet.relationshipId);
  if (found == relationships.end()) {
    archive.fail("names a sheet \"" + sheet.name + "\" without a part");
  }
  if (found->second.kind != "worksheet") return std::nullopt;
  const auto part = archive.find(found->second.part);
  if (!part) {
    archive.failLacking(found->second.part,
                        "lacks the part " + found->second.part + " that its workbook names");
  }
  return part;
}

}  // namespace

std::unique_ptr<Workbook> WorkbookFile::read(std::unique_ptr<Archive> archived,
                                             const ReadingLimits& limits, Steps steps) {
  auto file = std::make_unique<WorkbookFile>();
  file->archive = std::move(archived);
  const Archive& archive = *file->archive;
  ReadingBudget budget(limits);
  std::unique_ptr<Workbook> book;
  // Whatever reading would hold beyond the budget is refused with the budget's reason.
  try {
    file->parts = archive.parts();
    // The archive and the file each list the names.
    for (const std::string& part : file->parts) {
      budget.take(2 * (sizeof(std::string) + textBytes(part)), "part names");
    }
    file->workbookPart = findWorkbookPart(archive, budget);
    checkIsWorkbook(archive, file->workbookPart,
                    contentTypeOf(archive, file->workbookPart, budget));

    const auto sheets = readSheetList(archive, file->workbookPart, budget);
    const auto relationships = readRelationships(archive, file->workbookPart, budget);
    WorkbookTables tables;
    for (const auto& [id, relationship] : relationships) {
      if (relationship.kind == "sharedStrings" && !archive.find(relationship.part)) {
        tables.shared.missingPart = relationship.part;
      } else if (relationship.kind == "sharedStrings") {
        tables.shared = readSharedStrings(archive, relationship.part, budget, steps);
      }
      if (relationship.kind == "styles" && archive.find(relationship.part)) {
        tables.textFormats = readTextFormats(archive, relationship.part, budget);
      }
    }
    for (const SheetEntry& sheet : sheets) {
      const auto part = worksheetPartOf(archive, sheet, relationships);
      if (!part) continue;
      budget.take(sizeof(std::string) + textBytes(*part) + sizeof(std::unique_ptr<Worksheet>) +
                      sizeof(Worksheet) + sizeof(CellStore),
                  "worksheets");
      file->worksheetParts.push_back(*part);
    }

    WorkbookFile& kept = *file;
    book = newWorkbook(std::move(file));
    for (std::size_t i = 0; i < kept.worksheetParts.size(); ++i) {
      Worksheet& sheet = addWorksheet(*book);
      if (kept.worksheetParts[i].empty()) continue;
      SheetReader(archive, kept.worksheetParts[i], static_cast<int>(i) + 1, tables, budget, steps)
          .read(sheet);
    }
  } catch (const BeyondBudget& beyond) {
    archive.fail("has " + std::string(beyond.what()));
  }
  return book;
}

}  // namespace platform::sheet
