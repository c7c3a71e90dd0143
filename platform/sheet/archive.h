#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/failure.h"

struct zip;
struct zip_source;

namespace platform::sheet {

// A workbook file that cannot be read, with what is wrong with it.
class UnreadableWorkbook : public Failure {
 public:
  UnreadableWorkbook(const std::string& file, const std::string& problem)
      : Failure("The workbook file " + file + " " + problem), file_(file), problem_(problem) {}
  const std::string& file() const { return file_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string file_, problem_;
};

// No part of a workbook may inflate beyond this.
inline constexpr std::size_t kMaxPartSize = std::size_t{256} << 20;

// A zip archive held in memory, read part by part.
class Archive {
 public:
  Archive(std::string bytes, std::string fileName);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // The stored names of the parts, in the archive's order.
  const std::vector<std::string>& parts() const { return parts_; }
  // The stored name of a part, looked up without regard to letter case.
  std::optional<std::string> find(std::string_view part) const;
  // The inflated contents of a part; a part too large or damaged fails.
  std::string read(std::string_view part) const;
  const std::string& fileName() const { return fileName_; }

  [[noreturn]] void fail(const std::string& problem) const {
    throw UnreadableWorkbook(fileName_, problem);
  }

 private:
  friend class ArchiveWriter;
  std::string bytes_;
  std::string fileName_;
  zip* zip_ = nullptr;
  std::vector<std::string> parts_;
};

// Makes a new zip archive in memory: parts copied from another archive or given anew.
class ArchiveWriter {
 public:
  ArchiveWriter();
  ~ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  void copy(const Archive& source, const std::string& part);
  void add(const std::string& part, std::string contents);
  // Finishes the archive: its bytes.
  std::string close();

 private:
  [[noreturn]] void fail(const std::string& what);
  zip_source* buffer_ = nullptr;
  zip* zip_ = nullptr;
  std::deque<std::string> contents_;  // kept alive until the archive is written
};

}  // namespace platform::sheet
