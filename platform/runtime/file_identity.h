#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

struct stat;

namespace platform {

// Which file a path named and what it held: its device and number, size, modification time
// and the checksum of all its bytes. A file that another program rewrote, replaced or
// touched since has another identity.
struct FileIdentity {
  std::uint64_t device = 0, number = 0, size = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  std::uint32_t checksum = 0;
  bool operator==(const FileIdentity&) const = default;

  // The file as it stands now; none where there is no such file or it cannot be read.
  static std::optional<FileIdentity> of(const std::filesystem::path& file);
  // The file that `status` describes, its checksum still to be counted.
  static FileIdentity uncounted(const struct stat& status);
  // Counts the next bytes of the file into its checksum.
  void count(const char* data, std::size_t size);
};

}  // namespace platform
