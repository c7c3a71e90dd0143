#include "platform/sheet/xml_scanner.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace platform::sheet {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return static_cast<unsigned>((u | 0x20) - 'a') < 26u || c == '_' || c == ':' || u >= 0x80;
}

bool isNameChar(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::size_t nameEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && isNameChar(text[at])) ++at;
  return at;
}

std::size_t blanksEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

bool blankOnly(std::string_view text) {
  for (char c : text) {
    if (!isBlank(c)) return false;
  }
  return true;
}

// A character reference's code written as UTF-8, 32-bit wrap-around included, as the
// writers' parser does.
void appendCode(std::string& out, std::uint32_t code) {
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
  appendCode(out, code);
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

bool plain(std::string_view raw, bool attribute) {
  for (char c : raw) {
    if (c == '&' || c == '\r' || (attribute && (c == '\n' || c == '\t'))) return false;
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

}  // namespace

std::string_view XmlTag::localName() const {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string decodeXmlText(std::string_view raw) {
  return plain(raw, false) ? std::string(raw) : decode(raw, false);
}

bool XmlAttributes::next(std::string_view& name, std::string& value) {
  std::size_t at = blanksEnd(rest_, 0);
  if (at >= rest_.size() || !isNameStart(rest_[at])) return false;
  const std::size_t end = nameEnd(rest_, at);
  name = rest_.substr(at, end - at);
  // The scanner checked the tag: blanks, "=", blanks and a quoted value follow.
  const std::size_t open = blanksEnd(rest_, blanksEnd(rest_, end) + 1);
  const std::size_t close = rest_.find(rest_[open], open + 1);
  const std::string_view raw = rest_.substr(open + 1, close - open - 1);
  value = plain(raw, true) ? std::string(raw) : decode(raw, true);
  rest_ = rest_.substr(close + 1);
  return true;
}

std::string XmlAttributes::find(const XmlTag& tag, std::string_view name) {
  XmlAttributes attributes(tag);
  std::string_view key;
  std::string value;
  while (attributes.next(key, value)) {
    if (key == name) return value;
  }
  return {};
}

XmlScanner::XmlScanner(std::string_view text) : text_(text) {
  // The parser reads up to a NUL, as the writers' parser does.
  const void* nul = std::memchr(text_.data(), 0, text_.size());
  if (nul)
    text_ = text_.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text_.data()));
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
}

void XmlScanner::fail(const std::string& what) const {
  throw XmlFault(what, at_);
}

XmlScanner::Token XmlScanner::next(XmlTag& tag) {
  for (;;) {
    if (at_ >= text_.size()) return Token::Done;
    if (text_[at_] != '<') {
      const void* found = std::memchr(text_.data() + at_, '<', text_.size() - at_);
      const std::size_t end =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data())
                : text_.size();
      chars_ = text_.substr(at_, end - at_);
      at_ = end;
      return Token::Text;
    }
    const std::string_view rest = text_.substr(at_);
    if (rest.substr(0, 2) == "</") {
      readEndTag();
      return Token::End;
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
      const std::size_t end = text_.find("]]>", at_ + 9);
      if (end == std::string_view::npos) fail("a CDATA section without its end");
      chars_ = text_.substr(at_ + 9, end - at_ - 9);
      at_ = end + 3;
      return Token::CData;
    }
    if (rest.substr(0, 2) == "<?" || rest.substr(0, 2) == "<!") {
      skipMarkup();
      continue;
    }
    readStartTag(tag);
    return Token::Start;
  }
}

void XmlScanner::skipPast(std::string_view terminator, const char* what) {
  const std::size_t end = text_.find(terminator, at_);
  if (end == std::string_view::npos) fail(std::string(what) + " without its end");
  at_ = end + terminator.size();
}

