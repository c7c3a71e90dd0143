#include <algorithm>
#include <cctype>
#include <future>
#include <optional>
#include <set>
#include <system_error>

#include "platform/runtime/names.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/workbook_file.h"
#include "platform/sheet/xml_check.h"
#include "platform/sheet/xml_text.h"

namespace platform::sheet {
namespace {

// The name of a part as the package stores it, whose letter case may differ; nullptr where
// the package has no such part.
const std::string* storedPart(const WorkbookFile& file, const std::string& part) {
  const auto found = std::find_if(file.parts.begin(), file.parts.end(),
                                  [&](const std::string& held) { return sameName(held, part); });
  return found == file.parts.end() ? nullptr : &*found;
}

// The parts being written differently from the package as it stands.
class PackageEdits {
 public:
  explicit PackageEdits(const WorkbookFile& file) : file_(file) {}

  std::string& text(const std::string& part) {
    const std::string stored = storedName(part);
    auto found = changed_.find(stored);
    if (found == changed_.end()) found = changed_.emplace(stored, file_.contents(stored)).first;
    return found->second;
  }

  bool has(const std::string& part) const { return storedPart(file_, part) != nullptr; }

  // The part's name as the package stores it, whose letter case may differ.
  std::string storedName(const std::string& part) const {
    const std::string* stored = storedPart(file_, part);
    return stored ? *stored : part;
  }

  // Applies edits worked out on the part's outline. A part that none changes is copied as
  // the package holds it, in whatever encoding.
  template <class Work>
  void edit(const std::string& part, Work&& work) {
    const bool changed = changed_.count(storedName(part)) > 0;
    std::string& current = text(part);
    const Outline outline = outlineOf(current, part);
    std::vector<Edit> edits = work(current, outline);
    if (edits.empty() && !changed) {
      changed_.erase(storedName(part));
      return;
    }
    current = applyEdits(current, std::move(edits));
  }

  void drop(const std::string& part) { dropped_.insert(storedName(part)); }

  // The parts that the package gets anew, the changed ones and those made here, with their
  // texts.
  std::vector<std::pair<std::string, std::string_view>> rewrittenParts() const {
    std::vector<std::pair<std::string, std::string_view>> parts;
    for (const std::string& part : file_.parts) {
      if (const std::string* text = newText(part)) parts.emplace_back(part, *text);
    }
    return parts;
  }

  std::string write() const {
    ArchiveWriter writer;
    for (const std::string& part : file_.parts) {
      if (dropped_.count(part)) continue;
      if (const std::string* text = newText(part)) {
        writer.addHeld(part, *text);
      } else {
        writer.copy(*file_.archive, part);
      }
    }
    return writer.close();
  }

 private:
  // The text a part kept in the package gets anew, changed here or made before; nullptr
  // where it is copied as it stands.
  const std::string* newText(const std::string& part) const {
    if (dropped_.count(part)) return nullptr;
    if (const auto changed = changed_.find(part); changed != changed_.end()) {
      return &changed->second;
    }
    const auto fresh = file_.fresh.find(part);
    return fresh != file_.fresh.end() ? &fresh->second : nullptr;
  }

