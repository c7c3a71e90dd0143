#include <algorithm>
#include <cctype>
#include <set>

#include "platform/sheet/cell_store.h"
#include "platform/sheet/workbook_file.h"
#include "platform/sheet/xml_text.h"

namespace platform::sheet {
namespace {

constexpr const char* kContentTypes = "[Content_Types].xml";

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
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

  bool has(const std::string& part) const {
    return std::any_of(file_.parts.begin(), file_.parts.end(),
                       [&](const std::string& held) { return sameName(held, part); });
  }

  // The part's name as the package stores it, whose letter case may differ.
  std::string storedName(const std::string& part) const {
    const auto found = std::find_if(file_.parts.begin(), file_.parts.end(),
                                    [&](const std::string& held) { return sameName(held, part); });
    return found == file_.parts.end() ? part : *found;
  }

  // Applies edits worked out on the part's parsed text.
  template <class Work>
  void edit(const std::string& part, Work&& work) {
    std::string& current = text(part);
    pugi::xml_document document;
    parseXml(document, current, part);
    std::vector<Edit> edits = work(current, document.document_element());
    current = applyEdits(current, std::move(edits));
  }

  void drop(const std::string& part) { dropped_.insert(storedName(part)); }

  void write(const std::filesystem::path& path) const {
    ArchiveWriter writer(path);
    for (const std::string& part : file_.parts) {
      if (dropped_.count(part)) continue;
      const auto changed = changed_.find(part);
      const auto fresh = file_.fresh.find(part);
      if (changed != changed_.end()) {
        writer.add(part, changed->second);
      } else if (fresh != file_.fresh.end()) {
        writer.add(part, fresh->second);
      } else {
        writer.copy(*file_.archive, part);
      }
    }
    writer.close();
  }

 private:
  const WorkbookFile& file_;
  std::map<std::string, std::string> changed_;
  std::set<std::string> dropped_;
};

// The workbook asks the spreadsheet to recalculate every formula when it is opened.
void requestFullRecalculation(PackageEdits& package, const std::string& workbookPart) {
  package.edit(workbookPart, [](const std::string& text, pugi::xml_node root) {
    if (const pugi::xml_node calcPr = child(root, "calcPr")) {
      Attributes attributes = attributesOf(calcPr);
      setAttribute(attributes, "fullCalcOnLoad", "1");
      return std::vector<Edit>{{startTagSpan(text, calcPr),
                                startTag(calcPr.name(), attributes, selfClosing(text, calcPr))}};
    }
    const std::size_t at = insertionPoint(
        text, root,
        {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
         "functionGroups", "externalReferences", "definedNames"});
    return std::vector<Edit>{
        {{at, at}, "<" + std::string(prefixOf(root.name())) + "calcPr fullCalcOnLoad=\"1\"/>"}};
  });
}

// The elements of a part that satisfy `matches`, removed.
template <class Matches>
void removeElements(PackageEdits& package, const std::string& part, const char* name,
                    Matches&& matches) {
  package.edit(part, [&](const std::string& text, pugi::xml_node root) {
    std::vector<Edit> edits;
    for (pugi::xml_node node : children(root, name)) {
      if (matches(node)) edits.push_back({elementSpan(text, node), ""});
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
  removeElements(package, rels, "Relationship", [&](pugi::xml_node node) {
    if (relationshipKind(node.attribute("Type").value()) != "calcChain") return false;
    chains.push_back(resolveTarget(workbookPart, node.attribute("Target").value()));
    return true;
  });
  for (const std::string& chain : chains) {
    package.drop(chain);
    if (!package.has(kContentTypes)) continue;
    removeElements(package, kContentTypes, "Override", [&](pugi::xml_node node) {
      return sameName(node.attribute("PartName").value(), "/" + chain);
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
  if (wanted == kByExtension.end() || !package.has(kContentTypes)) return;
  package.edit(kContentTypes, [&](const std::string& text, pugi::xml_node root) {
    std::vector<Edit> edits;
    for (pugi::xml_node node : children(root, "Override")) {
      if (!sameName(node.attribute("PartName").value(), "/" + workbookPart) ||
          wanted->second == node.attribute("ContentType").value()) {
        continue;
      }
      Attributes attributes = attributesOf(node);
      setAttribute(attributes, "ContentType", wanted->second);
      edits.push_back(
          {startTagSpan(text, node), startTag(node.name(), attributes, selfClosing(text, node))});
    }
    return edits;
  });
}

}  // namespace

void WorkbookFile::write(Workbook& book, const std::filesystem::path& temporary,
                         const std::filesystem::path& file) const {
  PackageEdits package(*this);
  bool rewritten = false;
  for (std::size_t i = 0; i < worksheetParts.size(); ++i) {
    const Worksheet& sheet = book.worksheet(static_cast<int>(i) + 1);
    if (cellStore(sheet).touched().empty()) continue;
    std::string& text = package.text(worksheetParts[i]);
    text = rewriteSheet(text, sheet);
    rewritten = true;
  }
  if (rewritten) {
    requestFullRecalculation(package, workbookPart);
    dropCalculationChain(package, workbookPart);
  }
  fitContentType(package, workbookPart, file);
  package.write(temporary);
}

}  // namespace platform::sheet
