#include "platform/runtime/file_saving.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <streambuf>

#include "platform/runtime/access_list.h"
#include "platform/runtime/descriptor.h"
#include "platform/runtime/failure.h"
#include "platform/runtime/local_time.h"
#include "platform/runtime/names.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string reasonOf(int error) {
  if (error == ENOSPC) return "no space left on the device";
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

[[noreturn]] void fail(const std::string& what, int error) {
  throw Failure(what.empty() ? reasonOf(error) : what + ": " + reasonOf(error));
}

fs::path folderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The longest name that the folder's file system takes.
std::size_t nameLimit(const fs::path& folder) {
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// The stem cut, on a character boundary, so that `restBytes` more still fit a name.
std::string_view cutToFit(const fs::path& folder, std::string_view stem, std::size_t restBytes) {
  const std::size_t limit = nameLimit(folder);
  return leadingCharacters(stem, limit > restBytes ? limit - restBytes : 0);
}

// A temporary's name ends in ".<process>.<unique>": up to seven digits and six characters.
constexpr std::size_t kTemporaryEnd = 15;

// How the temporary files of saves of `file` begin: "<name><mark>", the name shortened so
// that the end still fits.
std::string temporaryStart(const fs::path& file, std::string_view mark) {
  const std::string name = file.filename().string();
  return std::string(cutToFit(folderOf(file), name, mark.size() + kTemporaryEnd)) +
         std::string(mark);
}

// A new "<start>.<process>.<unique>" for a temporary name of this process.
std::string temporaryName(const std::string& start) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  std::string name = start + "." + std::to_string(::getpid()) + ".";
  for (int i = 0; i < 6; ++i) name += kLetters[letter(random)];
  return name;
}

// Whether a folder entry holds the name, whatever it is: a dangling symbolic link too.
bool nameHeld(const fs::path& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) == 0) return true;
  if (errno != ENOENT) fail(file.string() + " cannot be reached", errno);
  return false;
}

// The errors by which a file system says that it cannot rename so or make hard links.
bool unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
         error == EPERM;
}

// The same for a hard link to one file in particular: it may have all the links it can have.
bool linkRefused(int error) {
  return unsupported(error) || error == EMLINK;
}

// Gives `from` the name `to` unless a folder entry holds it; whether it did. Renaming without
// replacing does it at once; a file system that cannot takes the name by a hard link, and
// one without hard links by creating it exclusively before the rename replaces it.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  const std::string what = to.string() + " cannot be made";
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (!unsupported(errno)) fail(what, errno);
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  if (!unsupported(errno)) fail(what, errno);
  const int reserved = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (reserved < 0 && errno == EEXIST) return false;
  if (reserved < 0) fail(what, errno);
  ::close(reserved);
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    fail(what, error);
  }
  return true;
}

// The process's file mode mask, read where the system tells it: reading it by setting it
// would leave it open for a moment to the files that other threads make.
mode_t newFileMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:"))
      return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  static std::mutex settingIt;
  const std::lock_guard<std::mutex> oneAtATime(settingIt);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// All that the descriptor reads from where it stands.
std::string readAll(int fd, const std::string& what) {
  std::string bytes;
  const int error = readToEnd(fd, [&](const char* data, std::size_t size) {
    bytes.append(data, size);
    return 0;
  });
  if (error != 0) fail(what, error);
  return bytes;
}

std::string readAll(const fs::path& file, const std::string& what) {
  Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) fail(what, errno);
  return readAll(in.get(), what);
}

// Writes `bytes` over all that the file held and flushes it: 0, or the error that stopped it.
int overwrite(int fd, const std::string& bytes) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return errno;
  if (const int error = writeAll(fd, bytes.data(), bytes.size()); error != 0) return error;
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) return errno;
  return 0;
}

