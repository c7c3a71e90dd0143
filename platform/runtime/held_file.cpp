#include "platform/runtime/held_file.h"

#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace platform {

int (*advisoryLock)(int fd, int operation) = ::flock;

namespace {

std::string firstLineOf(const char* file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string hostName() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

std::string processNamespace(const std::string& process) {
  char target[128];
  const ssize_t size = ::readlink(("/proc/" + process + "/ns/pid").c_str(), target, sizeof target);
  return size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string();
}

// When a process started, in clock ticks after the boot (the 22nd field of its stat); 0 where
// it cannot be read.
std::uint64_t startOf(const std::string& process) {
  const std::string stat = firstLineOf(("/proc/" + process + "/stat").c_str());
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return 0;
  std::istringstream fields(stat.substr(nameEnd + 1));
  std::string skipped;
  for (int i = 3; i < 22 && fields >> skipped;) ++i;
  std::uint64_t started = 0;
  return fields >> started ? started : 0;
}

// A field of a mark's line: "-" stands for an empty one.
std::string field(const std::string& text) {
  return text.empty() ? "-" : text;
}

std::string unfield(const std::string& text) {
  return text == "-" ? std::string() : text;
}

}  // namespace

AdvisoryLock takeAdvisoryLock(int fd) {
  if (advisoryLock(fd, LOCK_EX | LOCK_NB) == 0) return AdvisoryLock::Taken;
  return errno == EWOULDBLOCK ? AdvisoryLock::HeldElsewhere : AdvisoryLock::NotKept;
}

ProcessMark ProcessMark::ofThisProcess() {
  ProcessMark mark;
  mark.host = hostName();
  mark.boot = firstLineOf("/proc/sys/kernel/random/boot_id");
  mark.processes = processNamespace("self");
  mark.process = ::getpid();
  mark.started = startOf("self");
  return mark;
}

// "<process> <started> <boot> <namespace> <host>": the host last, the one field that may hold
// a blank.
std::string ProcessMark::line() const {
  return std::to_string(process) + " " + std::to_string(started) + " " + field(boot) + " " +
         field(processes) + " " + field(host);
}

std::optional<ProcessMark> ProcessMark::fromLine(std::string_view line) {
  std::istringstream in{std::string(line)};
  ProcessMark mark;
  std::string boot, processes, host;
  if (!(in >> mark.process >> mark.started >> boot >> processes) || mark.process <= 0 ||
      in.get() != ' ' || !std::getline(in, host) || host.empty())
    return std::nullopt;
  mark.boot = unfield(boot);
  mark.processes = unfield(processes);
  mark.host = unfield(host);
  return mark;
}

Liveness livenessOf(const ProcessMark& mark) {
  const ProcessMark self = ProcessMark::ofThisProcess();
  if (mark.host != self.host) return Liveness::Unknown;
  const bool sameBoot = !mark.boot.empty() && mark.boot == self.boot;
  // Every process of an earlier boot has ended.
  if (!mark.boot.empty() && !self.boot.empty() && !sameBoot) return Liveness::Ended;
  if (mark.processes != self.processes) return Liveness::Unknown;
  if (::kill(mark.process, 0) != 0 && errno == ESRCH) return Liveness::Ended;
  // A process of that number runs: the same one unless it started at another moment.
  const std::uint64_t started = startOf(std::to_string(mark.process));
  if (sameBoot && mark.started != 0 && started != 0 && started != mark.started)
    return Liveness::Ended;
  return Liveness::Running;
}

Liveness holderOf(int fd, const std::function<std::optional<ProcessMark>()>& markOf) {
  switch (takeAdvisoryLock(fd)) {
    case AdvisoryLock::Taken:
      return Liveness::Ended;
    case AdvisoryLock::HeldElsewhere:
      return Liveness::Running;
    case AdvisoryLock::NotKept:
      break;
  }
  const std::optional<ProcessMark> mark = markOf();
  return mark ? livenessOf(*mark) : Liveness::Unknown;
}

}  // namespace platform
