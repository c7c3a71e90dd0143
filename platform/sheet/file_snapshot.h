#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime/file_identity.h"
#include "platform/sheet/archive.h"

namespace platform::sheet {

// A private copy of a file, made as it is read, so that whatever another program does to the
// file afterwards, what was read can still be written elsewhere.
struct FileSnapshot {
  // The archive read from the copy, which it holds as long as it lives; none where no copy
  // could be kept.
  std::unique_ptr<Archive> archive;
  FileIdentity original;   // the file copied, as it was
  std::size_t memory = 0;  // the bytes of the copy held in memory
  std::string whyNone;     // where no copy could be kept, why

  // An unnamed file in the folder for temporary files, else in the user's data folder, else
  // the file's bytes in memory where they take no more than `memoryRoom`; gone with the
  // archive. A file that cannot be opened or is no zip archive has none, so that reading it
  // where it is says why.
  // `fileName` is what the archive's failures call it.
  static FileSnapshot of(const std::filesystem::path& file, std::size_t memoryRoom,
                         const std::string& fileName);
  // The same for the file open on `fd`.
  static FileSnapshot of(int fd, std::size_t memoryRoom, const std::string& fileName);
};

}  // namespace platform::sheet
