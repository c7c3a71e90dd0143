#include "platform/sheet/archive.h"

#include "platform/sheet/package_faults.h"

#include <fcntl.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <set>
#include <vector>

namespace platform::sheet {
namespace {

// Memory that ran out is told as such, never as a fault of the file.
void throwWhenOutOfMemory(const zip_error_t* error) {
  const int code = zip_error_code_zip(error);
  if (code == ZIP_ER_MEMORY ||
      (code == ZIP_ER_ZLIB && zip_error_code_system(error) == Z_MEM_ERROR)) {
    throw std::bad_alloc();
  }
}

// Up to `size` bytes of an opened part into `into`: how many, 0 at the end. A fault of the
// part is told as `damaged` with what is wrong.
template <class Damaged>
std::size_t readPart(zip_file* file, char* into, std::size_t size, Damaged damaged) {
  const zip_int64_t got = zip_fread(file, into, size);
  if (got < 0) damaged(zip_file_strerror(file));
  return static_cast<std::size_t>(got);
}

}  // namespace

Archive::Archive(const std::filesystem::path& file, std::string fileName)
    : fileName_(fileName.empty() ? file.string() : std::move(fileName)) {
  std::error_code missing;
  if (!std::filesystem::is_regular_file(file, missing)) fail("does not exist");
  file_ = Descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  openFile();
}

Archive::Archive(int fd, std::string fileName) : fileName_(std::move(fileName)) {
  file_ = Descriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  openFile();
}

// The library reads the file through a stream of its own on the same descriptor; this
// archive reads it by offset, which leaves the stream's position alone.
void Archive::openFile() {
  if (file_.get() < 0) fail("cannot be read");
  if (fileSize() == 0) fail("is not a workbook: the file is empty");
  zip_error_t error;
  zip_error_init(&error);
  const int streamed = ::fcntl(file_.get(), F_DUPFD_CLOEXEC, 0);
  FILE* stream =
      streamed >= 0 && ::lseek(streamed, 0, SEEK_SET) == 0 ? ::fdopen(streamed, "rb") : nullptr;
  if (!stream && streamed >= 0) ::close(streamed);
  zip_source_t* source = stream ? zip_source_filep_create(stream, 0, -1, &error) : nullptr;
  if (stream && !source) std::fclose(stream);
  open(source, error);
}

Archive::Archive(std::string bytes, std::string fileName)
    : bytes_(std::move(bytes)), fileName_(std::move(fileName)) {
  if (bytes_.empty()) fail("is not a workbook: the file is empty");
  zip_error_t error;
  zip_error_init(&error);
  open(zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error), error);
}

void Archive::open(zip_source_t* source, zip_error_t& error) {
  if (source) zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  const int code = zip_error_code_zip(&error);
  zip_error_fini(&error);
  if (!zip_) {
    if (source) zip_source_free(source);
    if (code == ZIP_ER_MEMORY) throw std::bad_alloc();
    const bool unread =
        !source || code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_SEEK;
    if (unread) fail("cannot be read");
    fail(whyNoArchive(
        [this](std::uint64_t offset, std::size_t size) { return bytesAt(offset, size); },
        fileSize()));
  }
  const zip_int64_t count = zip_get_num_entries(zip_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    parts_.push_back(name ? name : "");
  }
  // A constructor that fails leaves no destructor to close the archive.
  try {
    checkParts();
  } catch (...) {
    zip_discard(zip_);
    throw;
  }
}

void Archive::checkParts() const {
  for (std::size_t i = 0; i < parts_.size(); ++i) checkPart(i);
  // Readers differ in which of two entries of one name they take.
  std::set<std::string_view> names;
  for (const std::string& part : parts_) {
    if (!names.insert(part).second) fail("has two parts named " + part);
  }
}

// A part that no reader can take as it stands, which a save could not copy either, fails
// now: one protected by a zip password, or one whose data run past the end of the file.
void Archive::checkPart(zip_uint64_t index) const {
  const std::string& name = parts_[index];
  zip_stat_t stat;
  if (zip_stat_index(zip_, index, 0, &stat) != 0) {
    throwWhenOutOfMemory(zip_get_error(zip_));
    fail("has a damaged part " + name);
  }
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
    fail("has a part protected by a zip password, which the spreadsheet programs do not read: " +
         name);
  }
  if (!(stat.valid & ZIP_STAT_COMP_SIZE) || stat.comp_size == 0) return;
  zip_file_t* file = zip_fopen_index(zip_, index, ZIP_FL_COMPRESSED);
  char last = 0;
  const bool whole = file &&
                     zip_fseek(file, static_cast<zip_int64_t>(stat.comp_size - 1), SEEK_SET) == 0 &&
                     zip_fread(file, &last, 1) == 1;
  if (file) zip_fclose(file);
  if (!whole) fail("has a damaged part " + name + " (its data run past the end of the file)");
}

