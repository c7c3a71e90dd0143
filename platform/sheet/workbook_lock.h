#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace platform::sheet {

// Who holds a workbook, as its lock file says.
struct Holder {
  std::string name;  // the user's name, or the system user where the lock gives none
  std::string host;
  std::string since;         // as the lock gives it: "17.12.2026 21:45"
  bool thisProgram = false;  // a copy of this program that still runs
};

// The lock file that the spreadsheet programs of the desktop keep beside a workbook they
// have open (".~lock.<name>#"), so that each sees the others. A copy of this program keeps
// the file locked (an advisory lock) as long as it holds the workbook: its lock without
// that advisory lock was left by a copy that no longer runs, and is taken over.
class WorkbookLock {
 public:
  // What taking the lock gave: the lock, or who holds the workbook.
  using Taken = std::variant<std::unique_ptr<WorkbookLock>, Holder>;

  // Holds `workbook` for this process. A lock of a running copy of this program is never
  // taken over; one of another program only with `overOtherPrograms`. A folder where no lock
  // can be made fails.
  static Taken take(const std::filesystem::path& workbook, bool overOtherPrograms);
  static std::filesystem::path fileFor(const std::filesystem::path& workbook);

  // The lock file goes, unless another program has put its own in its place meanwhile.
  ~WorkbookLock();
  WorkbookLock(const WorkbookLock&) = delete;
  WorkbookLock& operator=(const WorkbookLock&) = delete;

 private:
  WorkbookLock(std::filesystem::path file, int fd, std::string line)
      : file_(std::move(file)), fd_(fd), line_(std::move(line)) {}
  std::filesystem::path file_;
  int fd_;
  std::string line_;  // what this process wrote into it
};

// The line that a lock file holds, parsed; fields escaped by a backslash.
Holder holderOfLockLine(const std::string& line);

}  // namespace platform::sheet
