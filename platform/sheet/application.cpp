#include <cstdlib>
#include <iostream>
#include <set>
#include <utility>

#include "platform/sheet/archive.h"
#include "platform/sheet/clipboard.h"
#include "platform/sheet/sheet.h"
#include "platform/sheet/workbook_lock.h"

namespace platform::sheet {
namespace {

// Every instance of this run; the last one started is the running one.
std::vector<std::unique_ptr<Application>>& instances() {
  static std::vector<std::unique_ptr<Application>> all;
  return all;
}

// "\zendavo.xlsm" stands at the root of the current drive.
std::filesystem::path resolve(std::string_view fileName) {
  if (fileName.size() < 2 || fileName[0] != '\\' || fileName[1] == '\\') {
    return std::filesystem::path(fileName);
  }
  std::string rest(fileName.substr(1));
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  const char* root = std::getenv("ZENDAVO_DRIVE_ROOT");
  return std::filesystem::path(root && *root ? root : "/") / rest;
}

Speaker& speaker() {
  static Speaker instance;
  return instance;
}

void tell(const std::string& text) {
  if (speaker().tell) {
    speaker().tell(text);
  } else {
    std::cerr << text << "\n";
  }
}

bool ask(const std::string& question) {
  return speaker().ask && speaker().ask(question);
}

std::string describe(const Holder& holder) {
  if (holder.name.empty()) return "another copy of Zendavo";
  std::string notes = holder.thisProgram ? "another copy of Zendavo" : "";
  if (holder.ended) notes = "left by a copy of Zendavo that no longer runs";
  if (!holder.lockProblem.empty()) notes += (notes.empty() ? "" : "; ") + holder.lockProblem;
  return holder.name + (holder.host.empty() ? "" : " on " + holder.host) +
         (holder.since.empty() ? "" : " since " + holder.since) +
         (notes.empty() ? "" : " (" + notes + ")");
}

// How the workbook is held, for a message: "is in use by ...".
std::string heldBy(const Holder& holder) {
  return (holder.ended ? "is held by the lock of " : "is in use by ") + describe(holder);
}

// Whom the workbook is held by, asking whether a lock that this user may take over is to be
// taken over; the lock where this process holds it.
WorkbookLock::Taken lockFor(const std::filesystem::path& file) {
  WorkbookLock::Taken taken = WorkbookLock::take(file, false);
  const Holder* holder = std::get_if<Holder>(&taken);
  if (holder && holder->mayTakeOver &&
      ask("The workbook " + file.string() + " " + heldBy(*holder) +
          ".\n\nTake it over and edit it here? With No it is opened read-only, and what you "
          "change is saved beside it."))
    taken = WorkbookLock::take(file, true);
  return taken;
}

// The notices that the engineer was told in this run, of those told once a run.
std::set<std::string>& toldOnce() {
  static std::set<std::string> told;
  return told;
}

// Tells `text` unless the notice `kind` was told in this run: what it says of one file holds
// for the others alike.
void tellOnce(const std::string& kind, const std::string& text) {
  if (toldOnce().insert(kind).second) tell(text);
}

// The file systems that keep no advisory locks are few, and alike.
void tellOtherCopiesUnseen(const std::filesystem::path& file) {
  tellOnce("other copies unseen",
           "Other copies of Zendavo cannot be detected on the file system of " + file.string() +
               ", which keeps no advisory locks: LibreOffice still sees that you edit it, but "
               "make sure that no other copy of Zendavo edits it at the same time.");
}

// Names that long are rare, and what to do is the same for each.
void tellUnseenByLibreOffice(const std::filesystem::path& file) {
  tellOnce("unseen by LibreOffice",
           "LibreOffice cannot see that you edit " + file.string() +
               ": the name of its lock file would be longer than a name may be. Other copies of "
               "Zendavo see it; make sure that no one opens it in LibreOffice meanwhile.");
}

// Opens a workbook for the host: held for this process where no one else holds it, kept as
// it is (and said so) where someone does or no lock or private copy can be made, told where
// it cannot be written in place. Only a workbook that may be written in place is locked.
std::unique_ptr<Workbook> loadHeld(const std::filesystem::path& file) {
  const std::string unwritable = whyNotWritableInPlace(file);
  WorkbookLock::Taken taken;
  std::string unlocked;
  if (unwritable.empty()) {
    try {
      taken = lockFor(file);
    } catch (const Failure& failure) {
      unlocked = failure.what();
    }
  }
  std::unique_ptr<Workbook> book = Workbook::loadRecovering(file, tell, ask);
  if (auto* holder = std::get_if<Holder>(&taken)) {
    book->keepFileAsItIs(heldBy(*holder));
  } else if (!unlocked.empty()) {
    book->keepFileAsItIs("could not be locked (" + unlocked + ")");
  } else if (auto* lock = std::get_if<std::unique_ptr<WorkbookLock>>(&taken); lock && *lock) {
    if (!(*lock)->seenByOtherCopies()) tellOtherCopiesUnseen(file);
    if (!(*lock)->seenByLibreOffice()) tellUnseenByLibreOffice(file);
    book->hold(std::move(*lock));
    // What saves of a program that was killed left half-written beside it.
    removeStaleTemporaries(linkTarget(file), ".writing");
  }
  if (!book->keptAsItIs().empty()) {
    tell("The workbook " + file.string() + " " + book->keptAsItIs() +
         ": it is opened read-only, and what you change is saved beside it.");
  } else if (!unwritable.empty()) {
    tell("The workbook " + file.string() + " cannot be written back: " + unwritable +
         ". What you change can be saved elsewhere when the program ends.");
  }
  return book;
}

}  // namespace

void setSpeaker(Speaker speaker_) {
  speaker() = std::move(speaker_);
}

std::optional<CopiedBlock>& clipboard() {
  static std::optional<CopiedBlock> block;
  return block;
}

Application* Application::running() {
  return instances().empty() ? nullptr : instances().back().get();
}

Application& Application::start() {
  instances().push_back(std::make_unique<Application>(false));
  return *instances().back();
}

Application& Application::install(std::unique_ptr<Workbook> workbook) {
  instances().push_back(std::make_unique<Application>(true));
  Application& application = *instances().back();
  application.active_ = workbook.get();
  application.workbooks_.push_back(std::move(workbook));
  return application;
}

Application& Application::openedByTheUser(const std::filesystem::path& file) {
  return install(loadHeld(file));
}

void Application::reset() {
  instances().clear();
  clipboard().reset();
  toldOnce().clear();
}

namespace {

// A failed save of a workbook, with what can still be done with it.
FailedSave failedSave(Workbook& workbook, const Failure& failure) {
  FailedSave failed;
  failed.what = "the workbook " + workbook.file().filename().string();
  failed.reason = failure.what();
  failed.file = workbook.file();
  failed.retry = [&workbook] {
    if (const std::string notice = workbook.save(); !notice.empty()) tell(notice);
  };
  failed.saveAs = [&workbook](const std::filesystem::path& file) { workbook.saveAs(file); };
  failed.saveAsRecovery = [&workbook](const std::function<std::filesystem::path(int)>& nameFor) {
    return workbook.saveAsRecovery(nameFor);
  };
  failed.giveUp = [&workbook] { workbook.dropRecoveryCopy(); };
  return failed;
}

}  // namespace

void Application::saveChangedWorkbooks(const FailedSaveHandler& failed) {
  std::string failures;
  for (const auto& application : instances()) {
    for (const auto& workbook : application->workbooks_) {
      if (!workbook->changed() || workbook->file().empty()) continue;
      try {
        if (const std::string notice = workbook->save(); !notice.empty()) tell(notice);
      } catch (const Failure& failure) {
        if (failed) {
          failed(failedSave(*workbook, failure));
        } else {
          failures += (failures.empty() ? "" : "\n") + std::string(failure.what());
        }
      }
    }
  }
  if (!failures.empty()) throw Failure(failures);
}

void Application::keepRecoveryCopies() {
  std::string failures;
  for (const auto& application : instances()) {
    for (const auto& workbook : application->workbooks_) {
      try {
        workbook->keepRecoveryCopy();
      } catch (const Failure& failure) {
        failures += (failures.empty() ? "" : "\n") + std::string(failure.what());
      }
    }
  }
  if (!failures.empty()) throw Failure(failures);
}

Workbook& Application::open(std::string_view fileName) {
  const std::filesystem::path file = resolve(fileName);
  for (const auto& workbook : workbooks_) {
    std::error_code error;
    if (!workbook->file().empty() && std::filesystem::equivalent(workbook->file(), file, error)) {
      active_ = workbook.get();
      return *workbook;
    }
  }
  const std::string failed =
      "The design workbook " + std::string(fileName) + " could not be opened: ";
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error))
    throw Failure(failed + "no file " + file.string());
  try {
    workbooks_.push_back(loadHeld(file));
  } catch (const UnreadableWorkbook& unreadable) {
    throw Failure(failed + unreadable.file() + " " + unreadable.problem());
  }
  active_ = workbooks_.back().get();
  return *active_;
}

Workbook& Application::activeWorkbook() {
  if (!active_) throw Failure("The spreadsheet application has no workbook open");
  return *active_;
}

Worksheet& Application::worksheet(int position) {
  return activeWorkbook().worksheet(position);
}

void startUp() {
  const char* file = std::getenv("ZENDAVO_WORKBOOK");
  if (!file || !*file) return;
  try {
    Application::openedByTheUser(file);
  } catch (const Failure&) {
    throw;
  } catch (...) {
    throw Failure("The workbook " + std::string(file) +
                  " could not be opened: " + currentFailure().what());
  }
}

}  // namespace platform::sheet
