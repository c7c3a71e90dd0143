#include "platform/sheet/recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/runtime/descriptor.h"
#include "platform/runtime/failure.h"
#include "platform/runtime/file_saving.h"
#include "platform/runtime/local_time.h"
#include "platform/runtime/user_data.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/sheet.h"
#include "platform/sheet/workbook_file.h"

namespace platform::sheet {
namespace {

namespace fs = std::filesystem;

// A copy that takes longer than this is taken at most once a minute, so that the engineer
// is not kept waiting by a large workbook's copies.
constexpr auto kSlowCopy = std::chrono::milliseconds(500);
constexpr auto kSlowCopiesEvery = std::chrono::minutes(1);
constexpr std::string_view kLockEnd = ".lock";
constexpr std::size_t kLongestRecord = 1 << 16;

// The workbook as one name, whichever path reached it.
std::string nameOf(const fs::path& workbook) {
  std::error_code error;
  const fs::path absolute = fs::absolute(workbook, error);
  const fs::path canonical = fs::weakly_canonical(absolute, error);
  return (error ? absolute : canonical).string();
}

// The first part of the names of a workbook's copies: a hash of its name (64-bit FNV-1a).
std::string keyOf(const std::string& name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  char key[17];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
  return key;
}

// The copy that a lock file stands for: the same name with the extension of the workbook
// (as nameOf names it, whichever link reached it).
fs::path copyFor(const fs::path& lockFile, const std::string& workbook) {
  const std::string extension = fs::path(workbook).extension().string();
  fs::path copy = lockFile;
  return copy.replace_extension(extension.size() <= 16 ? extension : ".xlsx");
}

// What a lock file says: the file as the workbook read it, then the workbook's name.
std::string recordOf(const std::string& workbook, const FileIdentity& read) {
  std::ostringstream record;
  record << read.device << ' ' << read.number << ' ' << read.size << ' ' << read.modifiedSeconds
         << ' ' << read.modifiedNanoseconds << ' ' << read.checksum << '\n'
         << workbook;
  return record.str();
}

struct Record {
  std::string workbook;
  FileIdentity read;
};

std::optional<Record> recordIn(const std::string& text) {
  std::istringstream in(text);
  Record record;
  FileIdentity& read = record.read;
  if (!(in >> read.device >> read.number >> read.size >> read.modifiedSeconds >>
        read.modifiedNanoseconds >> read.checksum) ||
      in.get() != '\n')
    return std::nullopt;
  std::getline(in, record.workbook, '\0');
  return record;
}

bool writeAll(int fd, const std::string& bytes) {
  return ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
}

std::int64_t modifiedSeconds(const fs::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? status.st_mtim.tv_sec : 0;
}

std::uint64_t editsOf(Workbook& book) {
  std::uint64_t edits = 0;
  for (int position = 1; position <= book.worksheetCount(); ++position)
    edits += cellStore(book.worksheet(position)).edits();
  return edits;
}

}  // namespace

std::unique_ptr<RecoveryCopy> RecoveryCopy::make(const fs::path& workbook,
                                                 const FileIdentity& read) {
  const std::string name = nameOf(workbook);
  std::string lockFile = (madeRecoveryFolder() / (keyOf(name) + "-XXXXXX.lock")).string();
  const int fd = ::mkostemps(lockFile.data(), static_cast<int>(kLockEnd.size()), O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !writeAll(fd, recordOf(name, read))) {
    const int error = errno;
    if (fd >= 0) {
      ::unlink(lockFile.c_str());
      ::close(fd);
    }
    throw Failure("no recovery copy can be made in " + recoveryFolder().string() + ": " +
                  std::strerror(error));
  }
  return std::unique_ptr<RecoveryCopy>(
      new RecoveryCopy(lockFile, copyFor(lockFile, name), fd, read));
}

std::vector<std::unique_ptr<RecoveryCopy>> RecoveryCopy::leftFor(const fs::path& workbook) {
  const std::string name = nameOf(workbook);
  const std::string start = keyOf(name) + "-";
  std::vector<std::unique_ptr<RecoveryCopy>> left;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(recoveryFolder(), error)) {
    const fs::path& lockFile = entry.path();
    const std::string entryName = lockFile.filename().string();
    if (!entryName.starts_with(start) || !entryName.ends_with(kLockEnd)) continue;
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    const auto record = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, lockFile)
                            ? recordIn(bytesAt(fd, 0, kLongestRecord))
                            : std::nullopt;
    const fs::path copy = copyFor(lockFile, name);
    std::error_code unseen;
    const bool ours = record && record->workbook == name;
    const bool copied = ours && fs::exists(copy, unseen);
    if (ours && !copied && !unseen) ::unlink(lockFile.c_str());  // ended before its first copy
    if (!copied) {
      ::close(fd);
      continue;
    }
    left.push_back(
        std::unique_ptr<RecoveryCopy>(new RecoveryCopy(lockFile, copy, fd, record->read)));
  }
  std::stable_sort(left.begin(), left.end(), [](const auto& a, const auto& b) {
    return modifiedSeconds(a->file()) > modifiedSeconds(b->file());
  });
  return left;
}

