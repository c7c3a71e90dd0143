#pragma once

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/sheet/sheet.h"

// The workbooks that the benchmarks load and save, made once per build folder, and what
// they do with their parts through libzip alone.
namespace bench {

inline std::filesystem::path benchFolder() {
  const char* chosen = std::getenv("ZENDAVO_BENCH_DIR");
  return chosen ? chosen : std::filesystem::path(ZENDAVO_BINARY_DIR) / "bench";
}

using Parts = std::vector<std::pair<std::string, std::string>>;

// Every part of a workbook file, inflated, in the file's order.
inline Parts partsOf(const std::filesystem::path& file) {
  Parts parts;
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
  for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    std::string contents(stat.size, '\0');
    zip_file_t* part = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    zip_fread(part, contents.data(), stat.size);
    zip_fclose(part);
    parts.emplace_back(stat.name, std::move(contents));
  }
  if (archive) zip_discard(archive);
  return parts;
}

// Deflates the parts as the workbook writer does and writes them as `file`: whether it went.
inline bool writeParts(const std::filesystem::path& file, const Parts& parts) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  for (const auto& [name, contents] : parts) {
    zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_GUESS);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
  }
  return zip_close(archive) == 0;
}

// One worksheet of `cells` cells, 20 to a row: seven in ten numbers, the others texts
// from a small vocabulary, as in a design workbook's tables.
inline const std::filesystem::path& workbook(long cells) {
  constexpr long kColumns = 20;
  static std::map<long, std::filesystem::path> made;
  auto& file = made[cells];
  if (!file.empty()) return file;
  file = benchFolder() / ("sheet-load-" + std::to_string(cells) + ".xlsx");
  if (std::filesystem::exists(file)) return file;
  auto book = platform::sheet::Workbook::blank(1);
  auto& sheet = book->worksheet(1);
  for (long i = 0; i < cells; ++i) {
    sheet.setCell(i / kColumns + 1, i % kColumns + 1,
                  i % 10 < 7 ? platform::CellValue::number(static_cast<double>(i) * 0.25)
                             : platform::CellValue::text("Column C" + std::to_string(i % 500)));
  }
  std::filesystem::create_directories(file.parent_path());
  book->saveAs(file);
  return file;
}

// The same workbook without the dimension element that says which area its sheet uses, as
// openpyxl and other writers leave it out.
inline const std::filesystem::path& workbookWithoutDimension(long cells) {
  static std::map<long, std::filesystem::path> made;
  auto& file = made[cells];
  if (!file.empty()) return file;
  file = benchFolder() / ("sheet-load-" + std::to_string(cells) + "-without-dimension.xlsx");
  if (std::filesystem::exists(file)) return file;
  Parts parts = partsOf(workbook(cells));
  for (auto& [name, contents] : parts) {
    contents = std::regex_replace(contents, std::regex("<dimension [^>]*/>"), "");
  }
  if (!writeParts(file, parts)) std::abort();
  return file;
}

// A workbook whose one sheet is `sheetXml`, the other parts those of the smaller workbook,
// made once as `name`.
inline std::filesystem::path workbookOfSheet(const std::string& name, const std::string& sheetXml) {
  const auto file = benchFolder() / name;
  if (std::filesystem::exists(file)) return file;
  Parts parts = partsOf(workbook(100000));
  for (auto& [part, contents] : parts) {
    if (part == "xl/worksheets/sheet1.xml") contents = sheetXml;
  }
  if (!writeParts(file, parts)) std::abort();
  return file;
}

// The sample building's cells, from which larger buildings are grown.
inline const std::string& sampleBuildingCells() {
  static const std::string text = [] {
    std::ifstream in(ZENDAVO_SOURCE_DIR "/examples/sample-building.cells");
    std::stringstream cells;
    cells << in.rdbuf();
    return cells.str();
  }();
  return text;
}

// A text of `length` characters, words from a small vocabulary as a design workbook's
// notes hold them, the same for the same `seed`.
inline std::string wordsOf(std::size_t length, unsigned long seed) {
  static const char* const kWords[] = {
      "column", "beam",    "slab", "footing", "stirrup", "bar",    "cover", "storey",
      "axis",   "shear",   "wall", "tie",     "lap",     "anchor", "grade", "C30/37",
      "B500C",  "spacing", "top",  "bottom",  "middle",  "corner", "12",    "16",
      "20",     "25",      "edge", "core",    "section", "detail"};
  std::string text;
  while (text.size() < length) {
    seed = seed * 6364136223846793005UL + 1442695040888963407UL;
    text += kWords[(seed >> 33) % std::size(kWords)];
    text += ' ';
  }
  text.resize(length);
  return text;
}

