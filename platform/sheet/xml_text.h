#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sheet/xml_scanner.h"

namespace platform::sheet {

// Text escaped for XML element content and attribute values.
std::string escapeXml(std::string_view text);

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
// surrogates and nothing beyond U+10FFFF.
bool validUtf8(std::string_view text);

// Cell texts as the file format stores them: control characters as "_xHHHH_".
std::string encodeCellText(std::string_view text);
std::string decodeCellText(std::string_view stored);
// Whether a stored text may hold an escape to decode.
inline bool hasEscapes(std::string_view stored) {
  return stored.find("_x") != std::string_view::npos;
}

using Attributes = std::vector<std::pair<std::string, std::string>>;
void setAttribute(Attributes& attributes, std::string_view name, std::string value);
std::string startTag(std::string_view name, const Attributes& attributes, bool close = false);

// An element of a part and its place in the text.
struct Element {
  std::string_view name;
  Span tag;    // the start tag, or the element's only tag
  Span whole;  // through the end tag
  bool empty = false;
  Attributes attributes;
  std::string_view local() const;
  // An attribute's value, empty where the element lacks it.
  std::string_view value(std::string_view name) const;
};

// The document element of a part and its child elements.
struct Outline {
  Element root;
  std::vector<Element> children;
  std::vector<const Element*> named(std::string_view local) const;
  const Element* first(std::string_view local) const;
};
// `read`, where given, is called on the start tag of each child that has content and reads
// it to its end tag (XmlScanner::skipElement for one it passes by). Malformed markup
// fails, naming the part.
Outline outlineOf(std::string_view text, std::string_view part,
                  const std::function<void(XmlScanner&)>& read = {});
// The attributes of the tag that the scanner just read, decoded.
Attributes decodedAttributes(const XmlScanner& scanner);
// The element of one tag's text, with its places counted from the tag.
Element elementOfTag(std::string_view tag);

// Replacements of non-overlapping spans of a text.
struct Edit {
  Span span;
  std::string replacement;
};
std::string applyEdits(std::string_view text, std::vector<Edit> edits);

// An element's start tag written anew with one attribute set.
Edit settingAttribute(const Element& element, std::string_view name, std::string value);
// Puts `content` into the document element after the last of the children that the
// format puts before it; a document element written as one tag is opened for it.
Edit insertionIntoRoot(std::string_view text, const Outline& outline,
                       std::initializer_list<std::string_view> before, std::string content);
// The text of an element written as one tag, opened with `content` inside.
std::string openedElement(std::string_view text, const Element& element,
                          const std::string& content);

}  // namespace platform::sheet
