#include "platform/sheet/workbook_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include "platform/runtime/descriptor.h"
#include "platform/runtime/failure.h"
#include "platform/runtime/file_saving.h"
#include "platform/runtime/held_file.h"
#include "platform/runtime/local_time.h"
#include "platform/runtime/names.h"

namespace platform::sheet {

namespace {

namespace fs = std::filesystem;

// The last field of the line names the profile of the program that wrote it; ours ends so.
constexpr std::string_view kOurProfile = "/zendavo";
// LibreOffice's line is far shorter; a longer lock file is read no further.
constexpr std::size_t kLineLimit = 4096;
// A name, host or time of a lock longer than this is cut in messages.
constexpr std::size_t kFieldLimit = 64;

std::string escaped(std::string_view field) {
  std::string out;
  for (char c : field) {
    if (c == ',' || c == ';' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      fields.back() += line[++i];
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == ';') {
      break;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string cut(const std::string& field) {
  const std::string_view kept = leadingCharacters(field, kFieldLimit);
  return kept.size() == field.size() ? field : std::string(kept) + "…";
}

std::string userName(uid_t user) {
  const passwd* entry = ::getpwuid(user);
  if (entry && entry->pw_name) return entry->pw_name;
  return "the user " + std::to_string(user);
}

std::string systemUser() {
  const passwd* entry = ::getpwuid(::getuid());
  if (entry && entry->pw_name) return entry->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

// The full name that the account gives, before any comma of the further details.
std::string fullName() {
  const passwd* entry = ::getpwuid(::getuid());
  if (!entry || !entry->pw_gecos) return "";
  const std::string gecos = entry->pw_gecos;
  return gecos.substr(0, gecos.find(','));
}

std::string hostName() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// A time as lock files give it: "17.12.2026 21:45".
std::string lockTime(std::time_t t) {
  return localTimeText(t, "%d.%m.%Y %H:%M");
}

std::string profileUrl() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const fs::path folder =
      config && *config ? fs::path(config) : fs::path(home && *home ? home : "/") / ".config";
  return "file://" + (folder / "zendavo").string();
}

std::string ourLine() {
  return escaped(fullName()) + "," + escaped(systemUser()) + "," + escaped(hostName()) + "," +
         lockTime(std::time(nullptr)) + "," + escaped(profileUrl()) + ";";
}

// The start of the file, at most kLineLimit bytes.
std::string lineOf(int fd) {
  return bytesAt(fd, 0, kLineLimit);
}

bool ours(const std::string& line) {
  const std::vector<std::string> fields = fieldsOf(line);
  return fields.size() >= 5 && fields[4].ends_with(kOurProfile);
}

// A lock file, opened without following a link and without waiting on a pipe.
int openLock(const fs::path& file, int flags) {
  return ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

[[noreturn]] void cannotMake(const fs::path& file, int error) {
  throw Failure("the lock file " + file.string() + " cannot be made: " + std::strerror(error));
}

// Who the line names, or else the lock file's owner, since the line's time or else the
// file's.
Holder holderOf(const std::string& line, const struct stat& lock) {
  Holder holder = holderOfLockLine(line, userName(lock.st_uid));
  if (holder.since.empty()) holder.since = lockTime(lock.st_mtim.tv_sec);
  return holder;
}

// A lock file that is itself what holds the workbook, as it cannot be read: a plain file's
// owner holds it, else another program.
Holder heldByTheFile(const fs::path& file, const std::string& problem) {
  Holder holder;
  holder.name = "another program";
  struct stat status {};
  if (::lstat(file.c_str(), &status) == 0) {
    if (S_ISREG(status.st_mode)) holder.name = userName(status.st_uid);
    holder.since = lockTime(status.st_mtim.tv_sec);
  }
  holder.lockProblem = "its lock file " + file.string() + " " + problem;
  return holder;
}

// Writes the line over the start of the lock and then cuts what follows, so that the file
// is never empty; where the write fails, the line it held is put back. Whether it went.
bool writeLine(int fd, const std::string& line, const std::string& before) {
  const auto put = [fd](const std::string& text) {
    return ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
           ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
  };
  if (put(line)) return true;
  const int error = errno;
  put(before);
  errno = error;
  return false;
}

}  // namespace

Holder holderOfLockLine(const std::string& line, const std::string& unnamed) {
  const std::vector<std::string> fields = fieldsOf(line);
  const auto field = [&](std::size_t i) {
    return i < fields.size() ? cut(fields[i]) : std::string();
  };
  Holder holder;
  holder.name = field(0);
  holder.host = field(2);
  holder.since = field(3);
  if (holder.name.empty()) holder.name = field(1);
  if (holder.name.empty()) holder.name = unnamed;
  return holder;
}

fs::path WorkbookLock::fileFor(const fs::path& workbook) {
  const fs::path file = linkTarget(workbook);
  return file.parent_path() / (".~lock." + file.filename().string() + "#");
}

WorkbookLock::Taken WorkbookLock::take(const fs::path& workbook, bool takeOver) {
  const fs::path file = fileFor(workbook);
  for (;;) {
    struct stat status {};
    const int error = ::lstat(file.c_str(), &status) == 0 ? 0 : errno;
    if (error != 0 && error != ENOENT && error != ENAMETOOLONG) cannotMake(file, error);
    std::optional<Taken> taken;
    if (error == 0) {
      taken = takeExisting(file, takeOver);
    } else if (error == ENAMETOOLONG) {
      taken = takeTheWorkbook(linkTarget(workbook));
    } else {
      taken = makeNew(file);
    }
    if (taken) return std::move(*taken);
  }
}

std::optional<WorkbookLock::Taken> WorkbookLock::takeExisting(const fs::path& file, bool takeOver) {
  const int reading = openLock(file, O_RDONLY);
  if (reading < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) return heldByTheFile(file, "is a symbolic link");
    return heldByTheFile(file, std::string("cannot be read: ") + std::strerror(errno));
  }
  struct stat status {};
  const bool plain = ::fstat(reading, &status) == 0 && S_ISREG(status.st_mode);
  // A second name of some other file is never read as a lock, let alone written.
  if (!plain || status.st_nlink != 1) {
    ::close(reading);
    return heldByTheFile(file, plain ? "has other names (hard links)" : "is not a plain file");
  }
  if (status.st_uid != ::geteuid()) return takeOthers(file, reading, status, takeOver);
  const std::string line = lineOf(reading);
  ::close(reading);
  Holder holder = holderOf(line, status);
  holder.mayTakeOver = true;
  if (!line.empty() && !ours(line) && !takeOver) return holder;

  // This user's lock, of a copy of this program or to be taken over: whether a copy still
  // holds it is what its advisory lock tells.
  const int fd = openLock(file, O_RDWR);
  if (fd < 0 && errno == ENOENT) return std::nullopt;
  if (fd < 0) {
    holder.lockProblem =
        "its lock file " + file.string() + " cannot be written: " + std::strerror(errno);
    holder.mayTakeOver = false;
    return holder;
  }
  const AdvisoryLock lock = takeAdvisoryLock(fd);
  const bool advisory = lock == AdvisoryLock::Taken;
  struct stat opened {};
  if (!stillNamed(fd, file) || ::fstat(fd, &opened) != 0 || opened.st_ino != status.st_ino ||
      opened.st_dev != status.st_dev) {
    ::close(fd);
    return std::nullopt;
  }
  if (opened.st_nlink != 1) {
    ::close(fd);
    return heldByTheFile(file, "has other names (hard links)");
  }
  const std::string now = lineOf(fd);
  holder = holderOf(now, status);
  holder.thisProgram = lock == AdvisoryLock::HeldElsewhere;
  // Without advisory locks, a line of a copy of this program may be that of a running one.
  holder.mayTakeOver = !holder.thisProgram;
  const bool taken = !holder.thisProgram && (now.empty() || takeOver || (advisory && ours(now)));
  if (!taken) {
    ::close(fd);
    return holder;
  }
  const std::string mine = ourLine();
  if (!writeLine(fd, mine, now)) {
    const int error = errno;
    ::close(fd);
    cannotMake(file, error);
  }
  return std::unique_ptr<WorkbookLock>(new WorkbookLock(file, fd, mine, advisory));
}

std::optional<WorkbookLock::Taken> WorkbookLock::takeOthers(const fs::path& file, int fd,
                                                            const struct stat& status,
                                                            bool takeOver) {
  const std::string line = lineOf(fd);
  Holder holder = holderOf(line, status);
  // Another program's lock is theirs, and so is a copy's that may still run: only "would
  // block" tells that one runs, and a file system without advisory locks tells nothing.
  const bool copyOfOurs = ours(line);
  const AdvisoryLock lock = copyOfOurs ? takeAdvisoryLock(fd) : AdvisoryLock::NotKept;
  if (lock != AdvisoryLock::Taken) {
    holder.thisProgram = lock == AdvisoryLock::HeldElsewhere;
    ::close(fd);
    return holder;
  }
  if (!stillNamed(fd, file)) {
    ::close(fd);
    return std::nullopt;
  }
  holder.ended = true;
  if (const std::string why = whyNotReplaceable(file); !why.empty()) {
    holder.lockProblem = "its lock file " + file.string() + " cannot be replaced: " + why;
  } else if (!takeOver) {
    holder.mayTakeOver = true;
  } else if (::unlink(file.c_str()) != 0) {
    holder.lockProblem =
        "its lock file " + file.string() + " cannot be removed: " + std::strerror(errno);
  } else {
    // Removed while this process holds its advisory lock, so that no other copy takes it
    // over meanwhile: the next turn makes a lock of this process's own.
    ::close(fd);
    return std::nullopt;
  }
  ::close(fd);
  return holder;
}

std::optional<WorkbookLock::Taken> WorkbookLock::makeNew(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) return std::nullopt;
  if (fd < 0) cannotMake(file, errno);
  const AdvisoryLock lock = takeAdvisoryLock(fd);
  const bool advisory = lock == AdvisoryLock::Taken;
  // Another copy locked it the moment it was made: its line says who.
  if (lock == AdvisoryLock::HeldElsewhere) {
    ::close(fd);
    return std::nullopt;
  }
  const std::string mine = ourLine();
  if (!writeLine(fd, mine, "")) {
    const int error = errno;
    if (stillNamed(fd, file)) ::unlink(file.c_str());
    ::close(fd);
    cannotMake(file, error);
  }
  return std::unique_ptr<WorkbookLock>(new WorkbookLock(file, fd, mine, advisory));
}

std::optional<WorkbookLock::Taken> WorkbookLock::takeTheWorkbook(const fs::path& workbook) {
  const int fd = openLock(workbook, O_RDONLY);
  if (fd < 0) {
    throw Failure("the workbook cannot be opened to be locked: " +
                  std::string(std::strerror(errno)));
  }
  if (const AdvisoryLock lock = takeAdvisoryLock(fd); lock != AdvisoryLock::Taken) {
    const int error = errno;
    ::close(fd);
    if (lock == AdvisoryLock::HeldElsewhere) {
      Holder holder;
      holder.thisProgram = true;
      return holder;
    }
    throw Failure(
        "the name of its lock file would be too long, and its file system keeps no "
        "advisory locks (" +
        std::string(std::strerror(error)) + ")");
  }
  if (!stillNamed(fd, workbook)) {
    ::close(fd);
    return std::nullopt;
  }
  return std::unique_ptr<WorkbookLock>(new WorkbookLock(workbook, fd, "", true, true));
}

SavedFile WorkbookLock::keepThrough(SaveRules& rules, const std::function<SavedFile()>& save) {
  if (!onTheWorkbook_) return save();
  int replacement = -1;
  rules.beforeReplacing = [&](const fs::path& file) {
    replacement = openLock(file, O_RDONLY);
    if (replacement < 0 || takeAdvisoryLock(replacement) != AdvisoryLock::Taken) {
      throw Failure("the workbook could not stay locked: " + std::string(std::strerror(errno)));
    }
  };
  SavedFile saved;
  try {
    saved = save();
  } catch (...) {
    rules.beforeReplacing = {};
    if (replacement >= 0) ::close(replacement);
    throw;
  }
  rules.beforeReplacing = {};
  if (replacement >= 0) {
    ::close(stillNamed(replacement, file_) ? std::exchange(fd_, replacement) : replacement);
  }
  return saved;
}

WorkbookLock::~WorkbookLock() {
  if (!onTheWorkbook_ && stillNamed(fd_, file_) && lineOf(fd_) == line_) ::unlink(file_.c_str());
  ::close(fd_);
}

}  // namespace platform::sheet
