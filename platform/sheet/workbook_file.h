#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sheet/archive.h"
#include "platform/sheet/sheet.h"
#include "platform/sheet/xml_scanner.h"

namespace platform::sheet {

// The part of a package that gives the content type of the others.
inline constexpr const char* kContentTypesPart = "[Content_Types].xml";
// The namespace of the relationship types, and of the ids by which a workbook names its parts.
inline constexpr const char* kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The package behind a workbook: its parts as last read or written, and which of them
// hold the workbook and its worksheets.
struct WorkbookFile {
  // None for a workbook never written; shared with the states of the workbook being written
  // as recovery copies.
  std::shared_ptr<Archive> archive;
  std::vector<std::string> parts;            // in the package's order
  std::map<std::string, std::string> fresh;  // parts made here and not yet written
  std::string workbookPart;
  // By worksheet position; "" for a worksheet that the file lists without a part.
  std::vector<std::string> worksheetParts;

  // How the cells and shared strings are read: in the quick steps that plainly written
  // markup and numbers allow, or each through the general path, as a check of them.
  enum class Steps { Quick, General };

  // Reads the workbook of an archive; one that would cost more than the limits allow fails.
  static std::unique_ptr<Workbook> read(std::unique_ptr<Archive> archive,
                                        const ReadingLimits& limits = {},
                                        Steps steps = Steps::Quick);
  static std::unique_ptr<Workbook> makeBlank(int worksheetCount);

  // The package with the changes of the worksheets' cells (`sheets`, by position), as the
  // bytes of a file to be saved as `file`. Each part written anew must be well-formed XML by
  // the standard's rules, or the write fails naming it. A worksheet without a part that now
  // holds cells is given one.
  std::string write(const std::vector<const CellStore*>& sheets, const std::filesystem::path& file);
  // After a successful write: the written file is the package from now on.
  void adopt(std::unique_ptr<Archive> written);

  // The text of a part as UTF-8, to be edited and written as such.
  std::string contents(const std::string& part) const;

 private:
  static std::unique_ptr<Workbook> newWorkbook(std::unique_ptr<WorkbookFile> file);
  static Worksheet& addWorksheet(Workbook& book);
};

// Part names: the relationships part of a part, and a relationship's target resolved
// against the part that names it.
std::string relationshipsPartOf(const std::string& part);
std::string resolveTarget(const std::string& fromPart, std::string_view target);
// The last segment of a relationship type ("worksheet", "calcChain", ...).
std::string_view relationshipKind(std::string_view type);
// The relationship id of the tag that the scanner just read ("" where it has none).
std::string relationshipIdOf(const XmlScanner& xml);

// The part of a worksheet that holds no cell.
std::string emptyWorksheet();

// The sheet part with the worksheet's touched cells written into it.
std::string rewriteSheet(std::string_view original, const CellStore& cells, std::string_view part);

// Fails unless the saved bytes read back as a workbook whose rewritten sheets hold every cell
// as `sheets` do; `name` is what failures call the file.
void checkWritten(const std::vector<const CellStore*>& sheets, const std::string& writtenBack,
                  const std::string& name);

}  // namespace platform::sheet
