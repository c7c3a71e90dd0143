#pragma once

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/cell_value.h"

namespace platform::sheet::testing {

inline CellValue num(double value) {
  return CellValue::number(value);
}
inline CellValue text(std::string value) {
  return CellValue::text(std::move(value));
}

using Parts = std::vector<std::pair<std::string, std::string>>;

// A fresh folder for one test.
inline std::filesystem::path freshFolder(const std::string& name) {
  const auto folder =
      std::filesystem::path(ZENDAVO_BINARY_DIR) / "tests" / "sheet" / "files" / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

inline void writeZip(const std::filesystem::path& file, const Parts& parts) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, contents] : parts) {
    zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
    zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  }
  zip_close(archive);
}

// A part too long for a test to hold: runs of text, each repeated, that libzip reads as it
// deflates them.
struct Run {
  std::string text;
  std::size_t times = 1;
};
using LongPart = std::vector<Run>;

namespace detail {

struct RunsRead {
  explicit RunsRead(LongPart runs) : runs(std::move(runs)) { zip_error_init(&error); }
  ~RunsRead() { zip_error_fini(&error); }
  LongPart runs;
  std::size_t run = 0, at = 0;  // the run being read, and the bytes read of it
  zip_error_t error;
};

inline zip_int64_t readRuns(void* state, void* data, zip_uint64_t length,
                            zip_source_cmd_t command) {
  auto& read = *static_cast<RunsRead*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      read.run = read.at = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      auto* into = static_cast<char*>(data);
      zip_uint64_t count = 0;
      while (count < length && read.run < read.runs.size()) {
        const Run& run = read.runs[read.run];
        const std::size_t offset = read.at % run.text.size();
        const std::size_t piece = std::min<std::size_t>(run.text.size() - offset, length - count);
        std::memcpy(into + count, run.text.data() + offset, piece);
        count += piece;
        read.at += piece;
        if (read.at == run.text.size() * run.times) {
          ++read.run;
          read.at = 0;
        }
      }
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = 0;
      for (const Run& run : read.runs) stat->size += run.text.size() * run.times;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&read.error, data, length);
    case ZIP_SOURCE_FREE:
      delete &read;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return 0;
  }
}

}  // namespace detail

// The parts, each long part in place of the part of its name.
inline void writeZip(const std::filesystem::path& file, const Parts& parts,
                     const std::map<std::string, LongPart>& longParts) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, contents] : parts) {
    if (longParts.count(name)) continue;
    zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
    zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  }
  for (const auto& [name, runs] : longParts) {
    zip_source_t* source =
        zip_source_function(archive, detail::readRuns, new detail::RunsRead(runs));
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  zip_close(archive);
}

// Every part of a zip file, by name.
inline std::map<std::string, std::string> readZip(const std::filesystem::path& file) {
  std::map<std::string, std::string> parts;
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (!archive) return parts;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, i, 0, &stat);
    std::string contents(stat.size, '\0');
    zip_file_t* part = zip_fopen_index(archive, i, 0);
    zip_fread(part, contents.data(), stat.size);
    zip_fclose(part);
    parts[stat.name] = contents;
  }
  zip_discard(archive);
  return parts;
}

inline std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// `text` (UTF-8) in UTF-16 of the byte order asked for, after a byte order mark where asked.
inline std::string utf16(std::string_view text, bool bigEndian, bool mark) {
  std::string out;
  const auto put = [&](unsigned unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  };
  if (mark) put(0xFEFF);
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code = code << 6 | (text[i + k] & 0x3F);
    i += length;
    if (code >= 0x10000) {
      put(0xD800 + ((code - 0x10000) >> 10));
      put(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      put(code);
    }
  }
  return out;
}

// A zip archive written byte by byte, so that a test can damage what a zip library would
// not write: each entry as given, stored or deflated (in stored blocks, whose bytes stand in
// the archive as they are).
struct RawEntry {
  std::string name, data;
  bool deflated = false;
  std::uint16_t flags = 0;  // bit 0: encrypted
};

