#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs zendavo-drive as anyone would from outside, with its log in a file of its own.
struct DriveRun {
  int status = -1;
  std::vector<std::string> log;  // one JSON object a line
  std::string errors;            // what it wrote to stderr
};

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
  // The same as a user without privileges, so that a folder without write permission
  // cannot be written even when the tests run as root; the folder is opened to that user.
  DriveRun driveUnprivileged(const std::vector<std::string>& arguments) const;

 private:
  DriveRun run(const std::vector<std::string>& arguments, bool unprivileged) const;

  std::filesystem::path path_;
};

// The log without the events whose kind is one of `kinds` ("prompt", ...).
std::vector<std::string> without(const std::vector<std::string>& log,
                                 const std::vector<std::string>& kinds);
// The lines of the log that contain `part`.
std::vector<std::string> linesWith(const std::vector<std::string>& log, const std::string& part);