  const WorkbookFile& file_;
  std::map<std::string, std::string> changed_;
  std::set<std::string> dropped_;
};

// The workbook asks the spreadsheet to recalculate every formula when it is opened.
void requestFullRecalculation(PackageEdits& package, const std::string& workbookPart) {
  package.edit(workbookPart, [](std::string_view text, const Outline& outline) {
    if (const Element* calcPr = outline.first("calcPr")) {
      return std::vector<Edit>{settingAttribute(*calcPr, "fullCalcOnLoad", "1")};
    }
    return std::vector<Edit>{insertionIntoRoot(
        text, outline,
        {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
         "functionGroups", "externalReferences", "definedNames"},
        "<" + std::string(prefixOf(outline.root.name)) + "calcPr fullCalcOnLoad=\"1\"/>")};
  });
}

// The elements of a part that satisfy `matches`, removed.
template <class Matches>
void removeElements(PackageEdits& package, const std::string& part, const char* name,
                    Matches&& matches) {
  package.edit(part, [&](std::string_view, const Outline& outline) {
    std::vector<Edit> edits;
    for (const Element* element : outline.named(name)) {
      if (matches(*element)) edits.push_back({element->whole, ""});
    }
    return edits;
  });
}

// The calculation chain lists formula cells; after a rewrite it may name cells that hold
// none, which the spreadsheet reports as damage. It is rebuilt on the next save there.
void dropCalculationChain(PackageEdits& package, const std::string& workbookPart) {
  const std::string rels = relationshipsPartOf(workbookPart);
  if (!package.has(rels)) return;
  std::vector<std::string> chains;
  removeElements(package, rels, "Relationship", [&](const Element& element) {
    if (relationshipKind(element.value("Type")) != "calcChain") return false;
    chains.push_back(resolveTarget(workbookPart, element.value("Target")));
    return true;
  });
  for (const std::string& chain : chains) {
    package.drop(chain);
    if (!package.has(kContentTypesPart)) continue;
    removeElements(package, kContentTypesPart, "Override", [&](const Element& element) {
      return sameName(element.value("PartName"), "/" + chain);
    });
  }
}

// The workbook part's content type as the file's extension requires: macro-enabled for
// ".xlsm", plain for ".xlsx".
void fitContentType(PackageEdits& package, const std::string& workbookPart,
                    const std::filesystem::path& file) {
  static const std::map<std::string, std::string> kByExtension = {
      {".xlsm", "application/vnd.ms-excel.sheet.macroEnabled.main+xml"},
      {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"}};
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto wanted = kByExtension.find(extension);
  if (wanted == kByExtension.end() || !package.has(kContentTypesPart)) return;
  package.edit(kContentTypesPart, [&](std::string_view, const Outline& outline) {
    std::vector<Edit> edits;
    for (const Element* element : outline.named("Override")) {
      if (sameName(element->value("PartName"), "/" + workbookPart) &&
          wanted->second != element->value("ContentType")) {
        edits.push_back(settingAttribute(*element, "ContentType", wanted->second));
      }
    }
    return edits;
  });
}

// Other readers hold to the standard where ours does not ask for every point of it: each
// part written anew is checked by it, on a helper thread while the package is deflated
// where one can be started.
class PartsCheck {
 public:
  explicit PartsCheck(std::vector<std::pair<std::string, std::string_view>> parts)
      : parts_(std::move(parts)) {
    const auto check = [this] { return firstFault(); };
    try {
      fault_ = std::async(std::launch::async, check);
    } catch (const std::system_error&) {
      fault_ = std::async(std::launch::deferred, check);
    }
  }

  // Fails naming the first part that is not well-formed.
  void finish() {
    if (const auto fault = fault_.get()) throw Failure(*fault);
  }

 private:
  std::optional<std::string> firstFault() const {
    for (const auto& [part, text] : parts_) {
      if (const auto fault = xmlFault(text)) {
        return "the written part " + part + " is not well-formed XML: " + *fault;
      }
    }
    return std::nullopt;
  }

  std::vector<std::pair<std::string, std::string_view>> parts_;
  std::future<std::optional<std::string>> fault_;
};

// A part's text made anew from the part as it stands, kept with the parts made here until
// the package is written.
template <class Change>
void changeFresh(WorkbookFile& file, const std::string& part, Change&& change) {
  if (const std::string* stored = storedPart(file, part)) {
    file.fresh[*stored] = change(file.contents(*stored));
  } else {
    file.parts.push_back(part);
    file.fresh[part] = change(std::string());
  }
}

// The sheet entry of the `nth` worksheet without a part (from 0) given the relationship `id`.
std::string withSheetEntryId(std::string_view text, std::string_view part, std::size_t nth,
                             const std::string& id) {
  std::vector<Edit> edits;
  outlineOf(text, part, [&](XmlScanner& scanner) {
    if (scanner.local() != "sheets") return scanner.skipElement();
    std::size_t partless = 0;
    while (scanner.child()) {
      if (scanner.local() == "sheet" && relationshipIdOf(scanner).empty() && partless++ == nth) {
        Attributes attributes = decodedAttributes(scanner);
        const auto held = std::find_if(attributes.begin(), attributes.end(), [](const auto& a) {
          return !prefixOf(a.first).empty() && localName(a.first) == "id";
        });
        if (held != attributes.end()) {
          held->second = id;
        } else {
          attributes.emplace_back("xmlns:zr", kRelationshipsNamespace);
          attributes.emplace_back("zr:id", id);
        }
        edits.push_back({scanner.span(), startTag(scanner.name(), attributes,
                                                  scanner.kind() == XmlScanner::Kind::EmptyTag)});
      }
      scanner.skipElement();
    }
  });
  return applyEdits(text, std::move(edits));
}

// Gives the worksheet at `position` (from 0), which the file lists without a part, a part of
// its own: an empty worksheet, its relationship and content type, and the sheet entry's id.
void givePart(WorkbookFile& file, std::size_t position) {
  int number = 1;
  const auto targetOf = [&] { return "worksheets/sheet" + std::to_string(number) + ".xml"; };
  while (storedPart(file, resolveTarget(file.workbookPart, targetOf()))) ++number;
  const std::string target = targetOf(), part = resolveTarget(file.workbookPart, target);
  const std::string id = "zendavoSheet" + std::to_string(number);
  file.parts.push_back(part);
  file.fresh[part] = emptyWorksheet();
  const std::string relationship = "<Relationship Id=\"" + id + "\" Type=\"" +
                                   kRelationshipsNamespace + "/worksheet\" Target=\"" + target +
                                   "\"/>";
  const std::string relationships = relationshipsPartOf(file.workbookPart);
  changeFresh(file, relationships, [&](const std::string& text) {
    if (text.empty()) {
      return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
             "relationships\">" +
             relationship + "</Relationships>";
    }
    const Outline outline = outlineOf(text, relationships);
    return applyEdits(text, {insertionIntoRoot(text, outline, {"Relationship"}, relationship)});
  });
  if (storedPart(file, kContentTypesPart)) {
    changeFresh(file, kContentTypesPart, [&](const std::string& text) {
      const Outline outline = outlineOf(text, kContentTypesPart);
      return applyEdits(text,
                        {insertionIntoRoot(text, outline, {"Default", "Override"},
                                           "<Override PartName=\"/" + part +
                                               "\" ContentType=\"application/vnd.openxmlformats-"
                                               "officedocument.spreadsheetml.worksheet+xml\"/>")});
    });
  }
  const auto partless = static_cast<std::size_t>(
      std::count(file.worksheetParts.begin(),
                 file.worksheetParts.begin() + static_cast<long>(position), std::string()));
  changeFresh(file, file.workbookPart, [&](const std::string& text) {
    return withSheetEntryId(text, file.workbookPart, partless, id);
  });
  file.worksheetParts[position] = part;
}

}  // namespace

std::string WorkbookFile::write(const std::vector<const CellStore*>& sheets,
                                const std::filesystem::path& file) {
  for (std::size_t i = 0; i < worksheetParts.size(); ++i) {
    if (worksheetParts[i].empty() && !sheets[i]->touched().empty()) givePart(*this, i);
  }
  PackageEdits package(*this);
  bool rewritten = false;
  for (std::size_t i = 0; i < worksheetParts.size(); ++i) {
    if (sheets[i]->touched().empty()) continue;
    std::string& text = package.text(worksheetParts[i]);
    text = rewriteSheet(text, *sheets[i], worksheetParts[i]);
    rewritten = true;
  }
  if (rewritten) {
    requestFullRecalculation(package, workbookPart);
    dropCalculationChain(package, workbookPart);
  }
  fitContentType(package, workbookPart, file);
  PartsCheck check(package.rewrittenParts());
  std::string bytes = package.write();
  check.finish();
  return bytes;
}

}  // namespace platform::sheet