namespace detail {

inline void putLittleEndian(std::string& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string rawDeflate(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, 0, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace detail

inline std::string rawZip(const std::vector<RawEntry>& entries) {
  using detail::putLittleEndian;
  std::string out, list;
  for (const RawEntry& entry : entries) {
    const std::string packed = entry.deflated ? detail::rawDeflate(entry.data) : entry.data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                           static_cast<uInt>(entry.data.size()));
    std::string common;  // from the version needed to the extra field's length
    putLittleEndian(common, 20, 2);
    putLittleEndian(common, entry.flags, 2);
    putLittleEndian(common, entry.deflated ? 8 : 0, 2);
    putLittleEndian(common, 0, 4);  // time and date
    putLittleEndian(common, crc, 4);
    putLittleEndian(common, packed.size(), 4);
    putLittleEndian(common, entry.data.size(), 4);
    putLittleEndian(common, entry.name.size(), 2);
    putLittleEndian(common, 0, 2);
    list += "PK\x01\x02";
    putLittleEndian(list, 20, 2);  // made by
    list += common;
    putLittleEndian(list, 0, 6);  // comment length, disk, internal attributes
    putLittleEndian(list, 0, 4);  // external attributes
    putLittleEndian(list, out.size(), 4);
    list += entry.name;
    out += "PK\x03\x04" + common + entry.name + packed;
  }
  const std::size_t listAt = out.size();
  out += list + "PK\x05\x06";
  putLittleEndian(out, 0, 4);
  putLittleEndian(out, entries.size(), 2);
  putLittleEndian(out, entries.size(), 2);
  putLittleEndian(out, list.size(), 4);
  putLittleEndian(out, listAt, 4);
  putLittleEndian(out, 0, 2);
  return out;
}

// The entries of a package, each stored unless it is named in `deflated`.
inline std::vector<RawEntry> rawEntries(const Parts& parts,
                                        const std::vector<std::string>& deflated = {}) {
  std::vector<RawEntry> entries;
  for (const auto& [name, data] : parts) {
    entries.push_back(
        {name, data, std::find(deflated.begin(), deflated.end(), name) != deflated.end()});
  }
  return entries;
}

// Where a field of an entry stands in a raw zip: the entry's local header when `central` is
// false, else its record in the list of parts; the field's offset within either.
inline std::size_t entryField(const std::string& zip, const std::string& name, bool central,
                              std::size_t field) {
  const std::string signature = central ? "PK\x01\x02" : "PK\x03\x04";
  const std::size_t nameAt = central ? 46 : 30;
  for (std::size_t at = zip.find(signature); at != std::string::npos;
       at = zip.find(signature, at + 1)) {
    if (zip.compare(at + nameAt, name.size(), name) == 0) return at + field;
  }
  return std::string::npos;
}

inline void setField(std::string& zip, std::size_t at, std::uint64_t value, int size) {
  std::string bytes;
  detail::putLittleEndian(bytes, value, size);
  zip.replace(at, static_cast<std::size_t>(size), bytes);
}

// One expected cell as openpyxl_check.py takes it: position, cell, kind, JSON value.
struct Expected {
  int sheet;
  const char* cell;
  const char* kind;
  std::string json;
};

inline void writeExpectation(const std::filesystem::path& file, int sheets,
                             const std::vector<Expected>& cells) {
  std::string json = "{\"sheets\": " + std::to_string(sheets) + ", \"cells\": [";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    json += std::string(i ? ", " : "") + "[" + std::to_string(cells[i].sheet) + ", \"" +
            cells[i].cell + "\", \"" + cells[i].kind + "\", " + cells[i].json + "]";
  }
  writeText(file, json + "]}");
}

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A workbook package by hand: the given sheets ("worksheet" or "chartsheet" with their
// part's XML), shared strings when given, and the other parts a reader expects.
struct SheetSpec {
  std::string kind;
  std::string xml;
};
inline Parts handmadePackage(const std::vector<SheetSpec>& sheets,
                             const std::string& sharedStrings = "") {
  std::string types =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "</Types>";
  std::string workbook =
      std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>";
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  Parts parts{{"[Content_Types].xml", types},
              {"_rels/.rels",
               std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                           "relationships\"><Relationship Id=\"rId1\" Type=\"") +
                   kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"}};
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string folder = sheets[i].kind == "worksheet" ? "worksheets" : "chartsheets";
    workbook += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel + "/" + sheets[i].kind +
            "\" Target=\"" + folder + "/sheet" + n + ".xml\"/>";
    parts.emplace_back("xl/" + folder + "/sheet" + n + ".xml", sheets[i].xml);
  }
  if (!sharedStrings.empty()) {
    rels += std::string("<Relationship Id=\"rIdS\" Type=\"") + kRel +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    parts.emplace_back("xl/sharedStrings.xml", sharedStrings);
  }
  parts.emplace_back("xl/workbook.xml", workbook + "</sheets></workbook>");
  parts.emplace_back("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
  return parts;
}

// A workbook of `sheets` worksheets that all name the one part `xml`.
inline Parts sheetsNamingOnePart(int sheets, const std::string& xml) {
  Parts parts = handmadePackage({{"worksheet", xml}});
  std::string workbook =
      std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>";
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (int i = 1; i <= sheets; ++i) {
    const std::string n = std::to_string(i);
    workbook += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel +
            "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  }
  for (auto& [name, contents] : parts) {
    if (name == "xl/workbook.xml") contents = workbook + "</sheets></workbook>";
    if (name == "xl/_rels/workbook.xml.rels") contents = rels + "</Relationships>";
  }
  return parts;
}

// A worksheet part of 255 MiB, blanks between its opening and its end: the most that the
// reader takes of one part, each read of it counting against the budget for inflating.
inline LongPart largeBlankPart() {
  return {{std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>"},
          {" ", (std::size_t{255} << 20) - 100},
          {"</sheetData></worksheet>"}};
}

inline std::string worksheetXml(const std::string& rows) {
  return std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>" + rows +
         "</sheetData></worksheet>";
}

// `rows` rows of 20 cells, each `cell`, with one shared string of 100 characters.
inline Parts textRows(long rows, const std::string& cell) {
  std::string row = "<row>";
  for (int i = 0; i < 20; ++i) row += cell;
  row += "</row>";
  std::string xml;
  xml.reserve(row.size() * static_cast<std::size_t>(rows));
  for (long r = 0; r < rows; ++r) xml += row;
  return handmadePackage({{"worksheet", worksheetXml(xml)}},
                         std::string("<sst xmlns=\"") + kMain + "\"><si><t>" +
                             std::string(100, 'x') + "</t></si></sst>");
}

// A workbook of `rows` rows of 20 cells that each name its one shared string, of 100
// characters, and no dimension element: small on the disk, and read 40 bytes a cell.
inline Parts sharedTextRows(long rows) {
  return textRows(rows, "<c t=\"s\"><v>0</v></c>");
}

// The same with each cell holding the text itself, inline: read about 170 bytes a cell.
inline Parts inlineTextRows(long rows) {
  return textRows(rows, "<c t=\"inlineStr\"><is><t>" + std::string(100, 'x') + "</t></is></c>");
}

// Built with a sanitizer, whose shadow memory stands beside every byte the program takes:
// the memory of a process then says nothing of the program's own, and a limit on its
// address space stops the sanitizer itself.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// Runs openpyxl_check.py with Debian's interpreter; its exit status.
inline int runOpenpyxl(const std::string& arguments) {
  const std::string command = "/usr/bin/python3 " + std::string(ZENDAVO_SOURCE_DIR) +
                              "/tests/sheet/openpyxl_check.py " + arguments;
  return std::system(command.c_str());
}

// openpyxl finds in `workbook` the cells that `expected` lists.
inline bool openpyxlAgrees(const std::filesystem::path& workbook,
                           const std::filesystem::path& expected) {
  return runOpenpyxl("check " + workbook.string() + " " + expected.string()) == 0;
}

}  // namespace platform::sheet::testing
