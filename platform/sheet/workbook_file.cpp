/*
 * Keeps a workbook's package and works out the part names inside it. A part is looked up first
 * among those made in memory, then in the archive, until adopting a written archive replaces both.
 * The free functions turn a part's name and its relationship targets into names within the
 * package.
 */
#include "platform/sheet/workbook_file.h"

#include <vector>

#include "platform/sheet/xml_encoding.h"

namespace platform::sheet {

std::unique_ptr<Workbook> WorkbookFile::newWorkbook(std::unique_ptr<WorkbookFile> file) {
  return std::unique_ptr<Workbook>(new Workbook(std::move(file)));
}

Worksheet& WorkbookFile::addWorksheet(Workbook& book) {
  // Held by pointer, so the returned reference outlives growth of the vector.
  book.worksheets_.push_back(std::make_unique<Worksheet>(book));
  return *book.worksheets_.back();
}

std::string WorkbookFile::contents(const std::string& part) const {
  const auto made = fresh.find(part);
  return made != fresh.end() ? made->second : utf8Part(archive->read(part));
}

void WorkbookFile::adopt(std::unique_ptr<Archive> written) {
  archive = std::move(written);
  parts = archive->parts();
  // Left in place, these texts would hide the parts of the new archive.
  fresh.clear();
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a name without a slash gets "_rels/" in
// front.
std::string relationshipsPartOf(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  const std::size_t split = slash == std::string::npos ? 0 : slash + 1;
  return part.substr(0, split) + "_rels/" + part.substr(split) + ".rels";
}

// From "xl/worksheets/sheet1.xml", the target "../media/a.png" becomes "xl/media/a.png"; a leading
// slash makes the target start at the package root.
std::string resolveTarget(const std::string& fromPart, std::string_view target) {
  std::string joined;
  if (!target.empty() && target.front() == '/') {
    joined = target.substr(1);
  } else {
    const std::size_t slash = fromPart.rfind('/');
    joined =
        (slash == std::string::npos ? "" : fromPart.substr(0, slash + 1)) + std::string(target);
  }
  std::vector<std::string> segments;
  std::size_t at = 0;
  while (at <= joined.size()) {
    const std::size_t end = std::min(joined.find('/', at), joined.size());
    const std::string segment = joined.substr(at, end - at);
    if (segment == "..") {
      // A ".." above the root is dropped.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    at = end + 1;
  }
  std::string resolved;
  for (const std::string& segment : segments) resolved += (resolved.empty() ? "" : "/") + segment;
  return resolved;
}

// The relationship id of the tag just read: the prefixed attribute "id", whatever its prefix.
std::string relationshipIdOf(const XmlScanner& xml) {
  for (const XmlScanner::Attribute& attribute : xml.attributes()) {
    if (!prefixOf(attribute.name).empty() && localName(attribute.name) == "id") {
      return attribute.value();
    }
  }
  return {};
}

// Only the last segment counts, so types under different namespaces compare equal; a type without
// a slash is returned whole.
std::string_view relationshipKind(std::string_view type) {
  const std::size_t slash = type.rfind('/');
  return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

}  // namespace platform::sheet
