#include "tests/support/drive_runner.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::vector<std::string> readLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

StartedDrive start(const fs::path& folder, const std::string& name,
                   const std::vector<std::string>& arguments, bool unprivileged) {
  const fs::path logFile = folder / (name + ".jsonl");
  const fs::path errorFile = folder / (name + "-errors.txt");
  fs::remove(logFile);
  std::vector<std::string> words = {ZENDAVO_DRIVE, "--log", logFile.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());

  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    if (!freopen(errorFile.c_str(), "w", stderr)) _exit(127);
    if (unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(127);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return {child, logFile, errorFile};
}

}  // namespace

DriveRun finish(const StartedDrive& started) {
  int status = 0;
  waitpid(started.process, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readLines(started.logFile),
          fileContents(started.errorFile)};
}

const char* const kSampleBuilding = ZENDAVO_SOURCE_DIR "/examples/sample-building.cells";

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
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path DriveFolder::write(const std::string& name, const std::string& text) const {
  const fs::path file = path_ / name;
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
  std::vector<StartedDrive> started;
  for (std::size_t i = 0; i < runs.size(); ++i)
    started.push_back(start(path_, "log-" + std::to_string(i + 1), runs[i], false));
  std::vector<DriveRun> finished;
  for (const StartedDrive& run : started) finished.push_back(finish(run));
  return finished;
}

StartedDrive DriveFolder::driveInBackground(const std::vector<std::string>& arguments) const {
  return start(path_, "log", arguments, false);
}

DriveRun DriveFolder::run(const std::vector<std::string>& arguments, bool unprivileged) const {
  return finish(start(path_, "log", arguments, unprivileged));
}

std::vector<std::string> without(const std::vector<std::string>& log,
                                 const std::vector<std::string>& kinds) {
  std::vector<std::string> kept;
  std::copy_if(log.begin(), log.end(), std::back_inserter(kept), [&](const std::string& line) {
    return std::none_of(kinds.begin(), kinds.end(), [&](const std::string& kind) {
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
