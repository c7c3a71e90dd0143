#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/descriptor.h"
#include "platform/runtime/file_identity.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/workbook_file.h"

namespace platform::sheet {

// A workbook as it stood at one moment, to be written while the workbook goes on changing:
// its package, the cells of its worksheets (sharing with them every column that did not
// change since) and the name of its file.
struct WorkbookState {
  WorkbookFile file;
  std::vector<CellStore> sheets;
  std::filesystem::path path;
  std::uint64_t edits = 0;  // how many edits it holds

  // The package's bytes, as a save of the workbook then would have written them.
  std::string write();
  // Fails where `writtenBack` does not read back as these cells.
  void check(const std::string& writtenBack) const;

 private:
  std::vector<const CellStore*> cells() const;
};

// The recovery copies of a workbook that this process writes, in the user's recovery folder:
// "<key>-<unique><ext>", the key made from the workbook's path, beside its record
// "<key>-<unique>.lock". The record names the workbook, the file as the workbook had read it
// when the copies began, and this process (ProcessMark); this process holds it with an
// advisory lock where the file system keeps them. A record whose writer no longer runs was
// left by a program that ended, and its copy is offered at the next start on that workbook
// (Workbook::loadRecovering).
class RecoveryCopy {
 public:
  using Clock = std::chrono::steady_clock;

  // Copies of `workbook` to come; `read` is its file as the workbook read it. The record is
  // made with the first copy.
  RecoveryCopy(const std::filesystem::path& workbook, const FileIdentity& read);
  // The copies of `workbook` (as one name, whichever path reached it) that another program
  // left, taken over with their record, open on `lock`.
  RecoveryCopy(std::string workbook, const FileIdentity& read, std::filesystem::path record,
               Descriptor lock);
  // Offers `file`, which holds the changes to `workbook` that a save could not write there,
  // at the next start on the workbook as a copy is offered; `read` is the workbook's file as
  // the workbook read it. A failure is a Failure.
  static std::unique_ptr<RecoveryCopy> offering(const std::filesystem::path& workbook,
                                                const FileIdentity& read,
                                                const std::filesystem::path& file);

  // Waits for a copy being written; the record is let go, the copy stays.
  ~RecoveryCopy();
  RecoveryCopy(const RecoveryCopy&) = delete;
  RecoveryCopy& operator=(const RecoveryCopy&) = delete;

  // Where the copies go.
  const std::filesystem::path& file() const { return copy_; }

  // Whether a copy of a workbook that has made `edits` edits is due: the last copy holds
  // fewer, and a copy of them did not just fail (it is tried again at the next edit, or a
  // little later).
  bool due(std::uint64_t edits) const;
  // Writes `state` as the copy on a thread of its own, replacing the last copy atomically once
  // the bytes read back hold its cells.
  void write(std::unique_ptr<WorkbookState> state);
  // Whether a copy is being written.
  bool writing() const;
  // Waits for the copy being written, if any; one that failed fails here, saying why.
  void finish();
  // The copy holds `edits` edits, as written before.
  void holds(std::uint64_t edits) { edits_ = edits; }

  // The copy and its record go, once a copy being written is finished.
  void remove();

 private:
  // Writes a copy on the thread that writes copies.
  void writeNow(WorkbookState& state);
  // Makes the record, held by this process, naming `offered` where that is not the copy.
  void makeRecord(const std::filesystem::path& offered);

  std::string workbook_;  // its name, whichever path reached it
  FileIdentity read_;
  std::filesystem::path record_, copy_;
  Descriptor lock_;  // the record, while this process holds it
  std::uint64_t edits_ = 0;
  std::uint64_t failedEdits_ = 0;
  Clock::time_point failedAt_{};
  std::unique_ptr<WorkbookState> state_;  // being written
  std::future<void> writer_;
};

}  // namespace platform::sheet
