#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace platform::sheet {

// Who holds a workbook, as its lock file says.
struct Holder {
  std::string name;  // the user's name, the system user where the lock gives none
  std::string host;
  std::string since;         // as the lock gives it: "17.12.2026 21:45"
  bool thisProgram = false;  // a copy of this program that still runs
  // The lock is this user's and names another program (or a copy of this program that may
  // have ended): the engineer may take it over.
  bool mayTakeOver = false;
  // Where the lock file itself is what holds the workbook, what is wrong with it: "its lock
  // file /x/.~lock.a.xlsm# is a symbolic link".
  std::string lockProblem;
};

// The lock file that the spreadsheet programs of the desktop keep beside a workbook they
// have open (".~lock.<name>#"), so that each sees the others. A copy of this program keeps
// the file locked (an advisory lock) as long as it holds the workbook: its lock without
// that advisory lock was left by a copy that no longer runs, and is taken over. A lock file
// is evidence, never a target: it is read without following links, a few kilobytes at most,
// and only this user's plain lock file is ever written or removed.
class WorkbookLock {
 public:
  // What taking the lock gave: the lock, or who holds the workbook.
  using Taken = std::variant<std::unique_ptr<WorkbookLock>, Holder>;

  // Holds `workbook` for this process. A lock of a running copy of this program is never
  // taken over, another user's lock or a lock file that is no plain file or cannot be read
  // never; this user's lock of another program only with `overOtherPrograms`. Where no lock
  // exists and none can be made, fails.
  static Taken take(const std::filesystem::path& workbook, bool overOtherPrograms);
  // The lock beside the file that `workbook` names, its symbolic links followed.
  static std::filesystem::path fileFor(const std::filesystem::path& workbook);

  // Whether other copies of this program see that this one runs: not where the file system
  // keeps no advisory locks, and the lock file's line alone tells them of this holder.
  bool seenByOtherCopies() const { return advisory_; }

  // The lock file goes, unless another program has put its own in its place meanwhile.
  ~WorkbookLock();
  WorkbookLock(const WorkbookLock&) = delete;
  WorkbookLock& operator=(const WorkbookLock&) = delete;

 private:
  // The lock where the file exists, or a new one; none where it went or came meanwhile.
  static std::optional<Taken> takeExisting(const std::filesystem::path& file,
                                           bool overOtherPrograms);
  static std::optional<Taken> makeNew(const std::filesystem::path& file);

  WorkbookLock(std::filesystem::path file, int fd, std::string line, bool advisory)
      : file_(std::move(file)), fd_(fd), line_(std::move(line)), advisory_(advisory) {}
  std::filesystem::path file_;
  int fd_;
  std::string line_;  // what this process wrote into it
  bool advisory_;
};

// The line that a lock file holds, parsed; fields escaped by a backslash, each cut to a
// length that a message can show. `unnamed` stands for a line that names no one.
Holder holderOfLockLine(const std::string& line, const std::string& unnamed = "an unknown user");

}  // namespace platform::sheet
