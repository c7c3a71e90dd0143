#include "platform/sheet/recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/runtime/failure.h"
#include "platform/runtime/file_saving.h"
#include "platform/runtime/held_file.h"
#include "platform/runtime/local_time.h"
#include "platform/runtime/user_data.h"
#include "platform/sheet/sheet.h"

namespace platform::sheet {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRecordEnd = ".lock";
constexpr std::string_view kTemporaryMark = ".writing";
constexpr std::size_t kLongestRecord = 1 << 16;
// The first line of a record; a record of another form is not read.
constexpr std::string_view kRecordForm = "Zendavo recovery record 2";
// A copy that failed is tried again at the next edit, or this much later.
constexpr auto kRetryAfter = std::chrono::seconds(10);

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

// The copy beside a record: the same name with the extension of the workbook (as nameOf
// names it, whichever link reached it).
fs::path copyFor(const fs::path& record, const std::string& workbook) {
  std::string extension = fs::path(workbook).extension().string();
  if (extension.size() < 2 || extension.size() > 16 || extension == kRecordEnd) extension = ".xlsx";
  fs::path copy = record;
  return copy.replace_extension(extension);
}

// A path on one line of a record: its backslashes and line ends escaped.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == '\n') out += '\\';
    out += c == '\n' ? 'n' : c;
  }
  return out;
}

std::string unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

// What a record says: who writes the copies, the workbook's file as it was read, the file
// offered where it is not the copy beside the record, and the workbook's name.
struct Record {
  ProcessMark writer;
  FileIdentity read;
  fs::path offered;
  std::string workbook;
};

std::string textOf(const Record& record) {
  const FileIdentity& read = record.read;
  std::ostringstream text;
  text << kRecordForm << '\n'
       << record.writer.line() << '\n'
       << read.device << ' ' << read.number << ' ' << read.size << ' ' << read.modifiedSeconds
       << ' ' << read.modifiedNanoseconds << ' ' << read.checksum << '\n'
       << escaped(record.offered.string()) << '\n'
       << escaped(record.workbook) << '\n';
  return text.str();
}

std::optional<Record> recordIn(const std::string& text) {
  std::istringstream in(text);
  std::string form, writer, read, offered, workbook, rest;
  if (!std::getline(in, form) || form != kRecordForm || !std::getline(in, writer) ||
      !std::getline(in, read) || !std::getline(in, offered) || !std::getline(in, workbook) ||
      std::getline(in, rest) || workbook.empty())
    return std::nullopt;
  Record record;
  const auto mark = ProcessMark::fromLine(writer);
  std::istringstream identity(read);
  FileIdentity& file = record.read;
  if (!mark ||
      !(identity >> file.device >> file.number >> file.size >> file.modifiedSeconds >>
        file.modifiedNanoseconds >> file.checksum) ||
      !identity.eof())
    return std::nullopt;
  record.writer = *mark;
  record.offered = unescaped(offered);
  record.workbook = unescaped(workbook);
  return record;
}

// Writes the record over what the file held, flushed to the disk: a record is whole before a
// copy stands beside it.
void writeRecord(int fd, const Record& record) {
  const std::string text = textOf(record);
  if (::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
      ::ftruncate(fd, static_cast<off_t>(text.size())) != 0 || ::fsync(fd) != 0)
    throw Failure(std::string("its record cannot be written: ") + std::strerror(errno));
}

// When a folder entry was last written, itself and not a link's target.
std::int64_t modifiedSeconds(const fs::path& entry) {
  struct stat status {};
  return ::lstat(entry.c_str(), &status) == 0 ? status.st_mtim.tv_sec : 0;
}

std::string writtenAt(const fs::path& entry) {
  return localTimeText(modifiedSeconds(entry), "%Y-%m-%d %H:%M");
}

bool standing(const fs::path& entry) {
  struct stat status {};
  return ::lstat(entry.c_str(), &status) == 0;
}

