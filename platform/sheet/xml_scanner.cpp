#include "platform/sheet/xml_scanner.h"

#include "platform/sheet/xml_plain.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace platform::sheet {
namespace {

using namespace xml;

// The closing quote of the value that opens at `open`, or npos.
std::size_t quoteEnd(std::string_view text, std::size_t open) {
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == text[open]) return i;
  }
  return std::string_view::npos;
}

bool blankOnly(std::string_view text) {
  for (char c : text) {
    if (!isBlank(c)) return false;
  }
  return true;
}

// The entity at `at` (an '&') appended to `out`; the offset after it, or `at` when it is
// none that the parser knows, which then stands as written.
std::size_t readEntity(std::string_view text, std::size_t at, std::string& out) {
  const std::string_view rest = text.substr(at + 1);
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
  for (const auto& [name, character] : kNamed) {
    if (rest.substr(0, name.size()) == name) {
      out += character;
      return at + 1 + name.size();
    }
  }
  if (rest.empty() || rest[0] != '#') return at;
  const bool hex = rest.size() > 1 && rest[1] == 'x';
  std::size_t i = hex ? 2 : 1;
  if (i >= rest.size() || rest[i] == ';') return at;
  std::uint32_t code = 0;
  for (; i < rest.size() && rest[i] != ';'; ++i) {
    const char c = rest[i];
    const auto lower = static_cast<unsigned>(c | 0x20);
    if (c >= '0' && c <= '9') {
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(c - '0');
    } else if (hex && lower - 'a' < 6u) {
      code = code * 16 + (lower - 'a' + 10);
    } else {
      return at;
    }
  }
  if (i == rest.size()) return at;
  appendUtf8(out, code);
  return at + 1 + i + 1;
}

// Entities resolved; line ends become "\n", or in attribute values (`attribute`) every
// line end and tab a blank. A NUL that a reference makes ends the text.
std::string decode(std::string_view raw, bool attribute) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    if (c == '&') {
      const std::size_t after = readEntity(raw, i, out);
      if (after == i) {
        out += c;
        ++i;
      } else {
        i = after;
      }
    } else if (c == '\r') {
      out += attribute ? ' ' : '\n';
      i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
    } else {
      out += attribute && (c == '\n' || c == '\t') ? ' ' : c;
      ++i;
    }
  }
  const std::size_t nul = out.find('\0');
  if (nul != std::string::npos) out.resize(nul);
  return out;
}

// Where a piece of character data that runs on beyond `text` may end: never inside an
// entity or a line end, which are decoded whole. At `begin` where no such place is held.
std::size_t pieceEnd(std::string_view text, std::size_t begin) {
  std::size_t end = text.size();
  const void* entity = memrchr(text.data() + begin, '&', text.size() - begin);
  if (entity) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(entity) - text.data());
    if (!std::memchr(text.data() + at, ';', text.size() - at)) end = at;
  }
  if (end > begin && text[end - 1] == '\r') --end;
  return end;
}

bool plain(std::string_view raw, bool attribute) {
  for (char c : raw) {
    if (attribute ? is(c, kAttributeStop) : c == '&' || c == '\r') return false;
  }
  return true;
}

std::string decodeCData(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\r') {
      out += raw[i];
      continue;
    }
    out += '\n';
    if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
  }
  return out;
}

// A CDATA section's token without its "<![CDATA[" and "]]>".
std::string_view cdataOf(std::string_view token) {
  return token.substr(9, token.size() - 12);
}

// Decoded into `scratch` only where `raw` holds something to decode.
std::string_view decoded(std::string_view raw, bool attribute, std::string& scratch) {
  if (plain(raw, attribute)) return raw;
  scratch = decode(raw, attribute);
  return scratch;
}

}  // namespace

std::string_view prefixOf(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1);
}

void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string decodeXmlText(std::string_view raw) {
  return plain(raw, false) ? std::string(raw) : decode(raw, false);
}

std::string XmlScanner::Attribute::value() const {
  return plain(raw, true) ? std::string(raw) : decode(raw, true);
}

std::string_view XmlScanner::Attribute::value(std::string& scratch) const {
  return decoded(raw, true, scratch);
}

XmlScanner::XmlScanner(std::string_view text) : text_(text) {
  endAtNul();
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
}

