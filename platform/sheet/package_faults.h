#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform::sheet {

// What the engineer can do with a workbook of another format.
inline constexpr const char* kSaveAsWorkbook =
    "open it in the spreadsheet program, save it as .xlsx or .xlsm, and try again";

// What a package whose parts are named with backslashes, as some Windows tools write them,
// is, naming one of those parts: the format separates the folders of a name by slashes.
std::string backslashNamesProblem(const std::string& part);

// Up to `size` bytes of a file from `offset` (fewer at its end).
using ReadBytes = std::function<std::string(std::uint64_t offset, std::size_t size)>;

// What a file of `fileSize` bytes that does not open as a zip archive is, as a problem
// that follows "The workbook file NAME ": a password-protected or older binary workbook, a
// zip archive damaged in a part or in its list of parts, or no zip archive at all.
std::string whyNoArchive(const ReadBytes& read, std::uint64_t fileSize);

}  // namespace platform::sheet
