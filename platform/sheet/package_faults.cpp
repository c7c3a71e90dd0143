/*
 * Finds out why a file did not open as a zip archive and words it as the end of a sentence. The
 * first bytes decide the path: a compound file is searched for its encryption stream, and anything
 * else is treated as a zip, whose end record is looked for in the file's tail and followed to the
 * list of parts. The bytes come through the caller's `read`, so nothing here opens the file.
 */
#include "platform/sheet/package_faults.h"

#include <optional>
#include <string_view>

namespace platform::sheet {
namespace {

// Goes from the last byte to the first, so the bytes 34 12 (hexadecimal) give 0x1234. The caller
// must make sure that `size` bytes, at most four, exist from `at`, since the index is not checked.
std::uint32_t littleEndian(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// The compound file of the older binary formats, which also wraps a password-protected
// workbook.
constexpr std::string_view kCompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Whether the file holds `needle`, read piece by piece.
bool holds(const ReadBytes& read, std::uint64_t fileSize, std::string_view needle) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  for (std::uint64_t at = 0; at < fileSize; at += kPiece) {
    // Each piece reaches into the next by one byte less than the needle, so a needle that lies
    // across a boundary is still found whole.
    if (read(at, kPiece + needle.size() - 1).find(needle) != std::string::npos) return true;
  }
  return false;
}

std::string compoundFileProblem(const ReadBytes& read, std::uint64_t fileSize) {
  // The stream that a password-protected workbook keeps its encryption in, by its name in
  // the compound file's directory (UTF-16).
  constexpr std::string_view kEncryptionInfo{"E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28};
  // The name's length is given outright, 14 characters of two bytes, because a length taken from
  // the literal would stop at its first zero byte.
  if (holds(read, fileSize, kEncryptionInfo)) {
    return "is protected by a password: open it in the spreadsheet program, save it without a "
           "password, and try again";
  }
  return std::string("is a workbook of the older binary format (.xls): ") + kSaveAsWorkbook;
}

// A 32-bit field with all bits set says that the real value stands in a zip64 record.
constexpr std::uint32_t kUnset32 = 0xFFFFFFFF;
// The comment ends the file, so the end record starts at most 22 + 65535 = 65557 bytes before the
// end.
constexpr std::size_t kEndRecordSize = 22, kLongestComment = 0xFFFF;
constexpr std::size_t kEntryHeaderSize = 46;

// Whether an entry's extra fields hold the zip64 record that its unset sizes point to.
bool hasZip64Record(std::string_view extra) {
  // Each field is a two-byte id and a two-byte size followed by its data; the zip64 id is 1. The
  // step is at least 4, so the loop ends even on empty fields.
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    if (littleEndian(extra, at, 2) == 1) return true;
    at += 4 + littleEndian(extra, at + 2, 2);
  }
  return false;
}

// The first fault of the list of parts (the central directory) that the zip's last record
// places at `offset`, or nothing.
std::optional<std::string> partListProblem(const ReadBytes& read, std::uint64_t offset,
                                           std::uint64_t size, std::uint64_t entries) {
  const std::string list = read(offset, static_cast<std::size_t>(size));
  std::size_t at = 0;
  // An entry that is cut short or lacks its signature ends the search without a named part, and
  // zipProblem then falls back to its general message.
  for (std::uint64_t i = 0; i < entries && at + kEntryHeaderSize <= list.size(); ++i) {
    const std::string_view entry(list.data() + at, list.size() - at);
    if (entry.substr(0, 4) != "PK\x01\x02") break;
    const std::size_t nameSize = littleEndian(entry, 28, 2), extraSize = littleEndian(entry, 30, 2);
    // The name, extra fields and comment follow the 46 fixed bytes: a name of 10 bytes with
    // neither of the others puts the next entry 56 bytes on.
    const std::size_t end = kEntryHeaderSize + nameSize + extraSize + littleEndian(entry, 32, 2);
    if (end > entry.size()) break;
    const std::string name(entry.substr(kEntryHeaderSize, nameSize));
    const bool unset = littleEndian(entry, 20, 4) == kUnset32 ||
                       littleEndian(entry, 24, 4) == kUnset32 ||
                       littleEndian(entry, 42, 4) == kUnset32;
    if (unset && !hasZip64Record(entry.substr(kEntryHeaderSize + nameSize, extraSize))) {
      return "has a damaged part " + name + " (its size or place is not given)";
    }
    if (littleEndian(entry, 42, 4) >= offset) {
      return "has a damaged part " + name + " (it lies outside the file)";
    }
    at += end;
  }
  return std::nullopt;
}

std::string zipProblem(const ReadBytes& read, std::uint64_t fileSize) {
  // The comparison keeps the unsigned subtraction from wrapping on a file shorter than the longest
  // tail.
  const std::uint64_t tailStart =
      fileSize > kEndRecordSize + kLongestComment ? fileSize - kEndRecordSize - kLongestComment : 0;
  const std::string tail = read(tailStart, static_cast<std::size_t>(fileSize - tailStart));
  const std::size_t record = tail.rfind("PK\x05\x06");
  if (record == std::string::npos || record + kEndRecordSize > tail.size()) {
    return "is not a zip archive";
  }
  const std::uint64_t recordAt = tailStart + record;
  const std::uint64_t listSize = littleEndian(tail, record + 12, 4);
  const std::uint64_t listAt = littleEndian(tail, record + 16, 4);
  // The zip64 locator takes the 20 bytes right before the end record. Where it stands, the 32-bit
  // fields may hold only markers, so they are not judged.
  const bool zip64 = record >= 20 && tail.compare(record - 20, 4, "PK\x06\x07") == 0;
  // The values are widened to 64 bits, so their sum cannot wrap. Passing this test also means that
  // partListProblem reads only bytes before the end record.
  if (!zip64 && listAt + listSize > recordAt) {
    return "is damaged: its list of parts lies outside the file";
  }
  const auto problem =
      zip64 ? std::nullopt
            : partListProblem(read, listAt, listSize, littleEndian(tail, record + 10, 2));
  return problem ? *problem : "is a damaged zip archive: its list of parts cannot be read";
}

}  // namespace

std::string backslashNamesProblem(const std::string& part) {
  return "names its parts with backslashes, as " + part +
         ", where the format has slashes: open and save it again in a spreadsheet program";
}

std::string whyNoArchive(const ReadBytes& read, std::uint64_t fileSize) {
  // A file shorter than the signature gives fewer bytes, compares unequal and goes on to the zip
  // check.
  if (read(0, kCompoundFileSignature.size()) == kCompoundFileSignature) {
    return compoundFileProblem(read, fileSize);
  }
  return zipProblem(read, fileSize);
}

}  // namespace platform::sheet