XmlScanner::XmlScanner(Source more, ReadingBudget* budget)
    : more_(std::move(more)), exhausted_(false), budget_(budget) {
  do {
    refill(0);
  } while (text_.size() < 3 && !exhausted_);
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
}

XmlScanner::~XmlScanner() {
  if (budget_) budget_->giveBack(taken_);
}

template <class Held>
void XmlScanner::roomFor(const Held& held, std::size_t more) {
  if (!budget_ || held.size() + more <= held.capacity()) return;
  const std::size_t room =
      std::max(held.capacity() * 2, held.size() + more) * sizeof(typename Held::value_type);
  budget_->take(room, "markup");
  taken_ += room;
}

// A larger window holding the `held` bytes of the one before, which is then given back.
void XmlScanner::growWindow(std::size_t size, std::size_t held) {
  if (budget_) budget_->take(size, "markup");
  auto grown = std::make_unique_for_overwrite<char[]>(size);
  if (held > 0) std::memcpy(grown.get(), window_.get(), held);
  window_ = std::move(grown);
  if (budget_) budget_->giveBack(windowSize_);
  taken_ += size - windowSize_;
  windowSize_ = size;
}

// The text ends at a NUL, as for a C string.
void XmlScanner::endAtNul() {
  const void* nul = std::memchr(text_.data(), 0, text_.size());
  if (!nul) return;
  text_ = text_.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text_.data()));
  exhausted_ = true;
}

// Drops what comes before `keep` and reads on into the rest of the window, which grows only
// where one token needs more than half of it. The window is large enough that the inflater
// writes most of it in place and that the token cut off at its end is read again rarely.
void XmlScanner::refill(std::size_t keep) {
  constexpr std::size_t kWindow = 1 << 18;
  const std::size_t held = text_.size() - keep;
  if (keep > 0) std::memmove(window_.get(), window_.get() + keep, held);
  read_ += keep;
  const std::size_t room = held < kWindow / 2 ? kWindow - held : held;
  if (windowSize_ < held + room) growWindow(held + room, held);
  const std::size_t got = more_(window_.get() + held, room);
  exhausted_ = got == 0;
  text_ = std::string_view(window_.get(), held + got);
  at_ = 0;
  if (got) endAtNul();
}

void XmlScanner::unfinished(const std::string& what) const {
  if (!exhausted_) throw MoreNeeded{};
  throw XmlFault(what, read_ + at_);
}

void XmlScanner::faultHere(const std::string& what) const {
  throw XmlFault(what, read_ + at_);
}

XmlScanner::Kind XmlScanner::next() {
  if (kind_ == Kind::EndTag) closeElement();
  std::size_t begin = at_;
  for (;;) {
    try {
      readToken();
      break;
    } catch (const MoreNeeded&) {
      refill(begin);
      begin = 0;
    }
  }
  span_ = {begin, at_};
  return kind_;
}

void XmlScanner::readToken() {
  const std::size_t begin = at_;
  attributes_.clear();
  name_ = {};
  if (begin >= text_.size()) {
    if (depth() > 0 || !exhausted_) unfinished("an element without its end tag");
    kind_ = Kind::End;
  } else if (text_[begin] != '<') {
    // Character data runs to the next tag, and the scanner looks one byte into that; where
    // no one reads it whole, the piece held is a token of its own.
    const void* found = std::memchr(text_.data() + begin, '<', text_.size() - begin);
    at_ = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data())
                : text_.size();
    if (at_ + 1 >= text_.size() && !exhausted_) {
      if (at_ == text_.size()) at_ = pieceEnd(text_, begin);
      if (wholeText_ || at_ == begin) throw MoreNeeded{};
    }
    kind_ = Kind::Text;
    if (depth() == 0 && !blankOnly(text_.substr(begin, at_ - begin))) {
      at_ = begin;
      faultHere("text outside the root element");
    }
  } else {
    switch (begin + 1 < text_.size() ? text_[begin + 1] : '\0') {
      case '/':
        readEndTag();
        break;
      case '?':
        skipPast("?>", "a processing instruction");
        kind_ = Kind::Other;
        break;
      case '!':
        readDeclaration();
        break;
      default:
        readStartTag();
    }
  }
}

