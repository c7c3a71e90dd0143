/*
 * Converts strings to and from the forms that XML markup and stored cell texts use, and changes
 * parts of an XML text while copying the rest byte for byte. outlineOf runs an XmlScanner over a
 * text once and records where the root and its children lie; the edit builders turn those places
 * into Edits, which applyEdits splices into the same text. Element names are views and spans are
 * offsets into that text, so it must stay alive and unchanged until the edits are applied. Cell
 * escapes and XML escapes are separate layers: neither encodeCellText nor escapeXml calls the
 * other.
 */
#include "platform/sheet/xml_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "platform/runtime/failure.h"
#include "platform/sheet/xml_plain.h"

namespace platform::sheet {
namespace {

// Tests the top bit of eight bytes at once, so byte order does not matter. The caller must have
// eight bytes left to read.
bool eightAscii(const unsigned char* at) {
  return (xml::wordAt<std::uint64_t>(reinterpret_cast<const char*>(at)) & 0x8080808080808080) == 0;
}

bool isHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// "_x" followed by four hex digits and "_" at `at`.
bool escapeAt(std::string_view text, std::size_t at) {
  // The length test comes first because the later ones index up to at + 6.
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
    return false;
  }
  return std::all_of(text.begin() + at + 2, text.begin() + at + 6, isHex);
}

char hexDigit(unsigned value) {
  return "0123456789ABCDEF"[value & 0xF];
}

// The element whose tag the scanner just read, as far as its tag tells.
Element elementTag(const XmlScanner& scanner) {
  // Both spans start as the tag's own; outlineOf moves the end of `whole` once the end tag is
  // read.
  return {scanner.name(), scanner.span(), scanner.span(),
          scanner.kind() == XmlScanner::Kind::EmptyTag, decodedAttributes(scanner)};
}

// The code of a character at `at` that XML cannot hold, with the bytes it takes: a control
// character but tab and line feed (a carriage return would read as a line feed), U+FFFE
// or U+FFFF. Nothing for any other.
std::optional<std::pair<unsigned, std::size_t>> unholdableAt(std::string_view text,
                                                             std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x20 && c != '\t' && c != '\n') return std::pair{unsigned{c}, std::size_t{1}};
  if (c == 0xEF && at + 2 < text.size() && text[at + 1] == '\xBF' &&
      (text[at + 2] == '\xBE' || text[at + 2] == '\xBF')) {
    // The last byte's low six bits complete the code: 0xBE gives 0x3E, and 0xFFC0 | 0x3E is
    // 0xFFFE.
    return std::pair{0xFFC0u | (static_cast<unsigned char>(text[at + 2]) & 0x3Fu), std::size_t{3}};
  }
  return std::nullopt;
}

void appendEscape(std::string& out, unsigned code) {
  out += "_x";
  // Takes four digits from the highest down, so 0x1F becomes "_x001F_".
  for (int shift = 12; shift >= 0; shift -= 4) out += hexDigit(code >> shift);
  out += '_';
}

}  // namespace

// Line ends and tabs become character references because an XML reader would otherwise normalise
// them, in attribute values to blanks. The single quote stays as it is, so attribute values must
// stand in double quotes, as startTag writes them.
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

