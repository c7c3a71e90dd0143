#include "platform/sheet/xml_text.h"

#include <algorithm>
#include <cstring>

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

// The offset just past the '>' that ends the tag starting at `from`, quotes respected.
std::size_t tagEnd(const std::string& text, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return text.size();
}

}  // namespace

std::string_view localName(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? std::string_view(colon + 1) : std::string_view(name);
}

std::string_view prefixOf(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? std::string_view(name, static_cast<std::size_t>(colon - name + 1))
               : std::string_view();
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

Span startTagSpan(const std::string& text, pugi::xml_node element) {
  const auto nameAt = static_cast<std::size_t>(element.offset_debug());
  const std::size_t begin = nameAt - 1;
  return {begin, tagEnd(text, nameAt)};
}

bool selfClosing(const std::string& text, pugi::xml_node element) {
  const Span tag = startTagSpan(text, element);
  return tag.end >= 2 && text[tag.end - 2] == '/';
}

Span elementSpan(const std::string& text, pugi::xml_node element) {
  const Span tag = startTagSpan(text, element);
  if (selfClosing(text, element)) return tag;
  const std::string closing = std::string("</") + element.name();
  std::size_t at = text.find(closing, tag.end);
  while (at != std::string::npos) {
    const std::size_t after = at + closing.size();
    if (after < text.size() &&
        (text[after] == '>' || std::isspace(static_cast<unsigned char>(text[after])))) {
      return {tag.begin, tagEnd(text, after)};
    }
    at = text.find(closing, after);
  }
  return {tag.begin, text.size()};
}

Attributes attributesOf(pugi::xml_node element) {
  Attributes attributes;
  for (pugi::xml_attribute attribute : element.attributes()) {
    attributes.emplace_back(attribute.name(), attribute.value());
  }
  return attributes;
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

std::string applyEdits(const std::string& text, std::vector<Edit> edits) {
  std::sort(edits.begin(), edits.end(),
            [](const Edit& a, const Edit& b) { return a.span.begin < b.span.begin; });
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const Edit& edit : edits) {
    out.append(text, at, edit.span.begin - at);
    out += edit.replacement;
    at = edit.span.end;
  }
  out.append(text, at, std::string::npos);
  return out;
}

std::size_t insertionPoint(const std::string& text, pugi::xml_node parent,
                           std::initializer_list<std::string_view> before) {
  std::size_t point = startTagSpan(text, parent).end;
  for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    if (std::find(before.begin(), before.end(), localName(node.name())) == before.end()) break;
    point = elementSpan(text, node).end;
  }
  return point;
}

}  // namespace platform::sheet
