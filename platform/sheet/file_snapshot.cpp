#include "platform/sheet/file_snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/runtime/descriptor.h"
#include "platform/runtime/user_data.h"

namespace platform::sheet {
namespace {

namespace fs = std::filesystem;

// Reads the whole file from its start, handing each piece to `piece` and counting it into
// `identity`; 0 when it was read to its end, else the error that stopped it.
template <class Piece>
int readThrough(int fd, FileIdentity& identity, Piece piece) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return errno;
  return readToEnd(fd, [&](const char* data, std::size_t size) {
    identity.count(data, size);
    return piece(data, size);
  });
}

// An unnamed file in `folder`; a file system without unnamed files gets a named one that
// goes at once.
int unnamedFileIn(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = (folder / "zendavo-copy.XXXXXX").string();
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

// The copy as an unnamed file in `folder`; "" when it was made, else why not.
std::string copyInto(const fs::path& folder, int in, FileSnapshot& snapshot,
                     const std::string& fileName) {
  const Descriptor copy(unnamedFileIn(folder));
  if (copy.get() < 0) return folder.string() + ": " + std::strerror(errno);
  FileIdentity counted = snapshot.original;
  const int error = readThrough(in, counted, [&](const char* data, std::size_t size) {
    return writeAll(copy.get(), data, size);
  });
  if (error != 0) return folder.string() + ": " + std::strerror(error);
  snapshot.original = counted;
  snapshot.archive = std::make_unique<Archive>(copy.get(), fileName);
  return {};
}

// The copy in memory; "" when it was made, else why not.
std::string copyIntoMemory(int in, std::size_t room, FileSnapshot& snapshot,
                           const std::string& fileName) {
  if (snapshot.original.size > room) return "the file is too large to be held in memory";
  std::string bytes;
  bytes.reserve(snapshot.original.size);
  FileIdentity counted = snapshot.original;
  const int error = readThrough(in, counted, [&](const char* data, std::size_t size) {
    if (bytes.size() + size > room) return EFBIG;
    bytes.append(data, size);
    return 0;
  });
  if (error != 0) return std::string("the file cannot be held in memory: ") + std::strerror(error);
  snapshot.original = counted;
  snapshot.memory = bytes.capacity();
  snapshot.archive = std::make_unique<Archive>(std::move(bytes), fileName);
  return {};
}

// Whether the file reads as a zip archive. Anything else is refused as it stands, and copying
// it first could fill the folder for temporary files with gigabytes for nothing.
bool isArchive(int fd) {
  try {
    const Archive archive(fd, {});
    return true;
  } catch (const UnreadableWorkbook&) {
    return false;
  }
}

}  // namespace

FileSnapshot FileSnapshot::of(const fs::path& file, std::size_t memoryRoom,
                              const std::string& fileName) {
  const Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  return in.get() < 0 ? FileSnapshot() : of(in.get(), memoryRoom, fileName);
}

FileSnapshot FileSnapshot::of(int in, std::size_t memoryRoom, const std::string& fileName) {
  FileSnapshot snapshot;
  struct stat status {};
  if (::fstat(in, &status) != 0 || !S_ISREG(status.st_mode) || !isArchive(in)) return snapshot;
  snapshot.original = FileIdentity::uncounted(status);

  std::error_code noTemporaryFolder;
  const fs::path temporary = fs::temp_directory_path(noTemporaryFolder);
  std::string why =
      copyInto(noTemporaryFolder ? fs::path("/tmp") : temporary, in, snapshot, fileName);
  if (why.empty()) return snapshot;
  std::error_code noDataFolder;
  fs::create_directories(userDataFolder(), noDataFolder);
  std::string failed = copyInto(userDataFolder(), in, snapshot, fileName);
  if (failed.empty()) return snapshot;
  why += "; " + failed;
  failed = copyIntoMemory(in, memoryRoom, snapshot, fileName);
  if (failed.empty()) return snapshot;
  why += "; " + failed;
  snapshot.whyNone = why;
  return snapshot;
}

}  // namespace platform::sheet
