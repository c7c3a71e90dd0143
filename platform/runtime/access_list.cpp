#include "platform/runtime/access_list.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The access control list as the kernel keeps it in this attribute: a little-endian version
// 2, then entries of a 16-bit tag, 16-bit permissions and a 32-bit user or group.
constexpr char kAccessList[] = "system.posix_acl_access";
constexpr std::uint32_t kVersion = 2;
constexpr std::uint16_t kOwner = 0x01, kUser = 0x02, kOwningGroup = 0x04, kGroup = 0x08,
                        kMask = 0x10, kOthers = 0x20;
constexpr std::uint32_t kNoOne = 0xFFFFFFFF;
constexpr std::size_t kEntrySize = 8;

struct Entry {
  std::uint16_t tag = 0, permissions = 0;
  std::uint32_t id = kNoOne;
};

std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

void appendLittleEndian(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// The list that the mode alone gives.
std::vector<Entry> listOfMode(mode_t mode) {
  return {{kOwner, static_cast<std::uint16_t>(mode >> 6 & 7)},
          {kOwningGroup, static_cast<std::uint16_t>(mode >> 3 & 7)},
          {kOthers, static_cast<std::uint16_t>(mode & 7)}};
}

// The file's list; none where the file system keeps none or it cannot be read.
std::optional<std::vector<Entry>> listOf(const fs::path& file, mode_t mode) {
  std::string bytes(4 + 1024 * kEntrySize, '\0');
  const ssize_t size = ::getxattr(file.c_str(), kAccessList, bytes.data(), bytes.size());
  if (size < 0 && errno == ENODATA) return listOfMode(mode);
  if (size < 4 || (static_cast<std::size_t>(size) - 4) % kEntrySize != 0) return std::nullopt;
  if (littleEndian(bytes, 0, 4) != kVersion) return std::nullopt;
  std::vector<Entry> entries;
  for (std::size_t at = 4; at < static_cast<std::size_t>(size); at += kEntrySize) {
    entries.push_back({static_cast<std::uint16_t>(littleEndian(bytes, at, 2)),
                       static_cast<std::uint16_t>(littleEndian(bytes, at + 2, 2)),
                       littleEndian(bytes, at + 4, 4)});
  }
  return entries;
}

// The list of the copy: the entries in the kernel's order, a mask where any names a user or
// group.
std::string bytesOf(std::vector<Entry> entries) {
  std::uint16_t mask = 0;
  bool named = false;
  for (const Entry& entry : entries) {
    named = named || entry.tag == kUser || entry.tag == kGroup;
    if (entry.tag == kUser || entry.tag == kGroup || entry.tag == kOwningGroup) {
      mask |= entry.permissions;
    }
  }
  if (named) entries.push_back({kMask, mask});
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.tag, a.id) < std::tie(b.tag, b.id);
  });
  std::string bytes;
  appendLittleEndian(bytes, kVersion, 4);
  for (const Entry& entry : entries) {
    appendLittleEndian(bytes, entry.tag, 2);
    appendLittleEndian(bytes, entry.permissions, 2);
    appendLittleEndian(bytes, entry.id, 4);
  }
  return bytes;
}

// The file's list for a copy owned by `copy`: every entry with the access it gives (a mask
// applied), the file's owner and group named where the copy's are others, and the copy's
// group given what everyone else has where it is another.
std::vector<Entry> listForCopy(const std::vector<Entry>& file, const struct stat& status,
                               const struct stat& copy) {
  const bool ownerMoved = copy.st_uid != status.st_uid, groupMoved = copy.st_gid != status.st_gid;
  std::uint16_t mask = 7, owner = 0, group = 0, others = 0;
  for (const Entry& entry : file) {
    if (entry.tag == kMask) mask = entry.permissions;
  }
  std::vector<Entry> entries;
  for (const Entry& entry : file) {
    if (entry.tag == kOwner) owner = entry.permissions;
    if (entry.tag == kOwningGroup) group = entry.permissions & mask;
    if (entry.tag == kOthers) others = entry.permissions;
    const bool replaced = (ownerMoved && entry.tag == kUser && entry.id == status.st_uid) ||
                          (groupMoved && entry.tag == kGroup && entry.id == status.st_gid);
    if ((entry.tag == kUser || entry.tag == kGroup) && !replaced) {
      entries.push_back(
          {entry.tag, static_cast<std::uint16_t>(entry.permissions & mask), entry.id});
    }
  }
  entries.push_back({kOwner, owner});
  entries.push_back({kOthers, others});
  if (ownerMoved) entries.push_back({kUser, owner, status.st_uid});
  if (groupMoved) {
    entries.push_back({kOwningGroup, others});
    entries.push_back({kGroup, group, status.st_gid});
  } else {
    entries.push_back({kOwningGroup, group});
  }
  return entries;
}

}  // namespace

void grantTheFilesAccess(int copy, const fs::path& file, const struct stat& status) {
  struct stat made {};
  if (::fstat(copy, &made) != 0) return;
  if (made.st_uid == status.st_uid && made.st_gid == status.st_gid) return;
  if (const auto list = listOf(file, status.st_mode)) {
    const std::string bytes = bytesOf(listForCopy(*list, status, made));
    if (::fsetxattr(copy, kAccessList, bytes.data(), bytes.size(), 0) == 0) return;
  }
  if (made.st_gid != status.st_gid) {
    ::fchmod(copy, (status.st_mode & 07707) | (status.st_mode & 07) << 3);
  }
}

}  // namespace platform