// One worksheet of `cells` cells, 20 to a row, each showing a shared text of its own of 40 to
// 200 characters.
inline const std::filesystem::path& sharedTextsWorkbook(long cells) {
  static std::map<long, std::filesystem::path> made;
  auto& file = made[cells];
  if (!file.empty()) return file;
  file = benchFolder() / ("sheet-load-" + std::to_string(cells) + "-shared-texts.xlsx");
  if (std::filesystem::exists(file)) return file;
  constexpr long kColumns = 20;
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  std::string sheet = "<worksheet xmlns=\"" + main + "\"><dimension ref=\"A1:T" +
                      std::to_string(cells / kColumns) + "\"/><sheetData>";
  std::string texts = "<sst xmlns=\"" + main + "\" count=\"" + std::to_string(cells) +
                      "\" uniqueCount=\"" + std::to_string(cells) + "\">";
  for (long i = 0; i < cells; ++i) {
    const std::string row = std::to_string(i / kColumns + 1);
    if (i % kColumns == 0) sheet += "<row r=\"" + row + "\">";
    sheet += "<c r=\"" + std::string(1, static_cast<char>('A' + i % kColumns)) + row +
             "\" t=\"s\"><v>" + std::to_string(i) + "</v></c>";
    if (i % kColumns == kColumns - 1) sheet += "</row>";
    const auto length = static_cast<std::size_t>(40 + (i * 7919) % 161);
    texts += "<si><t>" + wordsOf(length, static_cast<unsigned long>(i)) + "</t></si>";
  }
  Parts parts = partsOf(workbook(100000));
  for (auto& [part, contents] : parts) {
    if (part == "xl/worksheets/sheet1.xml") contents = sheet + "</sheetData></worksheet>";
    if (part == "xl/_rels/workbook.xml.rels") {
      contents.insert(contents.find("</Relationships>"),
                      "<Relationship Id=\"rIdShared\" Type=\"http://schemas.openxmlformats.org/"
                      "officeDocument/2006/relationships/sharedStrings\" "
                      "Target=\"sharedStrings.xml\"/>");
    }
    if (part == "[Content_Types].xml") {
      contents.insert(contents.find("</Types>"),
                      "<Override PartName=\"/xl/sharedStrings.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument."
                      "spreadsheetml.sharedStrings+xml\"/>");
    }
  }
  parts.emplace_back("xl/sharedStrings.xml", texts + "</sst>");
  if (!writeParts(file, parts)) std::abort();
  return file;
}

// `sheets` worksheets, each the worksheet of workbook(cells), in a package of their own.
inline const std::filesystem::path& workbookOfSheets(int sheets, long cells) {
  static std::map<std::pair<int, long>, std::filesystem::path> made;
  auto& file = made[{sheets, cells}];
  if (!file.empty()) return file;
  file = benchFolder() /
         ("sheet-load-" + std::to_string(sheets) + "-sheets-of-" + std::to_string(cells) + ".xlsx");
  if (std::filesystem::exists(file)) return file;
  std::string sheet;
  for (const auto& [part, contents] : partsOf(workbook(cells))) {
    if (part == "xl/worksheets/sheet1.xml") sheet = contents;
  }
  const std::string relationships =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string book =
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
      "main\" xmlns:r=\"" +
      relationships + "\"><sheets>";
  std::string links =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  Parts parts = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
       "Extension=\"rels\" ContentType=\"application/"
       "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
       "ContentType=\"application/xml\"/></Types>"},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
       "relationships\"><Relationship Id=\"rId1\" Type=\"" +
           relationships + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"}};
  for (int n = 1; n <= sheets; ++n) {
    const std::string number = std::to_string(n);
    book +=
        "<sheet name=\"S" + number + "\" sheetId=\"" + number + "\" r:id=\"rId" + number + "\"/>";
    links += "<Relationship Id=\"rId" + number + "\" Type=\"" + relationships +
             "/worksheet\" Target=\"worksheets/sheet" + number + ".xml\"/>";
    parts.emplace_back("xl/worksheets/sheet" + number + ".xml", sheet);
  }
  parts.emplace_back("xl/workbook.xml", book + "</sheets></workbook>");
  parts.emplace_back("xl/_rels/workbook.xml.rels", links + "</Relationships>");
  if (!writeParts(file, parts)) std::abort();
  return file;
}

// Runs this program again with `arguments`, which print the peak resident memory in KiB.
inline long peakKibOf(const std::string& arguments) {
  const std::string command =
      "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' " + arguments;
  FILE* child = popen(command.c_str(), "r");
  long kib = -1;
  if (child && std::fscanf(child, "%ld", &kib) != 1) kib = -1;
  if (child) pclose(child);
  return kib;
}

}  // namespace bench
