#include <new>
#include <set>
#include <system_error>

#include "platform/runtime/file_saving.h"
#include "platform/sheet/address.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/workbook_file.h"
#include "platform/sheet/xml_check.h"

namespace platform::sheet {
namespace {

// Every cell of a sheet read back holds what the sheet holds, and no other cell holds anything.
void checkSameCells(const Worksheet& sheet, const Worksheet& readBack, int position) {
  const auto check = [&](const Worksheet& from, const Worksheet& other) {
    for (const auto& [column, cells] : cellStore(from).columns()) {
      for (const auto& [row, cell] : cells) {
        if (other.cell(row, column) != cell.value) {
          throw Failure("the written file does not hold the value of " +
                        cellPlace(position, row, column));
        }
      }
    }
  };
  check(sheet, readBack);
  check(readBack, sheet);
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

void Workbook::checkWritten(const std::string& writtenBack,
                            const std::vector<std::string>& rewrittenParts) const {
  const std::string name = path_.string();
  std::unique_ptr<Workbook> again;
  try {
    again = WorkbookFile::read(std::make_unique<Archive>(writtenBack, name));
  } catch (const UnreadableWorkbook& unreadable) {
    throw Failure("the written file does not read back: it " + unreadable.problem());
  }
  // Other readers hold to the standard, which ours does not ask for in every point.
  const Archive written(writtenBack, name);
  for (const std::string& part : rewrittenParts) {
    if (const auto fault = xmlFault(written.read(part))) {
      throw Failure("the written part " + part + " is not well-formed XML: " + *fault);
    }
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
  WorkbookFile::Written written;
  try {
    written = file_->write(*this, file);
    SaveRules rules;
    rules.temporaryMark = ".writing";
    rules.keepBackup = !backedUp().count(canonical);
    rules.check = [&](const std::string& writtenBack) {
      checkWritten(writtenBack, written.rewrittenParts);
    };
    const auto contents = [&](std::ostream& out) { out << written.bytes; };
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
