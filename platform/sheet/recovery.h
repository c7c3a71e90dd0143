#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/file_identity.h"

namespace platform::sheet {

// A recovery copy of a workbook in the user's recovery folder, "<key>-<unique><ext>", the key
// made from the workbook's path. Beside it stands its lock file, "<key>-<unique>.lock", which
// names the workbook and the file as the workbook had read it when the copy was taken; the
// process that keeps the copy holds the lock file with an advisory lock while it runs, so a
// copy whose lock file no one holds was left by a program that no longer runs.
class RecoveryCopy {
 public:
  using Clock = std::chrono::steady_clock;

  // A new place for copies of `workbook`, held by this process; `read` is the workbook's file
  // as the workbook read it. A failure is a Failure.
  static std::unique_ptr<RecoveryCopy> make(const std::filesystem::path& workbook,
                                            const FileIdentity& read);
  // The copies of `workbook` that programs which no longer run left, newest first, each now
  // held by this process.
  static std::vector<std::unique_ptr<RecoveryCopy>> leftFor(const std::filesystem::path& workbook);

  // The lock is let go; the copy stays.
  ~RecoveryCopy();
  RecoveryCopy(const RecoveryCopy&) = delete;
  RecoveryCopy& operator=(const RecoveryCopy&) = delete;

  const std::filesystem::path& file() const { return copy_; }
  // The workbook's file as the workbook had read it when the copy was taken.
  const FileIdentity& workbookAsRead() const { return read_; }
  // When the copy was last written, in local time: "2026-12-17 21:45".
  std::string writtenAt() const;

  // Whether a copy of a workbook that has made `edits` edits is due: it holds fewer, and a
  // copy that took longer than half a second was not taken within the last minute.
  bool due(std::uint64_t edits) const;
  // Writes what `contents` gives as the copy, replacing the last one atomically once `check`
  // has passed the bytes read back; the copy then holds `edits` edits.
  void write(std::uint64_t edits, const std::function<std::string()>& contents,
             const std::function<void(const std::string&)>& check);
  // The copy holds `edits` edits, as written before.
  void holds(std::uint64_t edits) { edits_ = edits; }

  // The copy and its lock file go.
  void remove();

 private:
  RecoveryCopy(std::filesystem::path lockFile, std::filesystem::path copy, int fd,
               const FileIdentity& read)
      : lockFile_(std::move(lockFile)), copy_(std::move(copy)), fd_(fd), read_(read) {}

  std::filesystem::path lockFile_, copy_;
  int fd_;
  FileIdentity read_;
  std::uint64_t edits_ = 0;
  Clock::time_point triedAt_{};
  bool slow_ = false;
};

}  // namespace platform::sheet