// Sets aside room for `size` bytes of the file before any is written, so that a disk too
// full for them fails before the file is touched: 0, or the error; 0 where the file system
// sets nothing aside.
int reserve(int fd, std::size_t size) {
  if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) {
    return 0;
  }
  return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL ? 0 : errno;
}

void syncFolder(const fs::path& folder) {
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) fail("the folder " + folder.string() + " cannot be opened", errno);
  // Some file systems keep no folder data of their own to flush.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) {
    fail("the folder " + folder.string() + " cannot be flushed", errno);
  }
}

// A temporary file of an earlier save whose process has ended: "<base><mark>" as older
// saves named it, "<base><mark>.<unique>" as the archive library named its own, or
// "<base><mark>.<process>.<unique>".
bool staleTemporary(std::string_view name, std::string_view base, std::string_view mark) {
  if (!name.starts_with(base) || !name.substr(base.size()).starts_with(mark)) return false;
  std::string_view rest = name.substr(base.size() + mark.size());
  if (rest.empty()) return true;
  if (rest[0] != '.') return false;
  rest.remove_prefix(1);
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return rest.size() == 6;
  pid_t process = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + dot, process);
  if (error != std::errc() || end != rest.data() + dot || process <= 0) return false;
  return process == ::getpid() || (::kill(process, 0) != 0 && errno == ESRCH);
}

// The bytes that an extended attribute call fills in, asked for in a room that grows with
// them; nothing where there are none (the file system keeps no extended attributes, or the
// attribute went meanwhile). Any other failure fails, saying `what` could not be done.
template <class Call>
std::optional<std::string> attributeBytes(Call call, const std::string& what) {
  for (;;) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0 && (errno == ENOTSUP || errno == ENODATA)) return std::nullopt;
    if (size < 0) fail(what, errno);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const ssize_t got = call(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return bytes;
    }
    if (errno != ERANGE) fail(what, errno);
  }
}

// Whether an error says that this process may not do something, or the file system cannot.
bool notAllowed(int error) {
  return error == EPERM || error == EACCES || error == EINVAL || error == ENOTSUP ||
         error == EOPNOTSUPP;
}

// The extended attributes of the file replaced, its access control list among them (the
// attribute system.posix_acl_access), set on the file that replaces it; whether each could
// be (some are the superuser's to set). The labels of the security modules are theirs to
// give a new file, and are left to them.
bool copyExtendedAttributes(const fs::path& from, int to) {
  const auto names = attributeBytes(
      [&](char* room, std::size_t size) { return ::listxattr(from.c_str(), room, size); },
      "the file's extended attributes cannot be read");
  if (!names) return true;
  bool all = true;
  for (std::size_t at = 0; at < names->size(); at = names->find('\0', at) + 1) {
    const std::string name = names->c_str() + at;
    if (name.starts_with("security.")) continue;
    const auto value = attributeBytes(
        [&](char* room, std::size_t size) {
          return ::getxattr(from.c_str(), name.c_str(), room, size);
        },
        "the file's extended attribute " + name + " cannot be read");
    if (value && ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) {
      if (!notAllowed(errno))
        fail("the file's extended attribute " + name + " cannot be kept", errno);
      all = false;
    }
  }
  return all;
}

// Hands what a stream writes to a file descriptor, keeping the reason a write failed and
// counting what it writes into the checksum of `written`.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer(int fd, FileIdentity& written) : fd_(fd), written_(written) {
    setp(buffer_, buffer_ + sizeof buffer_);
  }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    if (size < epptr() - pptr()) return std::streambuf::xsputn(data, size);
    return drain() && put(data, static_cast<std::size_t>(size)) ? size : 0;
  }

 private:
  bool drain() {
    const bool drained = put(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    return drained;
  }
  bool put(const char* data, std::size_t size) {
    written_.count(data, size);
    if (error_ == 0) error_ = writeAll(fd_, data, size);
    return error_ == 0;
  }

  int fd_;
  FileIdentity& written_;
  int error_ = 0;
  char buffer_[1 << 16];
};