// What a copy that failed is told as; only inside a catch.
Failure copyFailed(const fs::path& workbook) {
  return Failure("No recovery copy of the workbook " + workbook.string() +
                 " could be written: " + currentFailure().what());
}

std::uint64_t editsOf(Workbook& book) {
  std::uint64_t edits = 0;
  for (int position = 1; position <= book.worksheetCount(); ++position)
    edits += cellStore(book.worksheet(position)).edits();
  return edits;
}

// A record and the copies beside it: "<stem>.lock" and "<stem><ext>".
struct Group {
  fs::path record;  // empty where there is none
  std::vector<fs::path> copies;
};

// "<key>-<unique>" of a name of the recovery folder, or nothing for a name of no copy or
// record (a temporary file among them).
std::optional<std::string> stemOf(const std::string& name) {
  constexpr std::size_t kKey = 16;
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || dot <= kKey + 1 || name[kKey] != '-' ||
      name.find(kTemporaryMark) != std::string::npos ||
      !std::all_of(name.begin(), name.begin() + kKey, [](char c) { return std::isxdigit(c); }))
    return std::nullopt;
  return name.substr(0, dot);
}

std::map<std::string, Group> groupsIn(const fs::path& folder) {
  std::map<std::string, Group> groups;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const auto stem = stemOf(name);
    if (!stem) continue;
    Group& group = groups[*stem];
    if (name == *stem + std::string(kRecordEnd))
      group.record = entry.path();
    else
      group.copies.push_back(entry.path());
  }
  return groups;
}

// What a group's record tells.
struct Examined {
  Descriptor lock;  // open on the record, its advisory lock held where it was taken
  Liveness writer = Liveness::Ended;
  std::optional<Record> record;
  std::string problem;  // why it tells nothing: "its record is not a plain file"
  bool gone = false;    // it went or was replaced meanwhile
};