// Declarations, processing instructions, comments and a document type: none of them
// carries a cell.
void XmlScanner::skipMarkup() {
  const std::string_view rest = text_.substr(at_);
  if (rest.substr(0, 2) == "<?") return skipPast("?>", "a processing instruction");
  if (rest.substr(0, 4) == "<!--") {
    at_ += 4;
    return skipPast("-->", "a comment");
  }
  if (rest.substr(0, 9) != "<!DOCTYPE" || !open_.empty()) fail("an unrecognized tag");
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
      return;
    }
  }
  fail("a document type without its end");
}

void XmlScanner::readStartTag(XmlTag& tag) {
  std::size_t at = at_ + 1;
  if (at >= text_.size() || !isNameStart(text_[at])) fail("an unrecognized tag");
  const std::size_t end = nameEnd(text_, at);
  tag.name = text_.substr(at, end - at);
  at = end;
  bool attributesFollow = at < text_.size() && isBlank(text_[at]);
  for (;;) {
    at = blanksEnd(text_, at);
    if (at >= text_.size()) fail("a start tag without its end");
    const char c = text_[at];
    if (c == '>' || (c == '/' && at + 1 < text_.size() && text_[at + 1] == '>')) {
      tag.attributes = text_.substr(end, at - end);
      tag.empty = c == '/';
      at_ = at + (tag.empty ? 2 : 1);
      if (!tag.empty) open_.push_back(tag.name);
      return;
    }
    if (!attributesFollow || !isNameStart(c)) fail("a malformed start tag");
    at = blanksEnd(text_, nameEnd(text_, at));
    if (at >= text_.size() || text_[at] != '=') fail("an attribute without a value");
    at = blanksEnd(text_, at + 1);
    if (at >= text_.size() || (text_[at] != '"' && text_[at] != '\'')) {
      fail("an attribute value without quotes");
    }
    const std::size_t close = text_.find(text_[at], at + 1);
    if (close == std::string_view::npos) fail("an attribute value without its end");
    at = close + 1;
    if (at < text_.size() && isNameStart(text_[at])) fail("attributes without a blank between");
    attributesFollow = true;
  }
}

void XmlScanner::readEndTag() {
  const std::size_t at = at_ + 2;
  const std::size_t end = nameEnd(text_, at);
  if (open_.empty() || text_.substr(at, end - at) != open_.back()) {
    fail("an end tag that does not match its start tag");
  }
  const std::size_t close = blanksEnd(text_, end);
  if (close >= text_.size() || text_[close] != '>') fail("a malformed end tag");
  open_.pop_back();
  at_ = close + 1;
}

bool XmlScanner::root(XmlTag& tag) {
  for (;;) {
    switch (next(tag)) {
      case Token::Start:
        return true;
      case Token::Done:
        return false;
      default:
        break;
    }
  }
}

bool XmlScanner::child(XmlTag& tag) {
  for (;;) {
    switch (next(tag)) {
      case Token::Start:
        return true;
      case Token::End:
        return false;
      case Token::Done:
        fail("an element without its end tag");
      default:
        break;
    }
  }
}

void XmlScanner::skip(const XmlTag& tag) {
  if (tag.empty) return;
  const std::size_t depth = open_.size();
  XmlTag inner;
  while (open_.size() >= depth) {
    if (next(inner) == Token::Done) fail("an element without its end tag");
  }
}

std::string XmlScanner::text(const XmlTag& tag) {
  if (tag.empty) return {};
  std::string found;
  bool held = false;  // a child node came before: blanks alone no longer count
  XmlTag inner;
  for (;;) {
    switch (next(inner)) {
      case Token::Start:
        held = true;
        skip(inner);
        break;
      case Token::End:
        return found;
      case Token::Text:
        if (held) break;
        if (blankOnly(chars_) && text_.substr(at_, 2) != "</") break;
        found = decodeXmlText(chars_);
        held = true;
        break;
      case Token::CData:
        if (!held) found = decodeCData(chars_);
        held = true;
        break;
      case Token::Done:
        fail("an element without its end tag");
    }
  }
}

void XmlScanner::finish() {
  XmlTag tag;
  while (next(tag) != Token::Done) {
  }
  if (!open_.empty()) fail("an element without its end tag");
}

}  // namespace platform::sheet
