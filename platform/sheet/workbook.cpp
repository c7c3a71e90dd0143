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

// The values of one column of two sheets, row by row, the same where one has no cell.
void checkSameColumn(const Column* ours, const Column* theirs, long column, int position) {
  const Column none;
  const Column& a = ours ? *ours : none;
  const Column& b = theirs ? *theirs : none;
  auto x = a.begin(), y = b.begin();
  while (x != a.end() || y != b.end()) {
    const long row = y == b.end() || (x != a.end() && x->first < y->first) ? x->first : y->first;
    const bool inA = x != a.end() && x->first == row, inB = y != b.end() && y->first == row;
    if ((inA ? x->second.value : kNoValue) != (inB ? y->second.value : kNoValue)) {
      throw Failure("the written file does not hold the value of " +
                    cellPlace(position, row, column));
    }
    if (inA) ++x;
    if (inB) ++y;
  }
}

// Every cell of a sheet read back holds what the sheet holds, and no other cell holds
// anything: the two stores walked side by side.
void checkSameCells(const Worksheet& sheet, const Worksheet& readBack, int position) {
  const auto& a = cellStore(sheet).columns();
  const auto& b = cellStore(readBack).columns();
  auto x = a.begin(), y = b.begin();
  while (x != a.end() || y != b.end()) {
    const long column = y == b.end() || (x != a.end() && x->first < y->first) ? x->first : y->first;
    const bool inA = x != a.end() && x->first == column, inB = y != b.end() && y->first == column;
    checkSameColumn(inA ? &x->second : nullptr, inB ? &y->second : nullptr, column, position);
    if (inA) ++x;
    if (inB) ++y;
  }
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
