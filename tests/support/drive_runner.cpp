/*
 * Runs the driver program as child processes for tests and gathers its log lines, its stderr, its
 * exit status and its peak memory into a DriveRun. A run goes through start, which forks and
 * executes the driver, and finish, which waits for it and only then reads its files.
 * BackgroundDrive owns a child between those two steps and kills it if nobody finishes it.
 * DriveFolder supplies the temporary folder that the runs share, so runs that overlap need log
 * names of their own.
 */
#include "tests/support/drive_runner.h"

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// A file that cannot be opened gives an empty list. Waiting for a log relies on this, as the
// driver may not have created it yet.
std::vector<std::string> readLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A driver running in a folder, its log and what it writes to stderr in files of its own.
struct Started {
  pid_t child;
  fs::path logFile, errorFile;
};

Started start(const fs::path& folder, const std::string& name,
              const std::vector<std::string>& arguments, bool unprivileged,
              const Environment& environment = {}) {
  const fs::path logFile = folder / (name + ".jsonl");
  const fs::path errorFile = folder / (name + "-errors.txt");
  // Lines left from an earlier run of the same name could otherwise be taken for this run's while
  // its log is being watched.
  fs::remove(logFile);
  std::vector<std::string> words = {ZENDAVO_DRIVE, "--log", logFile.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());

  const pid_t child = fork();
  if (child == 0) {
    // The child leaves by _exit, as exit would run the exit handlers and flush the buffers it
    // inherited from the test process. Status 127 marks a run that never became the driver.
    if (chdir(folder.c_str()) != 0) _exit(127);
    // Keeps the driver's data inside the folder. It is set before `environment` is applied, so a
    // test can still replace it.
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    if (!freopen(errorFile.c_str(), "w", stderr)) _exit(127);
    for (const auto& [variable, value] : environment) setenv(variable.c_str(), value.c_str(), 1);
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. A test that does not run as root skips this and keeps its own user.
    if (unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(127);
    std::vector<char*> argv;
    // The pointers lead into `words`, which stays untouched until execv replaces the process;
    // execv also needs the null pointer at the end.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return {child, logFile, errorFile};
}

// wait4 reaps the child and reports its resource use in one step, so it may be called only once
// per child. The files are read after it, when the driver can no longer write to them. A run ended
// by a signal gets the status -1. On Linux ru_maxrss is in KiB.
DriveRun finish(const Started& started) {
  int status = 0;
  rusage usage{};
  wait4(started.child, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readLines(started.logFile),
          fileContents(started.errorFile), usage.ru_maxrss};
}

}  // namespace

const char* const kSampleBuilding = ZENDAVO_SOURCE_DIR "/examples/sample-building.cells";

// Only the beginning of the event, so it matches whichever file is waited for.
const char* const kHolding = R"({"event":"waiting for")";

// Puts the wait before the last argument: {"a", "b"} with the file f becomes {"a", "wait-for:f",
// "b"}. The list must not be empty.
std::vector<std::string> holdingBeforeTheLast(std::vector<std::string> arguments,
                                              const std::string& file) {
  arguments.insert(arguments.end() - 1, "wait-for:" + file);
  return arguments;
}

std::string fileContents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

DriveFolder::DriveFolder() {
  std::random_device random;
  path_ = fs::temp_directory_path() / ("zendavo-drive-" + std::to_string(random()));
  fs::create_directories(path_);
}

DriveFolder::~DriveFolder() {
  // With an error code remove_all reports failure instead of throwing, which a destructor must not
  // do.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path DriveFolder::write(const std::string& name, const std::string& text) const {
  const fs::path file = path_ / name;
  // The stream is a temporary and closes at the end of this statement, so the text is in the file
  // before its path is returned.
  std::ofstream(file) << text;
  return file;
}

DriveRun DriveFolder::drive(const std::vector<std::string>& arguments) const {
  return run(arguments, false);
}

DriveRun DriveFolder::driveOn(const fs::path& workbook,
                              const std::vector<std::string>& arguments) const {
  std::vector<std::string> words = {"--workbook", workbook.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return run(words, false);
}

DriveRun DriveFolder::driveOn(const CellsText& workbook,
                              const std::vector<std::string>& arguments) const {
  return driveOn(write("workbook.cells", workbook.text), arguments);
}

std::unique_ptr<platform::sheet::Workbook> DriveFolder::savedWorkbook(
    const std::string& name) const {
  return platform::sheet::Workbook::load(path_ / name);
}

DriveRun DriveFolder::driveUnprivileged(const std::vector<std::string>& arguments) const {
  // The folder belongs to the user of the test, so it is opened to everybody for the driver to
  // write there under another user.
  fs::permissions(path_, fs::perms::all);
  return run(arguments, true);
}

std::vector<DriveRun> DriveFolder::driveAtOnce(int count,
                                               const std::vector<std::string>& arguments) const {
  return driveAtOnce(
      std::vector<std::vector<std::string>>(static_cast<std::size_t>(count), arguments));
}

std::vector<DriveRun> DriveFolder::driveAtOnce(
    const std::vector<std::vector<std::string>>& runs) const {
  const std::string together = "all-started";
  // A file left from an earlier call would let the new runs pass at once instead of holding them.
  fs::remove(path_ / together);
  std::vector<BackgroundDrive> started;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Started run = start(path_, "log-" + std::to_string(i + 1),
                              holdingBeforeTheLast(runs[i], together), false);
    started.emplace_back(run.child, run.logFile, run.errorFile);
  }
  // One that ends before it holds has failed, which its run shows.
  for (const BackgroundDrive& run : started) run.waitForLog(kHolding);
  write(together, "");
  std::vector<DriveRun> finished;
  for (BackgroundDrive& run : started) finished.push_back(run.finish());
  return finished;
}

DriveRun DriveFolder::run(const std::vector<std::string>& arguments, bool unprivileged) const {
  // The name is always "log", so a second run in the folder replaces the files of the first; the
  // results have been read into the DriveRun by then.
  return finish(start(path_, "log", arguments, unprivileged));
}

BackgroundDrive DriveFolder::driveInBackground(const std::vector<std::string>& arguments,
                                               const Environment& environment) const {
  // Counts across folders and threads, so that background runs never share a log name.
  static std::atomic<int> runs = 0;
  const Started started =
      start(path_, "background-" + std::to_string(++runs), arguments, false, environment);
  return {started.child, started.logFile, started.errorFile};
}

BackgroundDrive::BackgroundDrive(pid_t child, fs::path logFile, fs::path errorFile)
    : child_(child), logFile_(std::move(logFile)), errorFile_(std::move(errorFile)) {}

// The moved-from object is left with -1, so its destructor does not kill the child. Vectors of
// running drives depend on this when they grow.
BackgroundDrive::BackgroundDrive(BackgroundDrive&& other) noexcept
    : child_(std::exchange(other.child_, -1)),
      logFile_(std::move(other.logFile_)),
      errorFile_(std::move(other.errorFile_)) {}

BackgroundDrive::~BackgroundDrive() {
  if (child_ <= 0) return;
  kill(child_, SIGKILL);
  // Reaps the killed child, which would otherwise stay as a zombie until the test process ends.
  waitpid(child_, nullptr, 0);
}

bool BackgroundDrive::waitFor(const std::function<bool()>& condition, double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    siginfo_t info{};
    const bool ended =
        waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child_;
    if (condition()) return true;
    if (ended) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool BackgroundDrive::waitForLog(const std::string& part, double seconds) const {
  return waitFor([&] { return !linesWith(readLines(logFile_), part).empty(); }, seconds);
}

DriveRun BackgroundDrive::finish() {
  // Setting the id to -1 keeps the destructor from killing a process that has already been reaped
  // and whose number may have been given to another.
  return ::finish({std::exchange(child_, -1), logFile_, errorFile_});
}

std::vector<std::string> without(const std::vector<std::string>& log,
                                 const std::vector<std::string>& kinds) {
  std::vector<std::string> kept;
  std::copy_if(log.begin(), log.end(), std::back_inserter(kept), [&](const std::string& line) {
    return std::none_of(kinds.begin(), kinds.end(), [&](const std::string& kind) {
      // The closing quote belongs to the pattern, so the kind "wait" does not also drop "waiting
      // for".
      return line.starts_with("{\"event\":\"" + kind + "\"");
    });
  });
  return kept;
}

std::vector<std::string> linesWith(const std::vector<std::string>& log, const std::string& part) {
  std::vector<std::string> kept;
  std::copy_if(log.begin(), log.end(), std::back_inserter(kept),
               [&](const std::string& line) { return line.find(part) != std::string::npos; });
  return kept;
}

double eventTime(const std::string& line) {
  static const std::string kAt = "\"at\":";
  // Takes the last "at" in the line, as an earlier one may belong to the event's other content.
  // Without one the result is NaN, for which comparisons such as < and == are false.
  const std::size_t at = line.rfind(kAt);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(line.c_str() + at + kAt.size(), nullptr);
}

double steadySeconds() {
  // Counted from the steady clock's own starting point, so only differences between two such times
  // mean anything.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
