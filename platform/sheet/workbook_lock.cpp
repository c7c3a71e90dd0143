#include "platform/sheet/workbook_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/runtime/failure.h"

namespace platform::sheet {
namespace {

namespace fs = std::filesystem;

// The last field of the line names the profile of the program that wrote it; ours ends so.
constexpr std::string_view kOurProfile = "/zendavo";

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

std::string now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
  return text;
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
         now() + "," + escaped(profileUrl()) + ";";
}

std::string contentsOf(int fd) {
  std::string bytes;
  char chunk[512];
  ssize_t got;
  while ((got = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(bytes.size()))) > 0)
    bytes.append(chunk, static_cast<std::size_t>(got));
  return bytes;
}

bool ours(const std::string& line) {
  const std::vector<std::string> fields = fieldsOf(line);
  return fields.size() >= 5 && fields[4].ends_with(kOurProfile);
}

// Whether the descriptor still reaches the file of that name: a lock removed between the
// open and the advisory lock is no lock.
bool stillNamed(int fd, const fs::path& file) {
  struct stat opened {
  }, named{};
  return ::fstat(fd, &opened) == 0 && ::stat(file.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

[[noreturn]] void cannotMake(const fs::path& file, int error) {
  throw Failure("the lock file " + file.string() + " cannot be made: " + std::strerror(error));
}

}  // namespace

Holder holderOfLockLine(const std::string& line) {
  const std::vector<std::string> fields = fieldsOf(line);
  const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
  Holder holder{field(0), field(2), field(3)};
  if (holder.name.empty()) holder.name = field(1);
  if (holder.name.empty()) holder.name = "an unknown user";
  return holder;
}

fs::path WorkbookLock::fileFor(const fs::path& workbook) {
  return workbook.parent_path() / (".~lock." + workbook.filename().string() + "#");
}

WorkbookLock::Taken WorkbookLock::take(const fs::path& workbook, bool overOtherPrograms) {
  const fs::path file = fileFor(workbook);
  for (;;) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) cannotMake(file, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      Holder holder = holderOfLockLine(contentsOf(fd));
      holder.thisProgram = true;
      ::close(fd);
      return holder;
    }
    if (!stillNamed(fd, file)) {
      ::close(fd);
      continue;
    }
    const std::string line = contentsOf(fd);
    if (!line.empty() && !ours(line) && !overOtherPrograms) {
      ::close(fd);
      return holderOfLockLine(line);
    }
    const std::string mine = ourLine();
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, mine.data(), mine.size(), 0) != static_cast<ssize_t>(mine.size())) {
      const int error = errno;
      ::close(fd);
      cannotMake(file, error);
    }
    return std::unique_ptr<WorkbookLock>(new WorkbookLock(file, fd, mine));
  }
}

WorkbookLock::~WorkbookLock() {
  if (stillNamed(fd_, file_) && contentsOf(fd_) == line_) ::unlink(file_.c_str());
  ::close(fd_);
}

}  // namespace platform::sheet
