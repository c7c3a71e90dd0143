#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace platform::sheet {

// Which file a path named and what it held: its device and number, size, modification time
// and the checksum of all its bytes.
struct FileIdentity {
  std::uint64_t device = 0, number = 0, size = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  std::uint32_t checksum = 0;
  bool operator==(const FileIdentity&) const = default;

  // The file as it stands now; none where there is no such file or it cannot be read.
  static std::optional<FileIdentity> of(const std::filesystem::path& file);
};

// A private copy of a file, made as it is read: whatever another program does to the file
// afterwards, the copy still holds what was read. Gone with the process.
class FileSnapshot {
 public:
  // None where no copy can be made (no room for it): the file is then read where it is.
  static std::unique_ptr<FileSnapshot> of(const std::filesystem::path& file);
  ~FileSnapshot();
  FileSnapshot(const FileSnapshot&) = delete;
  FileSnapshot& operator=(const FileSnapshot&) = delete;

  // A name by which the copy is read.
  std::filesystem::path path() const;
  // The file copied, as it was.
  const FileIdentity& original() const { return original_; }

 private:
  FileSnapshot(int fd, const FileIdentity& original) : fd_(fd), original_(original) {}
  int fd_;
  FileIdentity original_;
};

}  // namespace platform::sheet
