/*
 * Builds a new workbook without a template: each part of the package is composed as XML text and
 * registered in a WorkbookFile under its part name. The parts refer to one another by name and by
 * relationship id, so the helper functions must number the worksheets alike, from 1 up to the same
 * count. makeBlank checks that count, gathers the parts, hands the file to a new workbook and then
 * adds a worksheet to it for each worksheet part.
 */
#include <string>

#include "platform/sheet/workbook_file.h"

namespace platform::sheet {
namespace {

constexpr const char* kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelationships = kRelationshipsNamespace;
// Ends in a dot, so that a part's kind, such as "styles+xml", can be appended directly.
constexpr const char* kContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

std::string sheetPart(int n) {
  return "xl/worksheets/sheet" + std::to_string(n) + ".xml";
}

// Worksheets, workbook and styles each need an override, since the default for the xml extension
// says only "application/xml". Names here start with a slash, which sheetPart leaves out.
std::string contentTypes(int count) {
  std::string xml = std::string(kDeclaration) +
                    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
                    kContentType +
                    "sheet.main+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\"" +
                    kContentType + "styles+xml\"/>";
  for (int n = 1; n <= count; ++n) {
    xml += "<Override PartName=\"/" + sheetPart(n) + "\" ContentType=\"" + kContentType +
           "worksheet+xml\"/>";
  }
  return xml + "</Types>";
}

std::string packageRelationships() {
  return std::string(kDeclaration) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
         kRelationships + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

// Each r:id must match an Id in workbookRelationships: the second sheet is "Sheet2", with sheetId
// 2 and rId2.
std::string workbookXml(int count) {
  std::string xml = std::string(kDeclaration) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" +
                    kRelationships + "\"><bookViews><workbookView/></bookViews><sheets>";
  for (int n = 1; n <= count; ++n) {
    const std::string number = std::to_string(n);
    xml += "<sheet name=\"Sheet" + number + "\" sheetId=\"" + number + "\" r:id=\"rId" + number +
           "\"/>";
  }
  return xml + "</sheets></workbook>";
}

// Targets are relative to the xl folder, so "worksheets/sheet1.xml" means the part that
// sheetPart(1) names; the two must change together.
std::string workbookRelationships(int count) {
  std::string xml =
      std::string(kDeclaration) +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (int n = 1; n <= count; ++n) {
    xml += "<Relationship Id=\"rId" + std::to_string(n) + "\" Type=\"" + kRelationships +
           "/worksheet\" Target=\"worksheets/sheet" + std::to_string(n) + ".xml\"/>";
  }
  // The styles take the first id after the worksheets: with 3 worksheets those hold rId1 to rId3
  // and the styles rId4.
  return xml + "<Relationship Id=\"rId" + std::to_string(count + 1) + "\" Type=\"" +
         kRelationships + "/styles\" Target=\"styles.xml\"/></Relationships>";
}

// Formats refer to fonts, fills and borders by position from 0, and each count must equal the
// number of elements that follow it.
std::string styles() {
  return std::string(kDeclaration) + "<styleSheet xmlns=\"" + kMain +
         "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
         "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
         "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
         "fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs><cellStyles count=\"1\">"
         "<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
}

}  // namespace

std::string emptyWorksheet() {
  return std::string(kDeclaration) + "<worksheet xmlns=\"" + kMain +
         "\"><dimension ref=\"A1\"/><sheetData/></worksheet>";
}

std::unique_ptr<Workbook> WorkbookFile::makeBlank(int worksheetCount) {
  // Checked before anything is built: 0 and 256 both fail, 1 and 255 pass.
  if (worksheetCount < 1 || worksheetCount > 255) {
    throw Failure("A new workbook has 1 to 255 worksheets, not " + std::to_string(worksheetCount));
  }
  auto file = std::make_unique<WorkbookFile>();
  file->workbookPart = "xl/workbook.xml";
  const std::pair<std::string, std::string> parts[] = {
      {"[Content_Types].xml", contentTypes(worksheetCount)},
      {"_rels/.rels", packageRelationships()},
      {file->workbookPart, workbookXml(worksheetCount)},
      {"xl/_rels/workbook.xml.rels", workbookRelationships(worksheetCount)},
      {"xl/styles.xml", styles()}};
  for (const auto& [name, text] : parts) {
    file->parts.push_back(name);
    file->fresh[name] = text;
  }
  for (int n = 1; n <= worksheetCount; ++n) {
    file->parts.push_back(sheetPart(n));
    file->fresh[sheetPart(n)] = emptyWorksheet();
    file->worksheetParts.push_back(sheetPart(n));
  }
  // The pointer is moved from on the next line, so the loop reaches the file through this
  // reference, which holds only while the new workbook keeps the file alive.
  WorkbookFile& kept = *file;
  auto book = newWorkbook(std::move(file));
  for (std::size_t n = 0; n < kept.worksheetParts.size(); ++n) addWorksheet(*book);
  return book;
}

}  // namespace platform::sheet