void XmlScanner::openElement(std::string_view name) {
  roomFor(openStarts_, 1);
  roomFor(openNames_, name.size());
  openStarts_.push_back(openNames_.size());
  openNames_.append(name);
}

void XmlScanner::closeElement() {
  openNames_.resize(openStarts_.back());
  openStarts_.pop_back();
  rootRead_ = openStarts_.empty();
}

std::string_view XmlScanner::openName() const {
  return std::string_view(openNames_).substr(openStarts_.back());
}

void XmlScanner::skipPast(std::string_view terminator, const char* what) {
  const std::size_t end = text_.find(terminator, at_);
  if (end == std::string_view::npos) unfinished(std::string(what) + " without its end");
  at_ = end + terminator.size();
}

// A CDATA section, a comment or a document type.
void XmlScanner::readDeclaration() {
  const std::string_view rest = text_.substr(at_);
  // Each kind is told by at most its first nine bytes.
  if (rest.size() < 9 && !exhausted_) throw MoreNeeded{};
  if (rest.starts_with("<![CDATA[")) {
    if (depth() == 0) faultHere("a CDATA section outside the root element");
    at_ += 9;
    skipPast("]]>", "a CDATA section");
    kind_ = Kind::CData;
  } else if (rest.starts_with("<!--")) {
    at_ += 4;
    skipPast("-->", "a comment");
    kind_ = Kind::Other;
  } else {
    skipDocumentType();
  }
}

// A document type may hold declarations in angle brackets and quoted texts.
void XmlScanner::skipDocumentType() {
  if (!text_.substr(at_).starts_with("<!DOCTYPE") || depth() > 0 || rootRead_) {
    faultHere("an unrecognized tag");
  }
  int depth = 0;
  for (std::size_t i = at_ + 9; i < text_.size(); ++i) {
    const char c = text_[i];
    if (c == '"' || c == '\'') {
      i = text_.find(c, i + 1);
      if (i == std::string_view::npos) break;
    } else if (c == '<') {
      ++depth;
    } else if (c == '>' && depth-- == 0) {
      at_ = i + 1;
      kind_ = Kind::Other;
      return;
    }
  }
  unfinished("a document type without its end");
}

void XmlScanner::readStartTag() {
  std::size_t at = at_ + 1;
  if (at >= text_.size()) unfinished("an unrecognized tag");
  if (!isNameStart(text_[at])) faultHere("an unrecognized tag");
  if (rootRead_) faultHere("a second root element");
  const std::size_t end = nameEnd(text_, at);
  const std::string_view name = text_.substr(at, end - at);
  name_ = name;
  at = end;
  bool attributesFollow = at < text_.size() && isBlank(text_[at]);
  for (;;) {
    at = blanksEnd(text_, at);
    if (at >= text_.size()) unfinished("a start tag without its end");
    const char c = text_[at];
    if (c == '/' && at + 1 >= text_.size()) unfinished("a start tag without its end");
    if (c == '>' || (c == '/' && at + 1 < text_.size() && text_[at + 1] == '>')) {
      kind_ = c == '/' ? Kind::EmptyTag : Kind::StartTag;
      at_ = at + (c == '/' ? 2 : 1);
      if (kind_ == Kind::StartTag) {
        openElement(name);
      } else if (depth() == 0) {
        rootRead_ = true;
      }
      return;
    }
    if (!attributesFollow || !isNameStart(c)) faultHere("a malformed start tag");
    const std::size_t attributeEnd = nameEnd(text_, at);
    const std::string_view attribute = text_.substr(at, attributeEnd - at);
    at = blanksEnd(text_, attributeEnd);
    if (at >= text_.size()) unfinished("an attribute without a value");
    if (text_[at] != '=') faultHere("an attribute without a value");
    at = blanksEnd(text_, at + 1);
    if (at >= text_.size()) unfinished("an attribute value without quotes");
    if (text_[at] != '"' && text_[at] != '\'') faultHere("an attribute value without quotes");
    const std::size_t close = quoteEnd(text_, at);
    if (close == std::string_view::npos) unfinished("an attribute value without its end");
    if (this->attribute(attribute)) {
      at_ = static_cast<std::size_t>(attribute.data() - text_.data());
      faultHere("an attribute " + std::string(attribute) + " given twice");
    }
    roomFor(attributes_, 1);
    attributes_.push_back({attribute, text_.substr(at + 1, close - at - 1)});
    at = close + 1;
    if (at < text_.size() && isNameStart(text_[at])) {
      faultHere("attributes without a blank between");
    }
    attributesFollow = true;
  }
}

