#include "platform/sheet/xml_text.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/runtime/failure.h"

namespace platform::sheet {
namespace {

bool isHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// "_x" followed by four hex digits and "_" at `at`.
bool escapeAt(std::string_view text, std::size_t at) {
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
    return false;
  }
  return std::all_of(text.begin() + at + 2, text.begin() + at + 6, isHex);
}

void appendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
    return;
  }
  const int extra = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
  static constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(kLead[extra] | (code >> (6 * extra)));
  for (int k = extra - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
}

char hexDigit(unsigned value) {
  return "0123456789ABCDEF"[value & 0xF];
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool endsName(char c) {
  return isBlank(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\'';
}

// The character a numeric reference ("#65", "#x41") names, or 0 when it names none.
unsigned referencedCode(std::string_view digits) {
  const bool hex = !digits.empty() && digits[0] == 'x';
  if (hex) digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 8) return 0;
  unsigned code = 0;
  for (char c : digits) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !(hex && isHex(c))) return 0;
    code = code * (hex ? 16 : 10) +
           static_cast<unsigned>(digit ? c - '0' : (std::tolower(c) - 'a' + 10));
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code <= 0x10FFFF && !surrogate ? code : 0;
}

// Resolves the reference that starts `raw` ("&amp;", "&#10;"); one that names nothing
// known stays as it stands. Returns how much of `raw` it took.
std::size_t appendReference(std::string& out, std::string_view raw) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  const std::size_t semicolon = raw.substr(0, 12).find(';');
  if (semicolon != std::string_view::npos && semicolon > 1) {
    const std::string_view name = raw.substr(1, semicolon - 1);
    for (const auto& [known, character] : kNamed) {
      if (name == known) {
        out += character;
        return semicolon + 1;
      }
    }
    if (name[0] == '#') {
      if (const unsigned code = referencedCode(name.substr(1))) {
        appendUtf8(out, code);
        return semicolon + 1;
      }
    }
  }
  out += '&';
  return 1;
}

}  // namespace

std::string_view localName(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view prefixOf(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1);
}

pugi::xml_node child(pugi::xml_node parent, std::string_view local) {
  return *children(parent, local).begin();
}

const char* relationshipId(pugi::xml_node node) {
  for (pugi::xml_attribute attribute : node.attributes()) {
    if (!prefixOf(attribute.name()).empty() && localName(attribute.name()) == "id") {
      return attribute.value();
    }
  }
  return "";
}

std::string escapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string encodeCellText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool control = c < 0x20 && c != '\t' && c != '\n';
    if (control || escapeAt(text, i)) {
      const unsigned code = control ? c : '_';
      out += "_x00";
      out += hexDigit(code >> 4);
      out += hexDigit(code);
      out += '_';
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string decodeCellText(std::string_view stored) {
  if (stored.find("_x") == std::string_view::npos) return std::string(stored);
  const auto codeAt = [&](std::size_t at) {
    return static_cast<unsigned>(std::stoul(std::string(stored.substr(at + 2, 4)), nullptr, 16));
  };
  std::string out;
  out.reserve(stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (!escapeAt(stored, i)) {
      out += stored[i];
      continue;
    }
    unsigned code = codeAt(i);
    i += 6;
    if (code >= 0xD800 && code <= 0xDBFF && escapeAt(stored, i + 1) && codeAt(i + 1) >= 0xDC00 &&
        codeAt(i + 1) <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (codeAt(i + 1) - 0xDC00);
      i += 7;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    appendUtf8(out, code);
  }
  return out;
}

void setAttribute(Attributes& attributes, std::string_view name, std::string value) {
  for (auto& [key, held] : attributes) {
    if (key == name) {
      held = std::move(value);
      return;
    }
  }
  attributes.emplace_back(name, std::move(value));
}

std::string startTag(std::string_view name, const Attributes& attributes, bool close) {
  std::string tag = "<" + std::string(name);
  for (const auto& [key, value] : attributes) tag += " " + key + "=\"" + escapeXml(value) + "\"";
  return tag + (close ? "/>" : ">");
}

std::string applyEdits(std::string_view text, std::vector<Edit> edits) {
  std::sort(edits.begin(), edits.end(),
            [](const Edit& a, const Edit& b) { return a.span.begin < b.span.begin; });
  std::size_t size = text.size();
  for (const Edit& edit : edits) size += edit.replacement.size();
  std::string out;
  out.reserve(size);
  std::size_t at = 0;
  for (const Edit& edit : edits) {
    out.append(text.substr(at, edit.span.begin - at));
    out += edit.replacement;
    at = edit.span.end;
  }
  out.append(text.substr(at));
  return out;
}

void appendDecoded(std::string& out, std::string_view raw, bool attribute) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\r') {
      out += attribute ? ' ' : '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (attribute && (c == '\n' || c == '\t')) {
      out += ' ';
    } else if (c == '&') {
      i += appendReference(out, raw.substr(i)) - 1;
    } else {
      out += c;
    }
  }
}