// Opens a record without following a link or waiting on a pipe, and tells whether its writer
// still runs. A record that cannot be read was not written by a program that runs: this
// program writes each record whole as it makes it. An empty one may be being made, and
// where the file system keeps no advisory locks nothing tells whether its writer runs.
Examined examine(const fs::path& file) {
  Examined found;
  found.lock =
      Descriptor(::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  const int fd = found.lock.get();
  if (fd < 0) {
    found.gone = errno == ENOENT;
    found.problem = errno == ELOOP
                        ? "its record is a symbolic link"
                        : std::string("its record cannot be read: ") + std::strerror(errno);
    return found;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    found.problem = "its record is not a plain file";
    return found;
  }
  const std::string text = bytesAt(fd, 0, kLongestRecord);
  found.record = recordIn(text);
  found.writer = holderOf(fd, [&]() -> std::optional<ProcessMark> {
    if (!found.record) return std::nullopt;
    return found.record->writer;
  });
  if (!stillNamed(fd, file)) found.gone = true;
  if (found.record || (text.empty() && found.writer == Liveness::Unknown)) return found;
  found.problem = text.empty() ? "its record is empty" : "its record is of another form";
  if (found.writer == Liveness::Unknown) found.writer = Liveness::Ended;
  return found;
}

// A copy that a program which no longer runs left (or one whose program runs where this
// process cannot tell), for this workbook, with its record held.
struct LeftCopy {
  Examined examined;
  fs::path record;
  std::vector<fs::path> files;  // the file offered first, or those set aside
  bool ofItsOwn = false;        // the file offered has a name of its own beside the workbook
};

// The file that a group offers: the copy beside its record, or where there is none yet the
// file that its record names; empty where neither stands.
fs::path offeredBy(const Group& group, const Record& record) {
  const fs::path copy = copyFor(group.record, record.workbook);
  if (standing(copy)) return copy;
  if (!record.offered.empty() && standing(record.offered)) return record.offered;
  return {};
}

// Goes through the recovery folder: the copies of `workbook` that programs which no longer
// run left, newest first. On the way, what programs that no longer run left of no use goes:
// a record that stands beside no copy, and the temporary files of their copies.
std::vector<LeftCopy> leftCopiesOf(const std::string& workbook) {
  const fs::path folder = recoveryFolder();
  const std::string key = keyOf(workbook) + "-";
  std::vector<LeftCopy> left;
  std::set<std::string> writing;  // the stems of copies whose program runs, or may
  for (auto& [stem, group] : groupsIn(folder)) {
    const bool ours = stem.starts_with(key);
    if (group.record.empty()) {
      if (ours) {
        Examined missing;
        missing.problem = "its record is missing";
        left.push_back({std::move(missing), {}, group.copies});
      }
      continue;
    }
    Examined examined = examine(group.record);
    if (examined.gone || examined.writer != Liveness::Ended) writing.insert(stem);
    if (examined.gone || examined.writer == Liveness::Running ||
        (examined.writer == Liveness::Unknown && !examined.record))
      continue;
    const Record* record = examined.record ? &*examined.record : nullptr;
    const fs::path offered = record ? offeredBy(group, *record) : fs::path();
    if (offered.empty() && (record || group.copies.empty())) {
      // Ended before its first copy, or its file went.
      if (examined.writer == Liveness::Ended) ::unlink(group.record.c_str());
      continue;
    }
    if (!ours || (record && record->workbook != workbook)) continue;
    const bool ofItsOwn = record && offered == record->offered;
    std::vector<fs::path> files = record ? std::vector{offered} : group.copies;
    left.push_back({std::move(examined), group.record, std::move(files), ofItsOwn});
  }
  removeStaleTemporaries(
      folder,
      [&](std::string_view saved) {
        const auto stem = stemOf(std::string(saved));
        return stem && !writing.count(*stem);
      },
      kTemporaryMark);
  std::stable_sort(left.begin(), left.end(), [](const LeftCopy& a, const LeftCopy& b) {
    return modifiedSeconds(a.files.front()) > modifiedSeconds(b.files.front());
  });
  return left;
}

void removeRecord(const LeftCopy& copy) {
  if (!copy.record.empty()) ::unlink(copy.record.c_str());
}

// A copy opened to be read: without following a link or waiting on a pipe, a plain file
// within what a workbook may take. Where it is none, what it is.
struct OpenedCopy {
  Descriptor fd;
  std::string problem;  // "it is a symbolic link"
};

OpenedCopy openCopy(const fs::path& file) {
  OpenedCopy opened;
  opened.fd =
      Descriptor(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (opened.fd.get() < 0) {
    opened.problem = errno == ELOOP ? "it is a symbolic link"
                                    : std::string("it cannot be read: ") + std::strerror(errno);
  } else if (::fstat(opened.fd.get(), &status) != 0) {
    opened.problem = std::string("it cannot be read: ") + std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    opened.problem = "it is a folder";
  } else if (!S_ISREG(status.st_mode)) {
    opened.problem = "it is not a plain file";
  } else if (status.st_size == 0) {
    opened.problem = "it is empty";
  } else if (static_cast<std::uint64_t>(status.st_size) > ReadingLimits{}.inflated) {
    opened.problem = "it is larger than a workbook that can be read";
  }
  return opened;
}

std::string aboutCopy(const fs::path& workbook, const fs::path& file) {
  return "A recovery copy of your changes to the workbook " + workbook.string() + ", written on " +
         writtenAt(file) + ",";
}

// Whether a folder entry is a plain file without a byte.
bool holdsNothing(const fs::path& entry) {
  struct stat status {};
  return ::lstat(entry.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0;
}

// A copy that cannot be used goes out of the way: a name of its own in the recovery folder,
// so that it is never offered again; one that holds nothing goes. The engineer is told.
void setAside(const fs::path& file, bool ofItsOwn, const std::string& problem,
              const fs::path& workbook, const std::function<void(const std::string&)>& tell) {
  const std::string what = aboutCopy(workbook, file) + " could not be used: " + problem + ".";
  if (holdsNothing(file) && ::unlink(file.c_str()) == 0)
    return tell(what + " It held nothing, and was removed.");
  if (ofItsOwn) return tell(what + " It is kept as " + file.string());
  try {
    const fs::path kept = renameToNewName(
        file, notedNames(madeRecoveryFolder(), workbook, "Zendavo unusable recovery"));
    tell(what + " It is kept as " + kept.string());
  } catch (...) {
    tell(what + " It could not be set aside (" + currentFailure().what() + ") and stays as " +
         file.string());
  }
}

std::string question(const fs::path& workbook, const fs::path& copy) {
  return "Zendavo ended without saving your changes to the workbook " + workbook.string() +
         ". A recovery copy of them was written on " + writtenAt(copy) +
         ".\n\nContinue from the recovered version? With No the workbook opens as it was "
         "saved, and the recovered version is kept beside it.";
}

// A copy whose program runs on another computer, or where this process cannot see it: the
// engineer knows whether it still runs there.
std::string questionAboutAnother(const fs::path& workbook, const fs::path& copy,
                                 const ProcessMark& writer) {
  const std::string wrote = "Zendavo on the computer " + writer.host +
                            " wrote a recovery copy of your changes to the workbook ";
  return wrote + workbook.string() + " on " + writtenAt(copy) +
         ", and this computer cannot tell whether that Zendavo still runs.\n\nContinue from "
         "the recovered version? Answer No while it may still run: the workbook then opens as "
         "it was saved, and the copy is left to it.";
}

// The question about a copy whose program ended, or runs where this process cannot tell.
std::string questionAbout(const LeftCopy& copy, const fs::path& workbook) {
  const fs::path& file = copy.files.front();
  if (copy.examined.writer == Liveness::Unknown)
    return questionAboutAnother(workbook, file, copy.examined.record->writer);
  return question(workbook, file);
}

// Why reading a copy as a workbook failed ("it is not a zip archive"); empty where it did not.
std::string whyUnreadable(const std::function<void()>& read) {
  try {
    read();
    return {};
  } catch (const UnreadableWorkbook& unreadable) {
    return "it " + unreadable.problem();
  } catch (...) {
    return currentFailure().what();
  }
}

// The copies of a left copy, taken over by this process: its record now names this process.
std::unique_ptr<RecoveryCopy> takenOver(LeftCopy& copy, const std::string& workbook) {
  Record taken = *copy.examined.record;
  taken.writer = ProcessMark::ofThisProcess();
  try {
    writeRecord(copy.examined.lock.get(), taken);
  } catch (const Failure&) {
    // Where advisory locks are kept they tell other programs that this one holds it.
  }
  return std::make_unique<RecoveryCopy>(workbook, taken.read, copy.record,
                                        std::move(copy.examined.lock));
}

// The copy goes beside the workbook, or where that folder cannot be written into the
// recovery folder, under a name that says what it is; the engineer is told where. A file of
// its own stays where it is.
void keepBeside(LeftCopy& copy, int fd, const fs::path& workbook,
                const std::function<void(const std::string&)>& tell) {
  const fs::path& file = copy.files.front();
  const std::string what = "The recovered version of the workbook " + workbook.string() +
                           ", written on " + writtenAt(file) + ",";
  if (copy.ofItsOwn) {
    removeRecord(copy);
    return tell(what + " is kept as " + file.string());
  }
  std::string why;
  for (const bool beside : {true, false}) {
    try {
      const fs::path folder = beside ? workbook.parent_path() : madeRecoveryFolder();
      const auto bytes = [fd](std::ostream& out) {
        const int error =
            ::lseek(fd, 0, SEEK_SET) != 0
                ? errno
                : readToEnd(fd, [&](const char* data, std::size_t size) {
                    return out.write(data, static_cast<std::streamsize>(size)) ? 0 : EIO;
                  });
        if (error != 0)
          throw Failure(std::string("the recovery copy cannot be read: ") + std::strerror(error));
      };
      const fs::path kept =
          saveNewFile(notedNames(folder, workbook, "Zendavo recovery"), bytes, SaveRules()).file;
      ::unlink(file.c_str());
      removeRecord(copy);
      return tell(what + " is kept as " + kept.string());
    } catch (...) {
      why += "\n" + std::string(currentFailure().what());
    }
  }
  tell(what + " could not be kept under a name of its own:" + why + "\nIt stays as " +
       file.string() + " and is offered again at the next start.");
}

}  // namespace

std::vector<const CellStore*> WorkbookState::cells() const {
  std::vector<const CellStore*> stores;
  for (const CellStore& sheet : sheets) stores.push_back(&sheet);
  return stores;
}

std::string WorkbookState::write() {
  return file.write(cells(), path);
}

void WorkbookState::check(const std::string& writtenBack) const {
  checkWritten(cells(), writtenBack, path.string());
}

RecoveryCopy::RecoveryCopy(const fs::path& workbook, const FileIdentity& read)
    : workbook_(nameOf(workbook)), read_(read) {}

RecoveryCopy::RecoveryCopy(std::string workbook, const FileIdentity& read, fs::path record,
                           Descriptor lock)
    : workbook_(std::move(workbook)),
      read_(read),
      record_(std::move(record)),
      copy_(copyFor(record_, workbook_)),
      lock_(std::move(lock)) {}

std::unique_ptr<RecoveryCopy> RecoveryCopy::offering(const fs::path& workbook,
                                                     const FileIdentity& read,
                                                     const fs::path& file) {
  auto copy = std::make_unique<RecoveryCopy>(workbook, read);
  copy->makeRecord(fs::absolute(file));
  return copy;
}

RecoveryCopy::~RecoveryCopy() {
  if (writer_.valid()) writer_.wait();
}

void RecoveryCopy::makeRecord(const fs::path& offered) {
  const fs::path folder = madeRecoveryFolder();
  std::string file = (folder / (keyOf(workbook_) + "-XXXXXX" + std::string(kRecordEnd))).string();
  Descriptor fd(::mkostemps(file.data(), static_cast<int>(kRecordEnd.size()), O_CLOEXEC));
  if (fd.get() < 0)
    throw Failure("no recovery copy can be made in " + folder.string() + ": " +
                  std::strerror(errno));
  // Where the file system keeps no advisory locks, the record's mark of this process tells.
  takeAdvisoryLock(fd.get());
  try {
    writeRecord(fd.get(), {ProcessMark::ofThisProcess(), read_, offered, workbook_});
  } catch (...) {
    ::unlink(file.c_str());
    throw;
  }
  record_ = file;
  copy_ = copyFor(record_, workbook_);
  lock_ = std::move(fd);
}

bool RecoveryCopy::due(std::uint64_t edits) const {
  return edits != edits_ && (edits != failedEdits_ || failedAt_ == Clock::time_point{} ||
                             Clock::now() - failedAt_ >= kRetryAfter);
}

void RecoveryCopy::write(std::unique_ptr<WorkbookState> state) {
  state_ = std::move(state);
  const auto work = [this, state = state_.get()] { writeNow(*state); };
  try {
    writer_ = std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    writer_ = std::async(std::launch::deferred, work);  // written when finished
  }
}

void RecoveryCopy::writeNow(WorkbookState& state) {
  if (lock_.get() < 0) makeRecord({});
  const std::string bytes = state.write();
  SaveRules rules;
  rules.temporaryMark = std::string(kTemporaryMark);
  rules.check = [&state](const std::string& writtenBack) { state.check(writtenBack); };
  saveFile(
      copy_, [&](std::ostream& out) { out << bytes; }, rules);
}

bool RecoveryCopy::writing() const {
  return writer_.valid() &&
         writer_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
}

void RecoveryCopy::finish() {
  if (!writer_.valid()) return;
  // The state goes here, on the thread that made it and shares its cells.
  const std::unique_ptr<WorkbookState> state = std::move(state_);
  try {
    writer_.get();
  } catch (...) {
    failedEdits_ = state->edits;
    failedAt_ = Clock::now();
    throw currentFailure();
  }
  edits_ = state->edits;
}

void RecoveryCopy::remove() {
  try {
    finish();
  } catch (const Failure&) {
    // What could not be written goes with the copy.
  }
  if (lock_.get() < 0) return;
  std::error_code ignored;
  fs::remove(copy_, ignored);
  const std::string copyName = copy_.filename().string();
  removeStaleTemporaries(
      copy_.parent_path(), [&](std::string_view name) { return name == copyName; }, kTemporaryMark);
  fs::remove(record_, ignored);
  lock_ = Descriptor();
}

std::unique_ptr<Workbook> Workbook::loadRecovering(
    const fs::path& file, const std::function<void(const std::string&)>& tell,
    const std::function<bool(const std::string&)>& ask) {
  const std::string name = nameOf(file);
  std::unique_ptr<Workbook> book;
  for (LeftCopy& left : leftCopiesOf(name)) {
    if (!left.examined.problem.empty()) {
      for (const fs::path& copy : left.files)
        setAside(copy, false, left.examined.problem, file, tell);
      removeRecord(left);
      continue;
    }
    const bool elsewhere = left.examined.writer == Liveness::Unknown;
    if (book && elsewhere) continue;
    OpenedCopy opened = openCopy(left.files.front());
    std::unique_ptr<Workbook> recovered;
    if (opened.problem.empty() && !book) {
      opened.problem = whyUnreadable(
          [&] { recovered = loadOpened(opened.fd.get(), left.files.front().string()); });
    }
    if (!opened.problem.empty()) {
      if (elsewhere) continue;  // left to its program, which may still write it
      setAside(left.files.front(), left.ofItsOwn, opened.problem, file, tell);
      removeRecord(left);
    } else if (!book && ask(questionAbout(left, file))) {
      book = std::move(recovered);
      book->path_ = file;
      book->read_ = left.examined.record->read;
      book->recovered_ = true;
      book->recovery_ = takenOver(left, name);
      book->recovery_->holds(editsOf(*book));
    } else if (!elsewhere) {
      keepBeside(left, opened.fd.get(), file, tell);
    }
  }
  return book ? std::move(book) : load(file);
}

std::unique_ptr<WorkbookState> Workbook::state() const {
  auto state = std::make_unique<WorkbookState>();
  state->file = *file_;
  state->path = path_;
  for (const auto& sheet : worksheets_) {
    state->sheets.push_back(cellStore(*sheet));
    state->edits += state->sheets.back().edits();
  }
  return state;
}

void Workbook::keepRecoveryCopy() {
  if (path_.empty()) return;
  try {
    if (recovery_ && recovery_->writing()) return;
    if (recovery_) recovery_->finish();
    if (!changed()) return;
    if (!recovery_) recovery_ = std::make_unique<RecoveryCopy>(path_, read_);
    if (recovery_->due(editsOf(*this))) recovery_->write(state());
  } catch (...) {
    throw copyFailed(path_);
  }
}

void Workbook::finishRecoveryCopy() {
  try {
    if (recovery_) recovery_->finish();
  } catch (...) {
    throw copyFailed(path_);
  }
}

bool Workbook::writingRecoveryCopy() const {
  return recovery_ && recovery_->writing();
}

RecoveryFile Workbook::saveAsRecovery(const std::function<fs::path(int)>& nameFor) {
  const fs::path original = path_;
  const FileIdentity read = read_;
  RecoveryFile saved{saveAsNew(nameFor), {}};
  try {
    recovery_ = RecoveryCopy::offering(original, read, saved.file);
    recovery_->holds(editsOf(*this));
  } catch (...) {
    saved.notOffered = currentFailure().what();
  }
  return saved;
}

void Workbook::dropRecoveryCopy() {
  if (!recovery_) return;
  recovery_->remove();
  recovery_.reset();
}

}  // namespace platform::sheet
