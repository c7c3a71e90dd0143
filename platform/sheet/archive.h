#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/descriptor.h"
#include "platform/runtime/failure.h"
#include "platform/sheet/reading_budget.h"

struct zip;
struct zip_file;
struct zip_source;
struct zip_error;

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

// A zip archive, read part by part.
class Archive {
 public:
  // The archive of a file, read from the file as its parts are asked for, never held whole.
  // A file that does not exist, cannot be read or is no zip archive fails; `fileName` is
  // what failures call it, the file's own name where none is given.
  explicit Archive(const std::filesystem::path& file, std::string fileName = {});
  // The same for the file open on `fd`, read through a descriptor of its own.
  Archive(int fd, std::string fileName);
  // An archive held in memory; `fileName` is what failures call it.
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
  // Fails for `part`, which the archive lacks, with `problem`; or, where it holds the part
  // under its name written with backslashes, says that instead.
  [[noreturn]] void failLacking(std::string_view part, const std::string& problem) const;

 private:
  friend class ArchiveWriter;
  friend class PartStream;
  void openFile();
  void open(zip_source* source, zip_error& error);
  void checkParts() const;
  void checkPart(std::uint64_t index) const;
  std::uint64_t fileSize() const;
  std::string bytesAt(std::uint64_t offset, std::size_t size) const;

  std::string bytes_;
  Descriptor file_;  // the file read, where it is no archive in memory
  std::string fileName_;
  zip* zip_ = nullptr;
  std::vector<std::string> parts_;
};

// A part of an archive inflated from its start, piece by piece; a part too large or
// damaged fails, and so does one that inflates beyond what is left of a budget.
class PartStream {
 public:
  PartStream(const Archive& archive, std::string_view part, ReadingBudget* budget = nullptr);
  ~PartStream();
  PartStream(const PartStream&) = delete;
  PartStream& operator=(const PartStream&) = delete;

  // Up to `size` more bytes into `into`: how many, 0 at the end of the part.
  std::size_t read(char* into, std::size_t size);
  // The size that the archive gives for the part, or 0 where it gives none.
  std::size_t claimedSize() const { return claimed_; }
  // Reads the rest of the part, so that a part found faulty is told as damaged where its
  // data are: a fault of its contents may be no more than the damage showing.
  void checkRest();

 private:
  class Inflater;
  struct Closing {
    void operator()(zip_file* file) const;
  };
  [[noreturn]] void failBeyondBudget() const;

  const Archive& archive_;
  std::string name_;
  ReadingBudget* budget_;
  std::unique_ptr<zip_file, Closing> file_;
  // Where the part is deflated or stored: its raw bytes are read and inflated here.
  std::unique_ptr<Inflater> inflater_;
  std::size_t claimed_ = 0;
  std::size_t inflated_ = 0;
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
  // The same without a copy: `contents` must stay as it is until the archive is closed.
  void addHeld(const std::string& part, std::string_view contents);
  // Finishes the archive: its bytes.
  std::string close();

 private:
  [[noreturn]] void fail(const std::string& what);
  zip_source* buffer_ = nullptr;
  zip* zip_ = nullptr;
  std::deque<std::string> contents_;  // kept alive until the archive is written
};

}  // namespace platform::sheet
