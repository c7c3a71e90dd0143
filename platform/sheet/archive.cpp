#include "platform/sheet/archive.h"

#include <zip.h>

namespace platform::sheet {
namespace {

std::string errorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

Archive::Archive(std::string bytes, std::string fileName)
    : bytes_(std::move(bytes)), fileName_(std::move(fileName)) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
  if (source) zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!zip_) {
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    fail("is not a zip archive");
  }
  zip_error_fini(&error);
  const zip_int64_t count = zip_get_num_entries(zip_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    parts_.push_back(name ? name : "");
  }
}

Archive::~Archive() {
  if (zip_) zip_discard(zip_);
}

std::optional<std::string> Archive::find(std::string_view part) const {
  const zip_int64_t index = zip_name_locate(zip_, std::string(part).c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  return parts_[static_cast<std::size_t>(index)];
}

std::string Archive::read(std::string_view part) const {
  const std::string name(part);
  const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) fail("lacks the part " + name);
  zip_stat_t stat;
  if (zip_stat_index(zip_, index, 0, &stat) != 0) fail("has a damaged part " + name);
  const auto tooLarge = [&] { fail("has a part that inflates beyond 256 MiB: " + name); };
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > kMaxPartSize) tooLarge();
  zip_file_t* file = zip_fopen_index(zip_, index, 0);
  if (!file) fail("has a part that cannot be unpacked: " + name);
  // Read to the end, whatever the header claims, but never beyond the limit.
  std::string contents((stat.valid & ZIP_STAT_SIZE) ? stat.size : 0, '\0');
  std::size_t filled = 0;
  char more[1 << 16];
  zip_int64_t got = 0;
  while (filled <= kMaxPartSize) {
    const bool inPlace = filled < contents.size();
    got = inPlace ? zip_fread(file, contents.data() + filled, contents.size() - filled)
                  : zip_fread(file, more, sizeof more);
    if (got <= 0) break;
    if (!inPlace) contents.append(more, static_cast<std::size_t>(got));
    filled += static_cast<std::size_t>(got);
  }
  const std::string problem = got < 0 ? zip_file_strerror(file) : "";
  zip_fclose(file);
  if (filled > kMaxPartSize) tooLarge();
  if (got < 0) fail("has a damaged part " + name + " (" + problem + ")");
  contents.resize(filled);
  return contents;
}

ArchiveWriter::ArchiveWriter(const std::filesystem::path& file) : file_(file) {
  int code = 0;
  zip_ = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip_) throw Failure("Cannot write " + file.string() + ": " + errorText(code));
}

ArchiveWriter::~ArchiveWriter() {
  if (zip_) zip_discard(zip_);
}

void ArchiveWriter::fail(const std::string& what) {
  throw Failure("Cannot write " + file_.string() + ": " + what + ": " + zip_strerror(zip_));
}

void ArchiveWriter::copy(const Archive& source, const std::string& part) {
  const zip_int64_t index = zip_name_locate(source.zip_, part.c_str(), ZIP_FL_ENC_RAW);
  zip_source_t* data = index < 0 ? nullptr : zip_source_zip(zip_, source.zip_, index, 0, 0, -1);
  if (!data) fail("cannot copy " + part);
  if (zip_file_add(zip_, part.c_str(), data, ZIP_FL_ENC_GUESS) < 0) {
    zip_source_free(data);
    fail("cannot copy " + part);
  }
}

void ArchiveWriter::add(const std::string& part, std::string contents) {
  contents_.push_back(std::move(contents));
  const std::string& kept = contents_.back();
  zip_source_t* data = zip_source_buffer(zip_, kept.data(), kept.size(), 0);
  if (!data) fail("cannot add " + part);
  const zip_int64_t index = zip_file_add(zip_, part.c_str(), data, ZIP_FL_ENC_GUESS);
  if (index < 0) {
    zip_source_free(data);
    fail("cannot add " + part);
  }
  zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
}

void ArchiveWriter::close() {
  if (zip_close(zip_) != 0) fail("cannot finish the file");
  zip_ = nullptr;
}

}  // namespace platform::sheet
