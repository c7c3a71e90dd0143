#include <new>
#include <set>
#include <system_error>

#include "platform/runtime/file_saving.h"
#include "platform/sheet/address.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/file_snapshot.h"
#include "platform/sheet/recovery.h"
#include "platform/sheet/workbook_file.h"
#include "platform/sheet/workbook_lock.h"

namespace platform::sheet {
namespace {

const CellValue kNoValue;

// Walks two sequences ordered by key (columns by number, cells by row) side by side:
// `visit(key, ours, theirs)` for each key of either, nullptr on the side that lacks it.
template <class Entries, class Visit>
void sideBySide(const Entries& ours, const Entries& theirs, Visit visit) {
  const auto keyOf = [](const auto& entry) -> long {
    const auto& [key, held] = entry;
    return key;
  };
  const auto heldBy = [](const auto& entry) {
    const auto& [key, held] = entry;
    return &held;
  };
  auto x = ours.begin(), y = theirs.begin();
  while (x != ours.end() || y != theirs.end()) {
    const long key =
        y == theirs.end() || (x != ours.end() && keyOf(*x) < keyOf(*y)) ? keyOf(*x) : keyOf(*y);
    const bool inOurs = x != ours.end() && keyOf(*x) == key;
    const bool inTheirs = y != theirs.end() && keyOf(*y) == key;
    visit(key, inOurs ? heldBy(*x) : nullptr, inTheirs ? heldBy(*y) : nullptr);
    if (inOurs) ++x;
    if (inTheirs) ++y;
  }
}

// Every cell of a sheet read back holds what the sheet holds, and no other cell holds
// anything: the two stores walked side by side.
void checkSameCells(const CellStore& sheet, const CellStore& readBack, int position) {
  const Column none;
  sideBySide(sheet.columns(), readBack.columns(),
             [&](long column, const Column* ours, const Column* theirs) {
               sideBySide(ours ? *ours : none, theirs ? *theirs : none,
                          [&](long row, const Cell* a, const Cell* b) {
                            if ((a ? a->value : kNoValue) != (b ? b->value : kNoValue)) {
                              throw Failure("the written file does not hold the value of " +
                                            cellPlace(position, row, column));
                            }
                          });
             });
}

// The files already kept as "<name>.bak" in this run: only the first overwrite keeps one,
// so the backup is the file as it was before the program touched it.
std::set<std::filesystem::path>& backedUp() {
  static std::set<std::filesystem::path> files;
  return files;
}

// Where no file can hold the private copy, memory may: half of what reading may take.
constexpr std::size_t kMemoryForTheCopy = ReadingLimits{}.memory / 2;

// The file's package, read from a private copy where one can be kept, else where it is.
FileSnapshot snapshotOf(const std::filesystem::path& file) {
  FileSnapshot snapshot = FileSnapshot::of(file, kMemoryForTheCopy, file.string());
  if (!snapshot.archive) {
    snapshot.archive = std::make_unique<Archive>(file, file.string());
    snapshot.original = FileIdentity::of(file).value_or(FileIdentity{});
  }
  return snapshot;
}

// The same for a file open on `fd`.
FileSnapshot snapshotOf(int fd, const std::string& name) {
  FileSnapshot snapshot = FileSnapshot::of(fd, kMemoryForTheCopy, name);
  if (!snapshot.archive) snapshot.archive = std::make_unique<Archive>(fd, name);
  return snapshot;
}

// Reads the workbook of a snapshot, in what memory its copy leaves.
std::unique_ptr<Workbook> readSnapshot(FileSnapshot& snapshot) {
  ReadingLimits limits;
  limits.memory -= snapshot.memory;
  return WorkbookFile::read(std::move(snapshot.archive), limits);
}

}  // namespace

void checkWritten(const std::vector<const CellStore*>& sheets, const std::string& writtenBack,
                  const std::string& name) {
  std::unique_ptr<Workbook> again;
  try {
    again = WorkbookFile::read(std::make_unique<Archive>(writtenBack, name));
  } catch (const UnreadableWorkbook& unreadable) {
    throw Failure("the written file does not read back: it " + unreadable.problem());
  }
  for (int position = 1; position <= static_cast<int>(sheets.size()); ++position) {
    const CellStore& sheet = *sheets[static_cast<std::size_t>(position - 1)];
    if (sheet.touched().empty()) continue;
    if (position > again->worksheetCount()) {
      throw Failure("the written file lacks worksheet " + std::to_string(position));
    }
    checkSameCells(sheet, cellStore(again->worksheet(position)), position);
  }
}

Workbook::Workbook(std::unique_ptr<WorkbookFile> file) : file_(std::move(file)) {}
Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::blank(int worksheetCount) {
  return WorkbookFile::makeBlank(worksheetCount);
}

std::unique_ptr<Workbook> Workbook::load(const std::filesystem::path& file) {
  FileSnapshot snapshot = snapshotOf(file);
  auto book = readSnapshot(snapshot);
  book->path_ = file;
  book->noteRead(snapshot);
  return book;
}

std::unique_ptr<Workbook> Workbook::loadOpened(int fd, const std::string& name) {
  FileSnapshot snapshot = snapshotOf(fd, name);
  auto book = readSnapshot(snapshot);
  book->noteRead(snapshot);
  return book;
}

void Workbook::readFrom(const std::filesystem::path& file) {
  FileSnapshot snapshot = snapshotOf(file);
  file_->adopt(std::move(snapshot.archive));
  noteRead(snapshot);
}

void Workbook::noteRead(const FileSnapshot& snapshot) {
  read_ = snapshot.original;
  if (!snapshot.whyNone.empty())
    keepFileAsItIs("could not be copied aside as it was read (" + snapshot.whyNone + ")");
}

void Workbook::hold(std::unique_ptr<WorkbookLock> lock) {
  lock_ = std::move(lock);
}

void Workbook::keepFileAsItIs(std::string why) {
  keptAsItIs_ = std::move(why);
}

std::unique_ptr<Workbook> Workbook::loadBytes(std::string bytes, const std::string& name) {
  return WorkbookFile::read(std::make_unique<Archive>(std::move(bytes), name));
}

Worksheet& Workbook::worksheet(int position) {
  if (position < 1 || position > worksheetCount()) {
    throw Failure("The workbook has no worksheet " + std::to_string(position));
  }
  return *worksheets_[static_cast<std::size_t>(position - 1)];
}

bool Workbook::changed() const {
  if (recovered_) return true;
  for (const auto& sheet : worksheets_) {
    if (!cellStore(*sheet).touched().empty()) return true;
  }
  return false;
}

std::vector<const CellStore*> Workbook::cells() const {
  std::vector<const CellStore*> stores;
  for (const auto& sheet : worksheets_) stores.push_back(&cellStore(*sheet));
  return stores;
}

SavedFile Workbook::write(
    const std::filesystem::path& file,
    const std::function<SavedFile(const std::function<void(std::ostream&)>&, SaveRules&)>& put) {
  // A copy being written reads the same package, which one thread reads at a time.
  try {
    finishRecoveryCopy();
  } catch (const Failure&) {
    // A copy that failed no longer matters once the save is written.
  }
  SavedFile saved;
  try {
    const std::string written = file_->write(cells(), file);
    SaveRules rules;
    rules.temporaryMark = ".writing";
    rules.check = [this](const std::string& writtenBack) {
      checkWritten(cells(), writtenBack, path_.string());
    };
    saved = put([&](std::ostream& out) { out << written; }, rules);
  } catch (const std::bad_alloc&) {
    throw Failure("The workbook could not be saved as " + file.string() + ": memory ran out");
  } catch (const std::exception& error) {
    throw Failure("The workbook could not be saved as " + file.string() + ": " + error.what());
  }
  keptAsItIs_.clear();
  readFrom(saved.file);
  for (auto& sheet : worksheets_) cellStore(*sheet).markSaved();
  recovered_ = false;
  dropRecoveryCopy();
  path_ = saved.file;
  return saved;
}

SavedFile Workbook::saveTo(const std::filesystem::path& file) {
  std::error_code ignored;
  const auto canonical = std::filesystem::weakly_canonical(file, ignored);
  const SavedFile saved = write(file, [&](const auto& contents, SaveRules& rules) {
    rules.keepBackup = !backedUp().count(canonical);
    const auto put = [&] { return saveFile(file, contents, rules); };
    // The lock that holds the workbook holds the file saved in its place.
    const SavedFile written = lock_ && file == path_ ? lock_->keepThrough(rules, put) : put();
    if (written.replaced) backedUp().insert(canonical);
    return written;
  });
  path_ = file;
  return saved;
}

void Workbook::saveAs(const std::filesystem::path& file) {
  saveTo(file);
}

std::filesystem::path Workbook::saveAsNew(
    const std::function<std::filesystem::path(int)>& nameFor) {
  return write(nameFor(1), [&](const auto& contents,
                               SaveRules& rules) { return saveNewFile(nameFor, contents, rules); })
      .file;
}

std::string Workbook::notToBeOverwritten() const {
  if (!keptAsItIs_.empty()) return keptAsItIs_;
  const auto now = FileIdentity::of(path_);
  if (!now) return "can no longer be read where it was";
  if (*now != read_) return "was changed by another program since it was opened";
  return {};
}

std::string Workbook::save() {
  if (path_.empty()) throw Failure("The workbook has no file to be saved to");
  const std::string why = notToBeOverwritten();
  if (why.empty()) {
    const int otherNames = saveTo(path_).otherNames;
    if (otherNames == 0) return {};
    return "The workbook " + path_.string() + " was saved, but its " +
           (otherNames == 1 ? "other name" : std::to_string(otherNames) + " other names") +
           " (a hard link) still " + (otherNames == 1 ? "holds" : "hold") +
           " the version from before this save.";
  }
  const std::filesystem::path original = path_;
  const std::filesystem::path beside =
      saveAsNew(notedNames(original.parent_path(), original, "Zendavo"));
  return "The workbook " + original.string() + " " + why +
         ": it was left as it is, and your version was saved beside it as " + beside.string();
}

}  // namespace platform::sheet