std::string MarkupScanner::Attribute::value() const {
  std::string out;
  out.reserve(raw.size());
  appendDecoded(out, raw, true);
  return out;
}

MarkupScanner::MarkupScanner(std::string_view text, std::string_view part)
    : text_(text), part_(part) {}

void MarkupScanner::fail(const std::string& problem, std::size_t at) const {
  throw Failure("The workbook part " + std::string(part_) + " holds malformed XML: " + problem +
                " at offset " + std::to_string(at));
}

std::size_t MarkupScanner::find(std::string_view what, std::size_t from,
                                const char* unclosed) const {
  const std::size_t found = text_.find(what, from);
  if (found == std::string_view::npos) fail(unclosed, from);
  return found + what.size();
}

std::size_t MarkupScanner::readName(std::size_t from) const {
  std::size_t end = from;
  while (end < text_.size() && !endsName(text_[end])) ++end;
  if (end == from) fail("a name missing", from);
  return end;
}

MarkupScanner::Kind MarkupScanner::next() {
  if (kind_ == Kind::EndTag) open_.pop_back();
  const std::size_t begin = at_;
  name_ = {};
  attributes_.clear();
  if (begin >= text_.size()) {
    if (!open_.empty()) fail("the element " + std::string(open_.back()) + " left open", begin);
    kind_ = Kind::End;
    span_ = {begin, begin};
    return kind_;
  }
  const std::string_view rest = text_.substr(begin);
  if (rest[0] != '<') {
    const std::size_t lt = text_.find('<', begin);
    at_ = lt == std::string_view::npos ? text_.size() : lt;
    kind_ = Kind::Text;
  } else if (rest.starts_with("<!--")) {
    at_ = find("-->", begin + 4, "a comment left open");
    kind_ = Kind::Other;
  } else if (rest.starts_with("<![CDATA[")) {
    at_ = find("]]>", begin + 9, "a CDATA section left open");
    kind_ = Kind::CData;
  } else if (rest.starts_with("<?")) {
    at_ = find("?>", begin + 2, "a processing instruction left open");
    kind_ = Kind::Other;
  } else if (rest.starts_with("<!")) {
    readDeclaration();
  } else if (rest.starts_with("</")) {
    readEndTag();
  } else {
    readStartTag();
  }
  span_ = {begin, at_};
  return kind_;
}

void MarkupScanner::readDeclaration() {
  // A document type declaration may hold an internal subset in brackets and quoted texts.
  int brackets = 0;
  for (std::size_t i = at_ + 2; i < text_.size(); ++i) {
    const char c = text_[i];
    if (c == '"' || c == '\'') {
      i = find(std::string_view(&text_[i], 1), i + 1, "a quoted text left open") - 1;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      --brackets;
    } else if (c == '>' && brackets <= 0) {
      at_ = i + 1;
      kind_ = Kind::Other;
      return;
    }
  }
  fail("a declaration left open", at_);
}

void MarkupScanner::readEndTag() {
  const std::size_t nameEnd = readName(at_ + 2);
  name_ = text_.substr(at_ + 2, nameEnd - at_ - 2);
  std::size_t i = nameEnd;
  while (i < text_.size() && isBlank(text_[i])) ++i;
  if (i >= text_.size() || text_[i] != '>') fail("an end tag left open", at_);
  if (open_.empty() || open_.back() != name_) {
    fail("the end tag " + std::string(name_) + " without its start tag", at_);
  }
  at_ = i + 1;
  kind_ = Kind::EndTag;
}

void MarkupScanner::readStartTag() {
  const std::size_t begin = at_;
  std::size_t i = readName(begin + 1);
  name_ = text_.substr(begin + 1, i - begin - 1);
  for (;;) {
    const std::size_t before = i;
    while (i < text_.size() && isBlank(text_[i])) ++i;
    if (i >= text_.size()) fail("a tag left open", begin);
    if (text_[i] == '>') {
      kind_ = Kind::StartTag;
      open_.push_back(name_);
      at_ = i + 1;
      return;
    }
    if (text_.substr(i).starts_with("/>")) {
      kind_ = Kind::EmptyTag;
      at_ = i + 2;
      return;
    }
    if (i == before) fail("an attribute not set apart by a blank", i);
    const std::size_t nameEnd = readName(i);
    std::size_t j = nameEnd;
    while (j < text_.size() && isBlank(text_[j])) ++j;
    if (j >= text_.size() || text_[j] != '=') fail("an attribute without a value", i);
    ++j;
    while (j < text_.size() && isBlank(text_[j])) ++j;
    if (j >= text_.size() || (text_[j] != '"' && text_[j] != '\'')) {
      fail("an attribute value without quotes", i);
    }
    const std::size_t close = find(text_.substr(j, 1), j + 1, "an attribute value left open");
    attributes_.push_back({text_.substr(i, nameEnd - i), text_.substr(j + 1, close - j - 2)});
    i = close;
  }
}