std::uint64_t Archive::fileSize() const {
  if (file_.get() < 0) return bytes_.size();
  struct stat status {};
  return ::fstat(file_.get(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

std::string Archive::bytesAt(std::uint64_t offset, std::size_t size) const {
  if (file_.get() < 0) return offset < bytes_.size() ? bytes_.substr(offset, size) : std::string();
  return platform::bytesAt(file_.get(), offset, size);
}

Archive::~Archive() {
  if (zip_) zip_discard(zip_);
}

std::optional<std::string> Archive::find(std::string_view part) const {
  const zip_int64_t index = zip_name_locate(zip_, std::string(part).c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  return parts_[static_cast<std::size_t>(index)];
}

void Archive::failLacking(std::string_view part, const std::string& problem) const {
  std::string backslashed(part);
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  if (backslashed != part) {
    if (const auto stored = find(backslashed)) fail(backslashNamesProblem(*stored));
  }
  fail(problem);
}

std::string Archive::read(std::string_view part) const {
  PartStream stream(*this, part);
  std::string contents;
  contents.reserve(stream.claimedSize());
  char chunk[1 << 16];
  while (const std::size_t got = stream.read(chunk, sizeof chunk)) contents.append(chunk, got);
  return contents;
}

// Inflates a deflated or stored part from its raw bytes and checks what comes out against
// the part's checksum, as the archive library would, but in less than half its time: its
// inflating and its checksum took most of a large sheet's loading.
class PartStream::Inflater {
 public:
  explicit Inflater(const zip_stat_t& stat)
      : stored_(stat.comp_method == ZIP_CM_STORE), crc_(stat.crc) {
    isal_inflate_init(&state_);
    state_.crc_flag = ISAL_GZIP_NO_HDR;  // the checksum of zip and gzip alike
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Whether a part is read through an inflater: where it is deflated or stored, unencrypted.
  static bool reads(const zip_stat_t& stat) {
    const auto needed = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
    return (stat.valid & needed) == needed && stat.encryption_method == ZIP_EM_NONE &&
           (stat.comp_method == ZIP_CM_DEFLATE || stat.comp_method == ZIP_CM_STORE);
  }

  // Up to `size` inflated bytes into `into`, the raw bytes read from `file`: how many, 0 at
  // the end. A fault of the part is told as `damaged` with what is wrong.
  template <class Damaged>
  std::size_t read(zip_file* file, char* into, std::size_t size, Damaged damaged) {
    const std::size_t count =
        stored_ ? readStored(file, into, size, damaged) : inflateRaw(file, into, size, damaged);
    if (count == 0 && (stored_ ? storedCrc_ : state_.crc) != crc_) damaged("checksum error");
    return count;
  }

 private:
  template <class Damaged>
  std::size_t readStored(zip_file* file, char* into, std::size_t size, Damaged damaged) {
    const std::size_t count = readPart(file, into, size, damaged);
    storedCrc_ = crc32_gzip_refl(storedCrc_, reinterpret_cast<unsigned char*>(into), count);
    return count;
  }

  template <class Damaged>
  std::size_t inflateRaw(zip_file* file, char* into, std::size_t size, Damaged damaged) {
    state_.next_out = reinterpret_cast<std::uint8_t*>(into);
    state_.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
    const std::uint32_t room = state_.avail_out;
    while (state_.avail_out == room && state_.block_state != ISAL_BLOCK_FINISH) {
      if (state_.avail_in == 0) {
        const std::size_t got = readPart(file, raw_.data(), raw_.size(), damaged);
        if (got == 0) damaged("its deflated data end early");
        state_.next_in = reinterpret_cast<std::uint8_t*>(raw_.data());
        state_.avail_in = static_cast<std::uint32_t>(got);
      }
      if (isal_inflate(&state_) != ISAL_DECOMP_OK) damaged("its deflated data are not valid");
    }
    return room - state_.avail_out;
  }

  const bool stored_;
  const std::uint32_t crc_;
  std::uint32_t storedCrc_ = 0;
  inflate_state state_;
  std::array<char, 1 << 16> raw_;
};

PartStream::PartStream(const Archive& archive, std::string_view part, ReadingBudget* budget)
    : archive_(archive), name_(part), budget_(budget) {
  const zip_int64_t index = zip_name_locate(archive.zip_, name_.c_str(), ZIP_FL_NOCASE);
  if (index < 0) archive.failLacking(name_, "lacks the part " + name_);
  zip_stat_t stat;
  if (zip_stat_index(archive.zip_, index, 0, &stat) != 0) {
    throwWhenOutOfMemory(zip_get_error(archive.zip_));
    archive.fail("has a damaged part " + name_);
  }
  if (stat.valid & ZIP_STAT_SIZE) {
    if (stat.size > kMaxPartSize) archive.fail("has a part that inflates beyond 256 MiB: " + name_);
    if (budget_ && stat.size > budget_->inflatedLeft()) failBeyondBudget();
    claimed_ = stat.size;
  }
  const bool inflates = Inflater::reads(stat);
  file_.reset(zip_fopen_index(archive.zip_, index, inflates ? ZIP_FL_COMPRESSED : 0));
  if (!file_) {
    throwWhenOutOfMemory(zip_get_error(archive.zip_));
    archive.fail("has a part that cannot be unpacked: " + name_);
  }
  // The inflater's room is held while the part is read.
  if (inflates && budget_) budget_->take(sizeof(Inflater), "markup");
  if (inflates) inflater_ = std::make_unique<Inflater>(stat);
}

PartStream::~PartStream() {
  if (inflater_ && budget_) budget_->giveBack(sizeof(Inflater));
}

void PartStream::Closing::operator()(zip_file* file) const {
  zip_fclose(file);
}

void PartStream::failBeyondBudget() const {
  archive_.fail("has parts that together inflate beyond " +
                std::to_string(budget_->limits().inflated >> 20) + " MiB, counted up to " + name_);
}

void PartStream::checkRest() {
  char rest[1 << 16];
  while (read(rest, sizeof rest) != 0) {
  }
}

// Reads to the end, whatever the archive claims, but never beyond the limit.
std::size_t PartStream::read(char* into, std::size_t size) {
  const auto damaged = [this](const std::string& what) {
    throwWhenOutOfMemory(zip_file_get_error(file_.get()));
    archive_.fail("has a damaged part " + name_ + " (" + what + ")");
  };
  const std::size_t count = inflater_ ? inflater_->read(file_.get(), into, size, damaged)
                                      : readPart(file_.get(), into, size, damaged);
  inflated_ += count;
  if (inflated_ > kMaxPartSize) archive_.fail("has a part that inflates beyond 256 MiB: " + name_);
  if (budget_ && !budget_->inflate(count)) failBeyondBudget();
  return count;
}

ArchiveWriter::ArchiveWriter() {
  zip_error_t error;
  zip_error_init(&error);
  buffer_ = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer_) zip_ = zip_open_from_source(buffer_, ZIP_TRUNCATE, &error);
  if (!zip_) {
    if (buffer_) zip_source_free(buffer_);
    const bool outOfMemory = !buffer_ || zip_error_code_zip(&error) == ZIP_ER_MEMORY;
    const std::string problem = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (outOfMemory) throw std::bad_alloc();
    throw Failure("Cannot make an archive: " + problem);
  }
  zip_error_fini(&error);
  // The buffer outlives the archive, which hands over its bytes on closing.
  zip_source_keep(buffer_);
}

ArchiveWriter::~ArchiveWriter() {
  if (zip_) zip_discard(zip_);
  zip_source_free(buffer_);
}

void ArchiveWriter::fail(const std::string& what) {
  throwWhenOutOfMemory(zip_get_error(zip_));
  throw Failure("Cannot make the archive: " + what + ": " + zip_strerror(zip_));
}

void ArchiveWriter::copy(const Archive& source, const std::string& part) {
  // Found by its stored bytes: a name that is not UTF-8 is found by no lookup of the library.
  const auto stored = std::find(source.parts_.begin(), source.parts_.end(), part);
  const auto index = static_cast<zip_uint64_t>(stored - source.parts_.begin());
  zip_source_t* data =
      stored == source.parts_.end() ? nullptr : zip_source_zip(zip_, source.zip_, index, 0, 0, -1);
  if (!data) fail("cannot copy " + part);
  if (zip_file_add(zip_, part.c_str(), data, ZIP_FL_ENC_GUESS) < 0) {
    zip_source_free(data);
    fail("cannot copy " + part);
  }
}

void ArchiveWriter::add(const std::string& part, std::string contents) {
  contents_.push_back(std::move(contents));
  addHeld(part, contents_.back());
}

void ArchiveWriter::addHeld(const std::string& part, std::string_view contents) {
  zip_source_t* data = zip_source_buffer(zip_, contents.data(), contents.size(), 0);
  if (!data) fail("cannot add " + part);
  const zip_int64_t index = zip_file_add(zip_, part.c_str(), data, ZIP_FL_ENC_GUESS);
  if (index < 0) {
    zip_source_free(data);
    fail("cannot add " + part);
  }
  zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
}

std::string ArchiveWriter::close() {
  if (zip_close(zip_) != 0) fail("cannot finish it");
  zip_ = nullptr;
  zip_stat_t stat;
  std::string bytes;
  if (zip_source_stat(buffer_, &stat) != 0 || zip_source_open(buffer_) != 0) {
    throw Failure("Cannot read the archive made");
  }
  bytes.resize(stat.size);
  const zip_int64_t read = zip_source_read(buffer_, bytes.data(), bytes.size());
  zip_source_close(buffer_);
  if (read != static_cast<zip_int64_t>(bytes.size())) throw Failure("Cannot read the archive made");
  return bytes;
}

}  // namespace platform::sheet