bool validUtf8(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at < end) {
    // Most texts are all ASCII: eight bytes are passed at once while they are.
    if (end - at >= 8 && eightAscii(at)) {
      at += 8;
      continue;
    }
    const unsigned lead = *at;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // The bytes of the character, and the range of its second byte, which rules out the
    // overlong forms, the surrogates and what lies beyond U+10FFFF.
    std::ptrdiff_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      low = lead == 0xE0 ? 0xA0 : low;
      high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      low = lead == 0xF0 ? 0x90 : low;
      high = lead == 0xF4 ? 0x8F : high;
    } else {
      // A stray continuation byte, 0xC0, 0xC1 or anything above 0xF4 cannot begin a character.
      return false;
    }
    // The length is checked before the second byte is read. ED A0 80, which would be the surrogate
    // U+D800, fails here because 0xA0 is above 0x9F.
    if (end - at < length || at[1] < low || at[1] > high) return false;
    for (std::ptrdiff_t k = 2; k < length; ++k) {
      if ((at[k] & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

std::string encodeCellText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const auto unholdable = unholdableAt(text, i)) {
      appendEscape(out, unholdable->first);
      i += unholdable->second - 1;
    } else if (escapeAt(text, i)) {
      // Text that merely looks like an escape has its first underscore escaped, or decoding would
      // change it: "_x000D_" is stored as "_x005F_x000D_".
      appendEscape(out, '_');
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string decodeCellText(std::string_view stored) {
  if (!hasEscapes(stored)) return std::string(stored);
  const auto codeAt = [&](std::size_t at) {
    // Call this only where escapeAt has held: std::stoul throws when it finds no digits.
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
    // Leaves `i` on the closing underscore, which the loop's own step passes; a following escape
    // would start at i + 1.
    i += 6;
    if (code >= 0xD800 && code <= 0xDBFF && escapeAt(stored, i + 1) && codeAt(i + 1) >= 0xDC00 &&
        codeAt(i + 1) <= 0xDFFF) {
      // Two escapes that form a surrogate pair make one character: D83D and DE00 give 0x10000 +
      // 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (codeAt(i + 1) - 0xDC00);
      i += 7;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form, so the replacement character
      // stands in.
      code = 0xFFFD;
    }
    appendUtf8(out, code);
  }
  return out;
}

// An existing attribute keeps its place in the order; a new one goes last. Names are compared
// whole, prefix included.
void setAttribute(Attributes& attributes, std::string_view name, std::string value) {
  for (auto& [key, held] : attributes) {
    if (key == name) {
      held = std::move(value);
      return;
    }
  }
  attributes.emplace_back(name, std::move(value));
}

// Takes decoded values and escapes them here, so a value escaped beforehand would be escaped
// twice. Names are written as given.
std::string startTag(std::string_view name, const Attributes& attributes, bool close) {
  std::string tag = "<" + std::string(name);
  for (const auto& [key, value] : attributes) tag += " " + key + "=\"" + escapeXml(value) + "\"";
  return tag + (close ? "/>" : ">");
}

// Spans are offsets into the original text, so no edit has to allow for another's change in
// length. With "abcdef", replacing [1, 3) by "X" and inserting "Y" at 4 gives "aXdYef".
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

std::string_view Element::local() const {
  return localName(name);
}

std::string_view Element::value(std::string_view wanted) const {
  for (const auto& [key, value] : attributes) {
    if (key == wanted) return value;
  }
  return {};
}

// The pointers lead into `children` and hold only while that vector is neither changed nor
// destroyed.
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

Attributes decodedAttributes(const XmlScanner& scanner) {
  Attributes attributes;
  attributes.reserve(scanner.attributes().size());
  for (const XmlScanner::Attribute& held : scanner.attributes()) {
    attributes.emplace_back(held.name, held.value());
  }
  return attributes;
}

Outline outlineOf(std::string_view text, std::string_view part,
                  const std::function<void(XmlScanner&)>& read) {
  XmlScanner scanner(text);
  Outline outline;
  try {
    if (!scanner.root()) {
      throw Failure("The workbook part " + std::string(part) + " holds no element");
    }
    outline.root = elementTag(scanner);
    if (!outline.root.empty) {
      while (scanner.child()) {
        // Taken before the content is read, since reading on replaces the scanner's current tag
        // and attributes.
        Element child = elementTag(scanner);
        if (!child.empty) {
          read ? read(scanner) : scanner.skipElement();
          // Relies on `read` having stopped at this child's end tag, which is then the current
          // token.
          child.whole.end = scanner.span().end;
        }
        outline.children.push_back(std::move(child));
      }
      // child() returned false on reading the root's end tag, so the current span is that tag's.
      outline.root.whole.end = scanner.span().end;
    }
    scanner.finish();
  } catch (const XmlFault& fault) {
    throw Failure("The workbook part " + std::string(part) + " holds malformed XML: " +
                  fault.what() + " at offset " + std::to_string(fault.offset));
  }
  return outline;
}

// Reads a single token, so a start tag needs no end tag. Malformed markup leaves here as an
// XmlFault, not as the Failure that outlineOf throws.
Element elementOfTag(std::string_view tag) {
  XmlScanner scanner(tag);
  scanner.next();
  return elementTag(scanner);
}

// Works on a copy, so `element` keeps its old attributes. The edit covers the whole start tag: two
// of these for one element would overlap and cannot go into the same applyEdits call.
Edit settingAttribute(const Element& element, std::string_view name, std::string value) {
  Attributes attributes = element.attributes;
  setAttribute(attributes, name, std::move(value));
  return {element.tag, startTag(element.name, attributes, element.empty)};
}

std::string openedElement(std::string_view text, const Element& element,
                          const std::string& content) {
  // Drops the closing "/>", so the element must be written as one tag: <a b="1"/> becomes <a
  // b="1">, the content and </a>. The content goes in unescaped, as markup.
  std::string opened(text.substr(element.tag.begin, element.tag.end - element.tag.begin - 2));
  return opened + ">" + content + "</" + std::string(element.name) + ">";
}

Edit insertionIntoRoot(std::string_view text, const Outline& outline,
                       std::initializer_list<std::string_view> before, std::string content) {
  if (outline.root.empty) return {outline.root.tag, openedElement(text, outline.root, content)};
  std::size_t point = outline.root.tag.end;
  for (const Element& element : outline.children) {
    // Stops at the first child not listed, even if a listed one follows. With a and b listed and
    // children a, b, c, the point is after b; with c first, it is right after the root's start
    // tag.
    if (std::find(before.begin(), before.end(), element.local()) == before.end()) break;
    point = element.whole.end;
  }
  // An empty span replaces nothing, so this is a pure insertion.
  return {{point, point}, std::move(content)};
}

}  // namespace platform::sheet
