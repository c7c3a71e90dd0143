#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Whether a file is held by a process that still runs, for every file that a program keeps
// while it runs (a workbook's lock file, a recovery copy's). An advisory lock tells it where
// the file system keeps advisory locks; where it keeps none (a network share without its lock
// service), the holder's mark, written into the file, tells it on the holder's own computer.
namespace platform {

// The advisory lock (flock), replaceable so that tests can have it fail as on file systems
// that keep none.
extern int (*advisoryLock)(int fd, int operation);

// What taking a file's advisory lock without waiting gave.
enum class AdvisoryLock {
  Taken,          // this process holds it now: no process that runs held it
  HeldElsewhere,  // a process that runs holds it
  NotKept,        // the file system keeps no advisory locks (or refuses this one)
};
AdvisoryLock takeAdvisoryLock(int fd);

// A process as a file can name it, so that another process can tell whether it still runs:
// its computer, the boot of the system it runs on, its process namespace, its number and when
// it started. What this process cannot find out about itself (no /proc) is left empty or 0.
struct ProcessMark {
  std::string host;
  std::string boot;       // the system's boot id
  std::string processes;  // the process namespace
  pid_t process = 0;
  std::uint64_t started = 0;  // clock ticks after the boot

  static ProcessMark ofThisProcess();
  // One line, and the mark that such a line gives; none where it is no mark.
  std::string line() const;
  static std::optional<ProcessMark> fromLine(std::string_view line);
  bool operator==(const ProcessMark&) const = default;
};

// Whether the process that a mark names still runs.
enum class Liveness { Running, Ended, Unknown };
// Unknown where this process cannot see it: another computer, or another process namespace.
Liveness livenessOf(const ProcessMark& mark);

// Whether the holder of the file open on `fd` still runs: its advisory lock tells, and where
// the lock is free this process takes it; where the file system keeps none, the mark that
// `markOf` reads from the file tells (Unknown where it gives none).
Liveness holderOf(int fd, const std::function<std::optional<ProcessMark>()>& markOf);

}  // namespace platform