// A temporary file beside the file it is to replace, removed unless it is put in place.
class Temporary {
 public:
  Temporary(const fs::path& target, std::string_view mark)
      : target_(target), fd_(open(target, mark)) {}
  ~Temporary() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  void write(const std::function<void(std::ostream&)>& contents) {
    DescriptorBuffer buffer(fd_.get(), written_);
    std::ostream out(&buffer);
    contents(out);
    out.flush();
    if (buffer.error()) fail("", buffer.error());
    if (!out) throw Failure("what was to be saved could not be written");
  }

  // Gives it the owner, mode, access control list and extended attributes that the file to
  // be replaced has (`status` tells its mode and owner), or a new file's mode; whether it
  // has them all. Only the superuser may give a file away, anyone may keep its group where
  // a member, and some attributes are the superuser's: where the owner or group cannot be
  // kept, theirs is the access that the file gives them (grantTheFilesAccess).
  bool takeOver(const fs::path& replaced, const struct stat* status) {
    if (!status) {
      if (::fchmod(fd_.get(), newFileMode()) != 0) fail("the file's mode cannot be set", errno);
      return true;
    }
    // The owner first: changing it clears the set-user-ID bit, which the mode then sets.
    // What could not be kept shows in what the file then has (a file system without owners
    // gives every file the same).
    if (::fchown(fd_.get(), status->st_uid, status->st_gid) != 0 &&
        ::fchown(fd_.get(), static_cast<uid_t>(-1), status->st_gid) != 0 && !notAllowed(errno)) {
      fail("the file's owner cannot be kept", errno);
    }
    if (::fchmod(fd_.get(), status->st_mode & 07777) != 0) {
      fail("the file's mode cannot be set", errno);
    }
    struct stat made {};
    if (::fstat(fd_.get(), &made) != 0) fail("", errno);
    const bool owned = made.st_uid == status->st_uid && made.st_gid == status->st_gid;
    const bool attributes = copyExtendedAttributes(replaced, fd_.get());
    if (!owned) grantTheFilesAccess(fd_.get(), replaced, *status);
    return owned && attributes;
  }

  void finish() {
    struct stat status {};
    if (::fsync(fd_.get()) != 0 || ::fstat(fd_.get(), &status) != 0) fail("", errno);
    const std::uint32_t checksum = written_.checksum;
    written_ = FileIdentity::uncounted(status);
    written_.checksum = checksum;
    if (const int error = fd_.close(); error != 0) fail("", error);
  }

  // The file as written, once finished.
  const FileIdentity& written() const { return written_; }

  std::string readBack() const { return readAll(path_, "the written file cannot be read back"); }

  // Where it is while it is not in place.
  const fs::path& path() const { return path_; }

  // Goes now, never to be put in place.
  void discard() {
    ::unlink(path_.c_str());
    path_.clear();
  }

  void putInPlace() {
    const fs::path folder = folderOf(target_);
    syncFolder(folder);
    if (::rename(path_.c_str(), target_.c_str()) != 0) {
      fail(target_.string() + " cannot be replaced", errno);
    }
    path_.clear();
    syncFolder(folder);
  }

  // Puts the file in place as `file`, in the same folder, unless a folder entry holds that
  // name; whether it did.
  bool putInPlaceAsNew(const fs::path& file) {
    const fs::path folder = folderOf(file);
    syncFolder(folder);
    if (!renameWithoutReplacing(path_, file)) return false;
    path_.clear();
    syncFolder(folder);
    return true;
  }

 private:
  int open(const fs::path& target, std::string_view mark) {
    std::string name = (folderOf(target) / temporaryStart(target, mark)).string() + "." +
                       std::to_string(::getpid()) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      fail("no file can be made in the folder " + folderOf(target).string(), errno);
    }
    path_ = name;
    return fd;
  }

  fs::path target_, path_;
  Descriptor fd_;
  FileIdentity written_;
};

