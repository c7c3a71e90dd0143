#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/runtime/file_saving.h"

namespace platform::sheet {

// Who holds a workbook, as its lock file says.
struct Holder {
  // The user's name, the system user where the lock gives none; empty where a copy of this
  // program holds the workbook file itself, which names no one.
  std::string name;
  std::string host;
  std::string since;         // as the lock gives it: "17.12.2026 21:45"
  bool thisProgram = false;  // a copy of this program that still runs
  bool ended = false;        // left by a copy of this program that no longer runs
  // The lock is this user's and names another program (or a copy of this program that may
  // have ended), or another user's copy of this program ended: the engineer may take it over.
  bool mayTakeOver = false;
  // Where the lock file itself is what holds the workbook, what is wrong with it: "its lock
  // file /x/.~lock.a.xlsm# is a symbolic link"; where a lock that a copy left cannot be taken
  // over, why.
  std::string lockProblem;
};

// The lock file that the spreadsheet programs of the desktop keep beside a workbook they
// have open (".~lock.<name>#"), so that each sees the others. A copy of this program keeps
// the file locked (an advisory lock) as long as it holds the workbook: its lock without
// that advisory lock was left by a copy that no longer runs, and is taken over, another
// user's only when the engineer agrees. A lock file is evidence, never a target: it is read
// without following links, a few kilobytes at most; only this user's plain lock file with
// no other name is ever written, and only that or the plain lock of another user's ended
// copy removed.
// Where the lock file's name would be longer than a name may be, the advisory lock is on the
// workbook file itself: other copies of this program see it, LibreOffice does not.
class WorkbookLock {
 public:
  // What taking the lock gave: the lock, or who holds the workbook.
  using Taken = std::variant<std::unique_ptr<WorkbookLock>, Holder>;

  // Holds `workbook` for this process. A lock of a running copy of this program is never
  // taken over, nor a lock file that is no plain file, has other names or cannot be read,
  // nor another user's lock of another program or of a copy whose end cannot be told. A
  // lock that the engineer may take over (Holder::mayTakeOver) is only with `takeOver`.
  // Where no lock exists and none can be made, fails.
  static Taken take(const std::filesystem::path& workbook, bool takeOver);
  // The lock beside the file that `workbook` names, its symbolic links followed.
  static std::filesystem::path fileFor(const std::filesystem::path& workbook);

  // Whether other copies of this program see that this one runs: not where the file system
  // keeps no advisory locks, and the lock file's line alone tells them of this holder.
  bool seenByOtherCopies() const { return advisory_; }
  // Whether LibreOffice sees it: not where the workbook file itself carries the lock.
  bool seenByLibreOffice() const { return !onTheWorkbook_; }

  // Runs `save`, a save of the held workbook by `rules`. Where the workbook file itself
  // carries the lock, a save that replaces the file locks the new one before it takes the
  // name, and the old one stays locked until the save ends: other copies find the workbook
  // held throughout, and held afterwards by whichever file bears its name.
  SavedFile keepThrough(SaveRules& rules, const std::function<SavedFile()>& save);

  // The lock file goes, unless another program has put its own in its place meanwhile.
  ~WorkbookLock();
  WorkbookLock(const WorkbookLock&) = delete;
  WorkbookLock& operator=(const WorkbookLock&) = delete;

 private:
  // The lock where the file exists, or a new one; none where it went or came meanwhile.
  static std::optional<Taken> takeExisting(const std::filesystem::path& file, bool takeOver);
  // Another user's lock, opened as `fd` for reading, which this takes.
  static std::optional<Taken> takeOthers(const std::filesystem::path& file, int fd,
                                         const struct stat& status, bool takeOver);
  static std::optional<Taken> makeNew(const std::filesystem::path& file);
  // The advisory lock on the workbook file itself.
  static std::optional<Taken> takeTheWorkbook(const std::filesystem::path& workbook);

  WorkbookLock(std::filesystem::path file, int fd, std::string line, bool advisory,
               bool onTheWorkbook = false)
      : file_(std::move(file)),
        fd_(fd),
        line_(std::move(line)),
        advisory_(advisory),
        onTheWorkbook_(onTheWorkbook) {}
  std::filesystem::path file_;  // the lock file, or the workbook that carries the lock
  int fd_;
  std::string line_;  // what this process wrote into it
  bool advisory_;
  bool onTheWorkbook_;
};

// The line that a lock file holds, parsed; fields escaped by a backslash, each cut to a
// length that a message can show. `unnamed` stands for a line that names no one.
Holder holderOfLockLine(const std::string& line, const std::string& unnamed = "an unknown user");

}  // namespace platform::sheet
