#include <new>
#include <set>
#include <system_error>

#include "platform/runtime/file_saving.h"
#include "platform/sheet/address.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/workbook_file.h"

namespace platform::sheet {
namespace {

const CellValue kNoValue;

// Walks two sequences ordered by key (columns by number, cells by row) side by side:
// `visit(key, ours, theirs)` for each key of either, nullptr on the side that lacks it.
template <class Entries, class Visit>
void sideBySide(const Entries& ours, const Entries& theirs, Visit visit) {
  auto x = ours.begin(), y = theirs.begin();
  while (x != ours.end() || y != theirs.end()) {
    const long key =
        y == theirs.end() || (x != ours.end() && x->first < y->first) ? x->first : y->first;
    const bool inOurs = x != ours.end() && x->first == key;
    const bool inTheirs = y != theirs.end() && y->first == key;
    visit(key, inOurs ? &x->second : nullptr, inTheirs ? &y->second : nullptr);
    if (inOurs) ++x;
    if (inTheirs) ++y;
  }
}

// Every cell of a sheet read back holds what the sheet holds, and no other cell holds
// anything: the two stores walked side by side.
void checkSameCells(const Worksheet& sheet, const Worksheet& readBack, int position) {
  const Column none;
  sideBySide(cellStore(sheet).columns(), cellStore(readBack).columns(),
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

}  // namespace

Workbook::Workbook(std::unique_ptr<WorkbookFile> file) : file_(std::move(file)) {}
Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::blank(int worksheetCount) {
  return WorkbookFile::makeBlank(worksheetCount);
}

std::unique_ptr<Workbook> Workbook::load(const std::filesystem::path& file) {
  auto book = WorkbookFile::read(std::make_unique<Archive>(file));
  book->path_ = file;
  return book;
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
  for (const auto& sheet : worksheets_) {
    if (!cellStore(*sheet).touched().empty()) return true;
  }
  return false;
}

void Workbook::checkWritten(const std::string& writtenBack) const {
  std::unique_ptr<Workbook> again;
  try {
    again = WorkbookFile::read(std::make_unique<Archive>(writtenBack, path_.string()));
  } catch (const UnreadableWorkbook& unreadable) {
    throw Failure("the written file does not read back: it " + unreadable.problem());
  }
  for (int position = 1; position <= worksheetCount(); ++position) {
    const Worksheet& sheet = *worksheets_[static_cast<std::size_t>(position - 1)];
    if (cellStore(sheet).touched().empty()) continue;
    if (position > again->worksheetCount()) {
      throw Failure("the written file lacks worksheet " + std::to_string(position));
    }
    checkSameCells(sheet, again->worksheet(position), position);
  }
}

void Workbook::saveAs(const std::filesystem::path& file) {
  std::error_code ignored;
  const auto canonical = std::filesystem::weakly_canonical(file, ignored);
  std::string written;
  try {
    written = file_->write(*this, file);
    SaveRules rules;
    rules.temporaryMark = ".writing";
    rules.keepBackup = !backedUp().count(canonical);
    rules.check = [this](const std::string& writtenBack) { checkWritten(writtenBack); };
    const auto contents = [&](std::ostream& out) { out << written; };
    if (saveFile(file, contents, rules).replaced) backedUp().insert(canonical);
  } catch (const std::bad_alloc&) {
    throw Failure("The workbook could not be saved as " + file.string() + ": memory ran out");
  } catch (const std::exception& error) {
    throw Failure("The workbook could not be saved as " + file.string() + ": " + error.what());
  }
  file_->adopt(file);
  for (auto& sheet : worksheets_) cellStore(*sheet).markSaved();
  path_ = file;
}

void Workbook::save() {
  if (path_.empty()) throw Failure("The workbook has no file to be saved to");
  saveAs(path_);
}

}  // namespace platform::sheet
