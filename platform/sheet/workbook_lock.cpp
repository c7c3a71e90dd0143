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

WorkbookLock::Taken WorkbookLock::take(const fs::path& workbook, bool overOtherPrograms) {
  const fs::path file = fileFor(workbook);
  for (;;) {
    struct stat status {};
    const bool exists = ::lstat(file.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) cannotMake(file, errno);
    std::optional<Taken> taken = exists ? takeExisting(file, overOtherPrograms) : makeNew(file);
    if (taken) return std::move(*taken);
  }
}

std::optional<WorkbookLock::Taken> WorkbookLock::takeExisting(const fs::path& file,
                                                              bool overOtherPrograms) {
  const int reading = openLock(file, O_RDONLY);
  if (reading < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) return heldByTheFile(file, "is a symbolic link");
    return heldByTheFile(file, std::string("cannot be read: ") + std::strerror(errno));
  }
  struct stat status {};
  const bool plain = ::fstat(reading, &status) == 0 && S_ISREG(status.st_mode);
  const std::string line = plain ? lineOf(reading) : std::string();
  ::close(reading);
  if (!plain) return heldByTheFile(file, "is not a plain file");
  Holder holder = holderOf(line, status);
  // Another user's lock is theirs to remove, whatever it says.
  if (status.st_uid != ::geteuid()) return holder;
  holder.mayTakeOver = true;
  if (!line.empty() && !ours(line) && !overOtherPrograms) return holder;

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
  const AdvisoryLock advisoryLock = takeAdvisoryLock(fd);
  const bool advisory = advisoryLock == AdvisoryLock::Taken;
  if (!stillNamed(fd, file)) {
    ::close(fd);
    return std::nullopt;
  }
  const std::string now = lineOf(fd);
  holder = holderOf(now, status);
  holder.thisProgram = advisoryLock == AdvisoryLock::HeldElsewhere;
  // Without advisory locks, a line of a copy of this program may be that of a running one.
  holder.mayTakeOver = !holder.thisProgram;
  const bool taken =
      !holder.thisProgram && (now.empty() || overOtherPrograms || (advisory && ours(now)));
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

std::optional<WorkbookLock::Taken> WorkbookLock::makeNew(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) return std::nullopt;
  if (fd < 0) cannotMake(file, errno);
  const AdvisoryLock advisoryLock = takeAdvisoryLock(fd);
  const bool advisory = advisoryLock == AdvisoryLock::Taken;
  // Another copy locked it the moment it was made: its line says who.
  if (advisoryLock == AdvisoryLock::HeldElsewhere) {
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

WorkbookLock::~WorkbookLock() {
  if (stillNamed(fd_, file_) && lineOf(fd_) == line_) ::unlink(file_.c_str());
  ::close(fd_);
}

}  // namespace platform::sheet
