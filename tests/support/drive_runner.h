#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sheet/sheet.h"

// The sample building, the workbook that most runs start from.
extern const char* const kSampleBuilding;

// A workbook for a run, as `.cells` text that the run's folder writes into a file.
struct CellsText {
  std::string text;
};

// Runs zendavo-drive as anyone would from outside, with its log in a file of its own.
struct DriveRun {
  int status = -1;
  std::vector<std::string> log;  // one JSON object a line
  std::string errors;            // what it wrote to stderr
  long peakKib = 0;              // the most memory it held at once
};

// Variables that a driver's environment has beside the test's own: name and value.
using Environment = std::vector<std::pair<std::string, std::string>>;

// A driver running while the test acts, as another program would while the engineer thinks:
// change or replace its files, run another program, send it a signal. `wait-for:FILE` holds
// it until the test has done so and makes FILE (DriveFolder::write).
class BackgroundDrive {
 public:
  BackgroundDrive(pid_t child, std::filesystem::path logFile, std::filesystem::path errorFile);
  BackgroundDrive(BackgroundDrive&& other) noexcept;
  BackgroundDrive& operator=(BackgroundDrive&&) = delete;
  // A run that the test did not finish is ended.
  ~BackgroundDrive();

  pid_t pid() const { return child_; }
  // Waits until `condition` holds; false where the run ended first, or `seconds` went by: a
  // bound against a hang, which a busy machine is far from.
  bool waitFor(const std::function<bool()>& condition, double seconds = 300) const;
  // Waits until a line of its log holds `part`, as waitFor.
  bool waitForLog(const std::string& part, double seconds = 300) const;
  // Waits for the run to end.
  DriveRun finish();

 private:
  pid_t child_;
  std::filesystem::path logFile_, errorFile_;
};

// Runs the driver in a folder of its own, which also holds the user's data folder
// ($XDG_DATA_HOME) of its runs, and goes with everything in it at the end.
class DriveFolder {
 public:
  DriveFolder();
  ~DriveFolder();
  DriveFolder(const DriveFolder&) = delete;
  DriveFolder& operator=(const DriveFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `text` into a file of the folder and gives its path.
  std::filesystem::path write(const std::string& name, const std::string& text) const;
  // Runs the driver in the folder with `arguments` after `--log`.
  DriveRun drive(const std::vector<std::string>& arguments) const;
  // The same with `workbook` as the active workbook of a running spreadsheet application.
  DriveRun driveOn(const std::filesystem::path& workbook,
                   const std::vector<std::string>& arguments) const;
  DriveRun driveOn(const CellsText& workbook, const std::vector<std::string>& arguments) const;
  // Runs `count` drivers in the folder at the same time, all with `arguments` (after
  // `--log`), each with a log of its own; their runs in the order they were started. Each
  // holds before its last action until all hold: they are all open at once, then end together.
  std::vector<DriveRun> driveAtOnce(int count, const std::vector<std::string>& arguments) const;
  // The same with each driver's own arguments.
  std::vector<DriveRun> driveAtOnce(const std::vector<std::vector<std::string>>& runs) const;
  // The user's data folder of the runs in the folder.
  std::filesystem::path dataFolder() const { return path_ / "data"; }
  // The workbook that a run saved into the folder as `name` (`--save-workbook name`).
  std::unique_ptr<platform::sheet::Workbook> savedWorkbook(const std::string& name) const;
  // The same as a user without privileges, so that a folder without write permission
  // cannot be written even when the tests run as root; the folder is opened to that user.
  DriveRun driveUnprivileged(const std::vector<std::string>& arguments) const;
  // Starts the driver in the folder and returns at once, with `environment` added to its own.
  BackgroundDrive driveInBackground(const std::vector<std::string>& arguments,
                                    const Environment& environment = {}) const;

 private:
  DriveRun run(const std::vector<std::string>& arguments, bool unprivileged) const;

  std::filesystem::path path_;
};

// `arguments`, which end with an action, with `wait-for:FILE` before that action: the run holds
// there, its log saying so (kHolding), until the test makes FILE in the folder
// (DriveFolder::write).
std::vector<std::string> holdingBeforeTheLast(std::vector<std::string> arguments,
                                              const std::string& file = "go");
// The part of a log line that tells that the run holds.
extern const char* const kHolding;

// The bytes of a file; empty when it cannot be read.
std::string fileContents(const std::filesystem::path& file);

// The log without the events whose kind is one of `kinds` ("prompt", ...).
std::vector<std::string> without(const std::vector<std::string>& log,
                                 const std::vector<std::string>& kinds);
// The lines of the log that contain `part`.
std::vector<std::string> linesWith(const std::vector<std::string>& log, const std::string& part);

// When the event of a log line written with `--log-times` happened, in seconds on the steady
// clock that every process of the machine shares; NaN for a line without its time.
double eventTime(const std::string& line);
// The steady clock now, in the same seconds.
double steadySeconds();