void XmlScanner::readEndTag() {
  const std::size_t at = at_ + 2;
  const std::size_t end = nameEnd(text_, at);
  if (end >= text_.size()) unfinished("an end tag without its end");
  name_ = text_.substr(at, end - at);
  if (depth() == 0 || !sameName(name_, openName())) {
    faultHere("an end tag that does not match its start tag");
  }
  const std::size_t close = blanksEnd(text_, end);
  if (close >= text_.size()) unfinished("a malformed end tag");
  if (text_[close] != '>') faultHere("a malformed end tag");
  at_ = close + 1;
  kind_ = Kind::EndTag;
}

const XmlScanner::Attribute* XmlScanner::attribute(std::string_view name) const {
  for (const Attribute& held : attributes_) {
    if (held.name == name) return &held;
  }
  return nullptr;
}

void XmlScanner::skipElement() {
  if (kind_ != Kind::StartTag) return;
  const std::size_t open = depth();
  while (next() != Kind::EndTag || depth() != open) {
  }
}

std::string XmlScanner::tokenText() const {
  const std::string_view token = text_.substr(span_.begin, span_.end - span_.begin);
  if (kind_ == Kind::CData) return decodeCData(cdataOf(token));
  return kind_ == Kind::Text ? decodeXmlText(token) : std::string();
}

bool XmlScanner::root() {
  return nextElementBefore(Kind::End);
}

bool XmlScanner::child() {
  return nextElementBefore(Kind::EndTag);
}

// Reads on to the next element's tag, which becomes the current token; false at `stop`.
bool XmlScanner::nextElementBefore(Kind stop) {
  for (;;) {
    const Kind kind = next();
    if (kind == Kind::StartTag || kind == Kind::EmptyTag) return true;
    if (kind == stop) return false;
  }
}

// The end tag of the open element, from `begin` to `end`, becomes the current token.
void XmlScanner::endTagRead(std::size_t begin, std::size_t end) {
  kind_ = Kind::EndTag;
  name_ = text_.substr(begin + 2, end - begin - 3);
  attributes_.clear();
  span_ = {begin, end};
  at_ = end;
}

std::optional<std::string_view> XmlScanner::plainContent() {
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  const char* const textEnd = plainTextEnd(begin + at_, end);
  const char* const after = textEnd ? plainEndTagEnd(textEnd, end, openName()) : nullptr;
  if (!after) return std::nullopt;
  const std::string_view content(begin + at_, textEnd);
  endTagRead(static_cast<std::size_t>(textEnd - begin), static_cast<std::size_t>(after - begin));
  return content;
}

std::string_view XmlScanner::elementText(std::string& scratch) {
  if (kind_ != Kind::StartTag) return {};
  if (const auto content = plainSteps_ ? plainContent() : std::nullopt) return *content;
  // Character data is read whole here, however long.
  struct Whole {
    bool& flag;
    const bool was;
    explicit Whole(bool& flag) : flag(flag), was(flag) { flag = true; }
    ~Whole() { flag = was; }
  } whole(wholeText_);
  std::string_view found;
  bool held = false;  // a child node came before: blanks alone no longer count
  for (;;) {
    switch (next()) {
      case Kind::StartTag:
        held = true;
        skipElement();
        break;
      case Kind::EmptyTag:
        held = true;
        break;
      case Kind::EndTag:
        return found;
      case Kind::Text: {
        if (held) break;
        const std::string_view raw = text_.substr(span_.begin, span_.end - span_.begin);
        if (blankOnly(raw) && text_.substr(at_, 2) != "</") break;
        // Kept apart from the text, which reading on may move.
        found = plain(raw, false) ? scratch.assign(raw) : (scratch = decode(raw, false));
        held = true;
        break;
      }
      case Kind::CData:
        if (!held) {
          const std::string_view raw = cdataOf(text_.substr(span_.begin, span_.end - span_.begin));
          found = scratch = decodeCData(raw);
        }
        held = true;
        break;
      default:
        break;
    }
  }
}

void XmlScanner::finish() {
  while (next() != Kind::End) {
  }
}

}  // namespace platform::sheet
