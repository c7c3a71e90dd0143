#include "platform/sheet/xml_encoding.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/sheet/xml_plain.h"

namespace platform::sheet {
namespace {

// UTF-16 is read this many bytes at a time.
constexpr std::size_t kUnitBytes = std::size_t{1} << 16;
// The first piece of a text holds this much where the text does: its declaration whole.
constexpr std::size_t kDeclarationBytes = 256;

// What the first bytes of a part tell of UTF-16: its byte order, and the bytes of its byte
// order mark. Without a mark, the "<?" that opens a declaration, in 16 bits.
struct Utf16Start {
  bool bigEndian;
  std::size_t mark;
};
std::optional<Utf16Start> utf16Start(std::string_view head) {
  if (head.starts_with("\xFF\xFE")) return Utf16Start{false, 2};
  if (head.starts_with("\xFE\xFF")) return Utf16Start{true, 2};
  if (head.starts_with(std::string_view("<\0?\0", 4))) return Utf16Start{false, 0};
  if (head.starts_with(std::string_view("\0<\0?", 4))) return Utf16Start{true, 0};
  return std::nullopt;
}

// Whether the first bytes of a part are UTF-32's: its byte order mark, or the "<" that opens
// the part, in 32 bits. Its mark in little-endian order starts as UTF-16's does.
bool utf32Start(std::string_view head) {
  for (const std::string_view start :
       {std::string_view("\xFF\xFE\0\0", 4), std::string_view("\0\0\xFE\xFF", 4),
        std::string_view("<\0\0\0", 4), std::string_view("\0\0\0<", 4)}) {
    if (head.starts_with(start)) return true;
  }
  return false;
}

// Where the encoding that the declaration at the start of `text` names stands, or nothing
// where the text holds no whole declaration naming one.
std::optional<Span> declaredEncoding(std::string_view text) {
  const std::size_t mark = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const std::string_view rest = text.substr(mark);
  if (rest.size() < 6 || !rest.starts_with("<?xml") || !xml::isBlank(rest[5])) return std::nullopt;
  const std::string_view declaration = rest.substr(0, rest.find("?>"));
  if (declaration.size() == rest.size()) return std::nullopt;
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return std::nullopt;
  at = xml::blanksEnd(declaration, at + 8);
  if (at == declaration.size() || declaration[at] != '=') return std::nullopt;
  at = xml::blanksEnd(declaration, at + 1);
  if (at == declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
    return std::nullopt;
  }
  const std::size_t end = declaration.find(declaration[at], at + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return Span{mark + at + 1, mark + end};
}

// UTF-8 and UTF-16 by any of their names, in any letter case.
bool readable(std::string_view encoding) {
  std::string name;
  for (char c : encoding) {
    if (c != '-' && c != '_')
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name == "utf8" || name == "utf16" || name == "utf16le" || name == "utf16be";
}

void checkDeclaration(std::string_view start) {
  const auto value = declaredEncoding(start);
  if (!value) return;
  const std::string_view name = start.substr(value->begin, value->end - value->begin);
  if (!readable(name)) throw ForeignEncoding(name);
}

}  // namespace

Utf8Text::Utf8Text(XmlScanner::Source bytes, ReadingBudget* budget)
    : bytes_(std::move(bytes)), budget_(budget) {}

Utf8Text::~Utf8Text() {
  if (budget_) budget_->giveBack(taken_);
}

std::size_t Utf8Text::read(char* room, std::size_t size) {
  if (!started_) return start(room, size);
  return utf16_ ? readConverted(room, size) : bytes_(room, size);
}

// The first bytes tell the encoding: read into the room, they are handed over as they are or
// converted from there.
std::size_t Utf8Text::start(char* room, std::size_t size) {
  started_ = true;
  const std::size_t first = std::min(size, kUnitBytes);
  std::size_t got = 0;
  while (got < std::min(first, kDeclarationBytes)) {
    const std::size_t more = bytes_(room + got, first - got);
    if (more == 0) break;
    got += more;
  }
  if (utf32Start(std::string_view(room, got))) throw ForeignEncoding("UTF-32");
  const auto utf16 = utf16Start(std::string_view(room, got));
  if (utf16) {
    const std::size_t held = kUnitBytes + kUnitBytes / 2 * 3;
    if (budget_) budget_->take(held, "markup");
    taken_ = held;
    utf16_ = true;
    bigEndian_ = utf16->bigEndian;
    units_ = std::make_unique_for_overwrite<char[]>(kUnitBytes);
    converted_.reserve(kUnitBytes / 2 * 3);
    unitsEnd_ = got - utf16->mark;
    std::memcpy(units_.get(), room + utf16->mark, unitsEnd_);
    got = 0;
    while (got < std::min(size, kDeclarationBytes)) {
      const std::size_t more = readConverted(room + got, size - got);
      if (more == 0) break;
      got += more;
    }
  }
  checkDeclaration(std::string_view(room, got));
  return got;
}

std::size_t Utf8Text::readConverted(char* room, std::size_t size) {
  if (convertedGiven_ == converted_.size()) convertMore();
  const std::size_t count = std::min(size, converted_.size() - convertedGiven_);
  std::memcpy(room, converted_.data() + convertedGiven_, count);
  convertedGiven_ += count;
  return count;
}

unsigned Utf8Text::unitAt(std::size_t at) const {
  const auto first = static_cast<unsigned char>(units_[at]);
  const auto second = static_cast<unsigned char>(units_[at + 1]);
  return bigEndian_ ? first << 8 | second : second << 8 | first;
}

// Moves what is left of the UTF-16 read (less than a character) to the front and reads on
// after it: false at the end of the bytes.
bool Utf8Text::refill() {
  const std::size_t held = unitsEnd_ - unitsBegin_;
  std::memmove(units_.get(), units_.get() + unitsBegin_, held);
  unitsBegin_ = 0;
  unitsEnd_ = held;
  const std::size_t got = ended_ ? 0 : bytes_(units_.get() + held, kUnitBytes - held);
  ended_ = got == 0;
  unitsEnd_ += got;
  return got > 0;
}

// Converts the UTF-16 held and read on into `converted_`, which is left empty at the end.
void Utf8Text::convertMore() {
  convertedBefore_ += converted_.size();
  converted_.clear();
  convertedGiven_ = 0;
  const auto fault = [this](const char* what) {
    throw XmlFault(what, convertedBefore_ + converted_.size());
  };
  while (converted_.empty()) {
    if (!refill() && unitsBegin_ == unitsEnd_) return;
    std::size_t at = unitsBegin_;
    for (; unitsEnd_ - at >= 2; at += 2) {
      char32_t code = unitAt(at);
      if (code >= 0xDC00 && code < 0xE000) fault("text that is not UTF-16 (a lone low surrogate)");
      if (code >= 0xD800 && code < 0xDC00) {
        if (unitsEnd_ - at < 4) break;  // its pair comes with the bytes read next
        const char32_t low = unitAt(at + 2);
        if (low < 0xDC00 || low >= 0xE000) fault("text that is not UTF-16 (a lone high surrogate)");
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
      appendUtf8(converted_, code);
    }
    unitsBegin_ = at;
    if (ended_ && converted_.empty()) fault("text that is not UTF-16 (it ends within a character)");
  }
}

std::string utf8Part(std::string bytes) {
  if (!utf16Start(std::string_view(bytes).substr(0, 4))) return bytes;
  std::size_t given = 0;
  Utf8Text text([&](char* room, std::size_t size) {
    const std::size_t count = std::min(size, bytes.size() - given);
    std::memcpy(room, bytes.data() + given, count);
    given += count;
    return count;
  });
  std::string converted;
  char piece[1 << 16];
  while (const std::size_t got = text.read(piece, sizeof piece)) converted.append(piece, got);
  if (const auto value = declaredEncoding(converted)) {
    converted.replace(value->begin, value->end - value->begin, "UTF-8");
  }
  return converted;
}

}  // namespace platform::sheet
