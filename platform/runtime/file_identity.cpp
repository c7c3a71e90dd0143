/*
 * Identifies a file by its metadata and a CRC-32 of its bytes, counted piece by piece.
 */
#include "platform/runtime/file_identity.h"

#include <fcntl.h>
#include <isa-l/crc.h>
#include <sys/stat.h>

#include "platform/runtime/descriptor.h"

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
  // The checksum so far seeds the next, so pieces counted in file order give the same result as
  // one call.
  checksum = crc32_gzip_refl(checksum, reinterpret_cast<const unsigned char*>(data), size);
}

std::optional<FileIdentity> FileIdentity::of(const std::filesystem::path& file) {
  const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) return std::nullopt;
  // Status and bytes come from one descriptor, so renaming another file over the path meanwhile
  // cannot mix two files.
  FileIdentity identity = uncounted(status);
  const int error = readToEnd(fd.get(), [&](const char* data, std::size_t size) {
    identity.count(data, size);
    return 0;
  });
  if (error != 0) return std::nullopt;
  return identity;
}

}  // namespace platform