// Gives `file` the backup's name as a second name, made under a temporary name and renamed
// over the previous backup, so that the backup is whole or absent; false where the file
// system makes no hard link of it.
bool linkAsBackup(const fs::path& file, const fs::path& backup, std::string_view mark) {
  const std::string start = (folderOf(backup) / temporaryStart(backup, mark)).string();
  fs::path link = temporaryName(start);
  while (::link(file.c_str(), link.c_str()) != 0) {
    if (errno == EEXIST) {
      link = temporaryName(start);
      continue;
    }
    if (linkRefused(errno)) return false;
    fail(backup.string() + " cannot be made", errno);
  }
  if (::rename(link.c_str(), backup.c_str()) != 0) {
    const int error = errno;
    ::unlink(link.c_str());
    fail(backup.string() + " cannot be made", error);
  }
  // Renaming one name of a file over another of the same file leaves both.
  ::unlink(link.c_str());
  return true;
}

// Writes `bytes` into the previous backup, which this process may not replace: only a plain
// file with no other name that is not `file` itself (as a save stopped after its backup
// leaves it) is written so.
void writeIntoBackup(const std::string& bytes, const fs::path& file, const fs::path& backup,
                     const std::string& whyNotReplaced) {
  const std::string what = backup.string() + " cannot be replaced (" + whyNotReplaced + ")";
  Descriptor fd(::open(backup.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) fail(what + " nor written", errno);
  struct stat kept {
  }, saved{};
  if (::fstat(fd.get(), &kept) != 0 || ::stat(file.c_str(), &saved) != 0) fail(what, errno);
  if (!S_ISREG(kept.st_mode) || kept.st_nlink != 1 ||
      (kept.st_dev == saved.st_dev && kept.st_ino == saved.st_ino)) {
    throw Failure(what);
  }
  if (const int error = overwrite(fd.get(), bytes); error != 0) fail(what + " nor written", error);
}

// Writes `bytes`, what `file` holds, as its backup: a new file that replaces the previous
// backup only once it is whole, or where that may not be replaced, written into it.
void copyAsBackup(const std::string& bytes, const fs::path& file, const struct stat& status,
                  std::string_view mark) {
  const fs::path backup = backupOf(file);
  if (const std::string why = whyNotReplaceable(backup); !why.empty()) {
    writeIntoBackup(bytes, file, backup, why);
    return;
  }
  Temporary copy(backup, mark);
  copy.write([&](std::ostream& out) { out << bytes; });
  copy.takeOver(file, &status);
  copy.finish();
  copy.putInPlace();
}

// Keeps what `file` holds as its backup: under a second name where it can, so that no byte
// is read or written for it, else as a copy.
void keepBackup(const fs::path& file, const struct stat& status, std::string_view mark) {
  if (whyNotReplaceable(backupOf(file)).empty() && linkAsBackup(file, backupOf(file), mark)) return;
  copyAsBackup(readAll(file, "the file cannot be read to keep a copy"), file, status, mark);
}

// What a write into the file itself that failed midway says, once what the file held is put
// back where that can be done.
[[noreturn]] void failMidway(int fd, const fs::path& file, const std::string& previous,
                             bool backedUp, const std::string& reason) {
  if (overwrite(fd, previous) == 0) {
    throw Failure(reason + "; " + file.string() + " holds what it held before");
  }
  throw Failure(reason + "; " + file.string() + " may be incomplete" +
                (backedUp ? ": " + backupOf(file).string() + " holds its previous version" : ""));
}

// Writes `bytes` into the file itself, so that it keeps its owner, group, mode and access
// entries: the backup first, always a copy (a second name would be the file being
// rewritten), then the bytes over the file's, flushed and read back.
SavedFile writeIntoItself(const fs::path& file, const struct stat& status, const std::string& bytes,
                          const SaveRules& rules) {
  Descriptor fd(::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) fail(file.string() + " cannot be written", errno);
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) fail(file.string() + " cannot be reached", errno);
  if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
    throw Failure(file.string() + " was replaced while it was being saved");
  }
  const std::string previous = readAll(fd.get(), "the file cannot be read to keep a copy");
  if (rules.keepBackup) copyAsBackup(previous, file, status, rules.temporaryMark);
  if (const int error = reserve(fd.get(), bytes.size()); error != 0) fail("", error);

  if (const int error = overwrite(fd.get(), bytes); error != 0) {
    failMidway(fd.get(), file, previous, rules.keepBackup, reasonOf(error));
  }
  if (bytesAt(fd.get(), 0, bytes.size() + 1) != bytes) {
    failMidway(fd.get(), file, previous, rules.keepBackup, "the written file does not read back");
  }
  struct stat written {};
  if (::fstat(fd.get(), &written) != 0) fail("", errno);
  FileIdentity identity = FileIdentity::uncounted(written);
  identity.count(bytes.data(), bytes.size());
  if (const int error = fd.close(); error != 0) {
    throw Failure(reasonOf(error) + "; " + file.string() + " may be incomplete");
  }
  return {file, true, identity, 0};
}