std::string_view MarkupScanner::local() const {
  return localName(name_);
}

bool MarkupScanner::opensElement() const {
  return kind_ == Kind::StartTag || kind_ == Kind::EmptyTag;
}

Element elementTag(const MarkupScanner& scanner) {
  return {scanner.name(), scanner.span(), scanner.span(),
          scanner.kind() == MarkupScanner::Kind::EmptyTag, scanner.decodedAttributes()};
}

std::string_view MarkupScanner::Attribute::value(std::string& scratch) const {
  if (raw.find_first_of("&\r\n\t") == std::string_view::npos) return raw;
  scratch.clear();
  appendDecoded(scratch, raw, true);
  return scratch;
}

const MarkupScanner::Attribute* MarkupScanner::attribute(std::string_view name) const {
  for (const Attribute& held : attributes_) {
    if (held.name == name) return &held;
  }
  return nullptr;
}

Attributes MarkupScanner::decodedAttributes() const {
  Attributes attributes;
  attributes.reserve(attributes_.size());
  for (const Attribute& held : attributes_) attributes.emplace_back(held.name, held.value());
  return attributes;
}

void MarkupScanner::skipElement() {
  const std::size_t depth = open_.size();
  while (next() != Kind::EndTag || open_.size() != depth) {
  }
}

void MarkupScanner::appendText(std::string& out) const {
  if (kind_ == Kind::CData) {
    const std::string_view inner = text_.substr(span_.begin + 9, span_.end - span_.begin - 12);
    for (std::size_t i = 0; i < inner.size(); ++i) {
      if (inner[i] == '\r') {
        out += '\n';
        if (i + 1 < inner.size() && inner[i + 1] == '\n') ++i;
      } else {
        out += inner[i];
      }
    }
  } else if (kind_ == Kind::Text) {
    appendDecoded(out, text_.substr(span_.begin, span_.end - span_.begin), false);
  }
}

std::string_view Element::local() const {
  return localName(name);
}

std::string_view Element::value(std::string_view wanted) const {
  for (const auto& [key, value] : attributes) {
    if (key == wanted) return value;
  }
  return {};
}

std::vector<const Element*> Outline::named(std::string_view local) const {
  std::vector<const Element*> found;
  for (const Element& element : children) {
    if (element.local() == local) found.push_back(&element);
  }
  return found;
}

const Element* Outline::first(std::string_view local) const {
  for (const Element& element : children) {
    if (element.local() == local) return &element;
  }
  return nullptr;
}

Outline outlineOf(std::string_view text, std::string_view part,
                  const std::function<void(MarkupScanner&)>& read) {
  MarkupScanner scanner(text, part);
  MarkupScanner::Kind kind = scanner.next();
  while (kind != MarkupScanner::Kind::StartTag && kind != MarkupScanner::Kind::EmptyTag) {
    if (kind == MarkupScanner::Kind::End) {
      throw Failure("The workbook part " + std::string(part) + " holds no element");
    }
    kind = scanner.next();
  }
  Outline outline;
  outline.root = elementTag(scanner);
  if (outline.root.empty) return outline;
  while (scanner.next() != MarkupScanner::Kind::EndTag || scanner.depth() != 1) {
    if (!scanner.opensElement()) continue;
    Element child = elementTag(scanner);
    if (!child.empty) {
      read ? read(scanner) : scanner.skipElement();
      child.whole.end = scanner.span().end;
    }
    outline.children.push_back(std::move(child));
  }
  outline.root.whole.end = scanner.span().end;
  return outline;
}

Element elementOfTag(std::string_view tag) {
  MarkupScanner scanner(tag, "");
  scanner.next();
  return elementTag(scanner);
}

Edit settingAttribute(const Element& element, std::string_view name, std::string value) {
  Attributes attributes = element.attributes;
  setAttribute(attributes, name, std::move(value));
  return {element.tag, startTag(element.name, attributes, element.empty)};
}

std::string openedElement(std::string_view text, const Element& element,
                          const std::string& content) {
  std::string opened(text.substr(element.tag.begin, element.tag.end - element.tag.begin - 2));
  return opened + ">" + content + "</" + std::string(element.name) + ">";
}

Edit insertionIntoRoot(std::string_view text, const Outline& outline,
                       std::initializer_list<std::string_view> before, std::string content) {
  if (outline.root.empty) return {outline.root.tag, openedElement(text, outline.root, content)};
  std::size_t point = outline.root.tag.end;
  for (const Element& element : outline.children) {
    if (std::find(before.begin(), before.end(), element.local()) == before.end()) break;
    point = element.whole.end;
  }
  return {{point, point}, std::move(content)};
}

}  // namespace platform::sheet