RecoveryCopy::~RecoveryCopy() {
  if (fd_ >= 0) ::close(fd_);
}

std::string RecoveryCopy::writtenAt() const {
  return localTimeText(modifiedSeconds(copy_), "%Y-%m-%d %H:%M");
}

bool RecoveryCopy::due(std::uint64_t edits) const {
  return edits != edits_ && (!slow_ || Clock::now() - triedAt_ >= kSlowCopiesEvery);
}

void RecoveryCopy::write(std::uint64_t edits, const std::function<std::string()>& contents,
                         const std::function<void(const std::string&)>& check) {
  const auto started = Clock::now();
  triedAt_ = started;
  slow_ = true;  // a copy that fails is tried again a minute later
  const std::string bytes = contents();
  SaveRules rules;
  rules.check = check;
  saveFile(
      copy_, [&](std::ostream& out) { out << bytes; }, rules);
  edits_ = edits;
  slow_ = Clock::now() - started > kSlowCopy;
}

void RecoveryCopy::remove() {
  std::error_code ignored;
  fs::remove(copy_, ignored);
  const std::string copyName = copy_.filename().string();
  removeStaleTemporaries(
      copy_.parent_path(), [&](std::string_view name) { return name == copyName; },
      SaveRules().temporaryMark);
  fs::remove(lockFile_, ignored);
}

namespace {

std::string question(const fs::path& workbook, const RecoveryCopy& copy) {
  return "Zendavo ended without saving your changes to the workbook " + workbook.string() +
         ". A recovery copy of them was written on " + copy.writtenAt() +
         ".\n\nContinue from the recovered version? With No the workbook opens as it was "
         "saved, and the recovered version is kept beside it.";
}

// The copy goes beside the workbook, or where that folder cannot be written into the
// recovery folder, under a name that says what it is; the engineer is told where.
void keepBeside(RecoveryCopy& copy, const fs::path& workbook,
                const std::function<void(const std::string&)>& tell) {
  const std::string what = "The recovered version of the workbook " + workbook.string() +
                           ", written on " + copy.writtenAt() + ",";
  std::string why;
  for (const bool beside : {true, false}) {
    try {
      const fs::path folder = beside ? workbook.parent_path() : madeRecoveryFolder();
      std::ifstream in(copy.file(), std::ios::binary);
      const fs::path kept = saveNewFile(
                                notedNames(folder, workbook, "Zendavo recovery"),
                                [&](std::ostream& out) { out << in.rdbuf(); }, SaveRules())
                                .file;
      copy.remove();
      tell(what + " is kept as " + kept.string());
      return;
    } catch (...) {
      why += "\n" + std::string(currentFailure().what());
    }
  }
  tell(what + " could not be kept under a name of its own:" + why + "\nIt stays as " +
       copy.file().string() + " and is offered again at the next start.");
}

}  // namespace

std::unique_ptr<Workbook> Workbook::loadRecovering(
    const fs::path& file, const std::function<void(const std::string&)>& tell,
    const std::function<bool(const std::string&)>& ask) {
  std::unique_ptr<Workbook> book;
  for (std::unique_ptr<RecoveryCopy>& copy : RecoveryCopy::leftFor(file)) {
    if (!book && ask(question(file, *copy))) {
      book = load(copy->file());
      book->path_ = file;
      book->read_ = copy->workbookAsRead();
      book->recovered_ = true;
      copy->holds(editsOf(*book));
      book->recovery_ = std::move(copy);
    } else {
      keepBeside(*copy, file, tell);
    }
  }
  return book ? std::move(book) : load(file);
}

void Workbook::keepRecoveryCopy() {
  if (path_.empty() || !changed()) return;
  const std::uint64_t edits = editsOf(*this);
  if (recovery_ && !recovery_->due(edits)) return;
  try {
    if (!recovery_) recovery_ = RecoveryCopy::make(path_, read_);
    recovery_->write(
        edits, [this] { return file_->write(*this, path_); },
        [this](const std::string& writtenBack) { checkWritten(writtenBack); });
  } catch (...) {
    throw Failure("No recovery copy of the workbook " + path_.string() +
                  " could be written: " + currentFailure().what());
  }
}

void Workbook::dropRecoveryCopy() {
  if (!recovery_) return;
  recovery_->remove();
  recovery_.reset();
}

}  // namespace platform::sheet