// The names that the file has beside its own and its backup's.
int otherNamesOf(const fs::path& file, const struct stat& status) {
  if (status.st_nlink <= 1) return 0;
  struct stat backup {};
  const bool backupIsIt = ::lstat(backupOf(file).c_str(), &backup) == 0 &&
                          backup.st_dev == status.st_dev && backup.st_ino == status.st_ino;
  return static_cast<int>(status.st_nlink) - 1 - (backupIsIt ? 1 : 0);
}

}  // namespace

fs::path linkTarget(const fs::path& given) {
  fs::path file = given;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(file, error)) return file;
    const fs::path target = fs::read_symlink(file, error);
    if (error) fail("the link " + file.string() + " cannot be read", error.value());
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
  fail("the link " + file.string() + " cannot be followed", ELOOP);
}

std::string whyNotWritableInPlace(const fs::path& file) {
  fs::path target;
  try {
    target = linkTarget(file);
  } catch (const Failure& failure) {
    return failure.what();
  }
  if (::access(folderOf(target).c_str(), W_OK | X_OK) != 0) {
    return "its folder cannot be written (" + reasonOf(errno) + ")";
  }
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    return errno == ENOENT ? "" : target.string() + " cannot be reached: " + reasonOf(errno);
  }
  if (!S_ISREG(status.st_mode)) return target.string() + " is not a file";
  // A file that no one may write is read-only even for the superuser.
  if ((status.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
    return "the file is read-only";
  }
  return {};
}

std::string whyNotReplaceable(const fs::path& file) {
  const fs::path folder = folderOf(file);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "its folder cannot be written (" + reasonOf(errno) + ")";
  }
  struct stat entry {
  }, held{};
  if (::lstat(file.c_str(), &entry) != 0) {
    return errno == ENOENT ? "" : file.string() + " cannot be reached: " + reasonOf(errno);
  }
  if (::stat(folder.c_str(), &held) != 0) {
    return "the folder " + folder.string() + " cannot be reached: " + reasonOf(errno);
  }
  const uid_t user = ::geteuid();
  if ((held.st_mode & S_ISVTX) && entry.st_uid != user && held.st_uid != user && user != 0) {
    return "its folder is sticky, as /tmp is, and lets only the file's owner replace it";
  }
  return {};
}

std::string fittingName(const fs::path& folder, std::string_view stem, std::string_view rest) {
  return std::string(cutToFit(folder, stem, rest.size())) + std::string(rest);
}

fs::path backupOf(const fs::path& file) {
  const fs::path folder = folderOf(file);
  return folder / fittingName(folder, file.stem().string(), file.extension().string() + ".bak");
}

