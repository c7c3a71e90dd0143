#include "platform/runtime/file_identity.h"

#include <fcntl.h>
#include <isa-l/crc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

FileIdentity FileIdentity::uncounted(const struct stat& status) {
  FileIdentity identity;
  identity.device = status.st_dev;
  identity.number = status.st_ino;
  identity.size = static_cast<std::uint64_t>(status.st_size);
  identity.modifiedSeconds = status.st_mtim.tv_sec;
  identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
  return identity;
}

void FileIdentity::count(const char* data, std::size_t size) {
  checksum = crc32_gzip_refl(checksum, reinterpret_cast<const unsigned char*>(data), size);
}

std::optional<FileIdentity> FileIdentity::of(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<FileIdentity> identity;
  if (::fstat(fd, &status) == 0) identity = uncounted(status);
  char chunk[1 << 16];
  while (identity) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) identity.reset();
    if (got <= 0) break;
    identity->count(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return identity;
}

}  // namespace platform
