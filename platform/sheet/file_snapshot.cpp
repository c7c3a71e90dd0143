#include "platform/sheet/file_snapshot.h"

#include <fcntl.h>
#include <isa-l/crc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace platform::sheet {
namespace {

namespace fs = std::filesystem;

FileIdentity identityOf(const struct stat& status) {
  FileIdentity identity;
  identity.device = status.st_dev;
  identity.number = status.st_ino;
  identity.size = static_cast<std::uint64_t>(status.st_size);
  identity.modifiedSeconds = status.st_mtim.tv_sec;
  identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
  return identity;
}

// Reads the whole file, handing each piece to `piece`; whether it was read to its end.
template <class Piece>
bool readThrough(int fd, Piece piece) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!piece(chunk, static_cast<std::size_t>(got))) return false;
  }
}

std::uint32_t crcOf(std::uint32_t crc, const char* data, std::size_t size) {
  return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(data), size);
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// An unnamed file in the folder for temporary files.
int unnamedFile() {
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error);
  return ::open((error ? fs::path("/tmp") : folder).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

}  // namespace

std::optional<FileIdentity> FileIdentity::of(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<FileIdentity> identity;
  if (::fstat(fd, &status) == 0) {
    identity = identityOf(status);
    if (!readThrough(fd, [&](const char* data, std::size_t size) {
          identity->checksum = crcOf(identity->checksum, data, size);
          return true;
        }))
      identity.reset();
  }
  ::close(fd);
  return identity;
}

std::unique_ptr<FileSnapshot> FileSnapshot::of(const fs::path& file) {
  const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return nullptr;
  struct stat status {};
  const int copy = ::fstat(in, &status) == 0 ? unnamedFile() : -1;
  FileIdentity original = identityOf(status);
  const bool copied = copy >= 0 && readThrough(in, [&](const char* data, std::size_t size) {
                        original.checksum = crcOf(original.checksum, data, size);
                        return writeAll(copy, data, size);
                      });
  ::close(in);
  if (!copied) {
    if (copy >= 0) ::close(copy);
    return nullptr;
  }
  return std::unique_ptr<FileSnapshot>(new FileSnapshot(copy, original));
}

FileSnapshot::~FileSnapshot() {
  ::close(fd_);
}

fs::path FileSnapshot::path() const {
  return "/proc/self/fd/" + std::to_string(fd_);
}

}  // namespace platform::sheet