std::function<fs::path(int)> notedNames(const fs::path& folder, const fs::path& file,
                                        const std::string& note) {
  const std::string stamp = localTimeText(std::time(nullptr), "%Y-%m-%d %H.%M");
  return [=](int n) {
    const std::string more = n > 1 ? " " + std::to_string(n) : "";
    return folder / fittingName(folder, file.stem().string(),
                                " (" + note + " " + stamp + more + ")" + file.extension().string());
  };
}

void removeStaleTemporaries(const fs::path& file, std::string_view mark) {
  const std::string start = temporaryStart(file, mark);
  const std::string backupStart = temporaryStart(backupOf(file), mark);
  const std::string_view base = std::string_view(start).substr(0, start.size() - mark.size());
  const std::string_view backupBase =
      std::string_view(backupStart).substr(0, backupStart.size() - mark.size());
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folderOf(file), error)) {
    const std::string name = entry.path().filename().string();
    if (staleTemporary(name, base, mark) || staleTemporary(name, backupBase, mark)) {
      fs::remove(entry.path(), error);
    }
  }
}

fs::path renameToNewName(const fs::path& from, const std::function<fs::path(int)>& nameFor) {
  for (int n = 1;; ++n)
    if (renameWithoutReplacing(from, nameFor(n))) return nameFor(n);
}

void removeStaleTemporaries(const fs::path& folder,
                            const std::function<bool(std::string_view name)>& saved,
                            std::string_view mark) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const std::size_t at = name.find(mark);
    if (at == std::string::npos || !saved(std::string_view(name).substr(0, at))) continue;
    if (staleTemporary(name, name.substr(0, at), mark)) fs::remove(entry.path(), error);
  }
}

SavedFile saveFile(const fs::path& file, const std::function<void(std::ostream&)>& write,
                   const SaveRules& rules) {
  const fs::path target = linkTarget(file);
  if (const std::string why = whyNotWritableInPlace(target); !why.empty()) throw Failure(why);
  struct stat status {};
  const bool exists = ::stat(target.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) fail(target.string() + " cannot be reached", errno);
  removeStaleTemporaries(target, rules.temporaryMark);

  Temporary temporary(target, rules.temporaryMark);
  temporary.write(write);
  const bool alike = temporary.takeOver(target, exists ? &status : nullptr);
  temporary.finish();
  // Replacing the file would give it another owner or group, lose an attribute, or is not
  // this process's to do: it is written into instead.
  const bool intoItself = exists && (!alike || !whyNotReplaceable(target).empty());
  const std::string written = rules.check || intoItself ? temporary.readBack() : std::string();
  if (rules.check) rules.check(written);
  if (intoItself) {
    temporary.discard();
    return writeIntoItself(target, status, written, rules);
  }
  const int otherNames = exists ? otherNamesOf(target, status) : 0;
  if (exists && rules.keepBackup) keepBackup(target, status, rules.temporaryMark);
  if (rules.beforeReplacing) rules.beforeReplacing(temporary.path());
  temporary.putInPlace();
  return {target, exists, temporary.written(), otherNames};
}

SavedFile saveNewFile(const std::function<fs::path(int)>& nameFor,
                      const std::function<void(std::ostream&)>& write, const SaveRules& rules) {
  int n = 1;
  while (nameHeld(nameFor(n))) ++n;
  const fs::path first = nameFor(n);
  removeStaleTemporaries(first, rules.temporaryMark);

  Temporary temporary(first, rules.temporaryMark);
  temporary.write(write);
  temporary.takeOver(first, nullptr);
  temporary.finish();
  if (rules.check) rules.check(temporary.readBack());
  // Another save may take a name between the look and the rename: the next one is tried.
  for (;; ++n) {
    const fs::path file = nameFor(n);
    if (temporary.putInPlaceAsNew(file)) return {file, false, temporary.written()};
  }
}

}  // namespace platform
