#pragma once

#include <pugixml.hpp>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sheet {

// Element and attribute names without their namespace prefix.
std::string_view localName(std::string_view name);
// The prefix of a name with its colon ("x:" of "x:row"), or nothing.
std::string_view prefixOf(std::string_view name);
pugi::xml_node child(pugi::xml_node parent, std::string_view local);
// The children with that local name, in order, for a range-for.
class Children {
 public:
  class Iterator {
   public:
    Iterator(pugi::xml_node node, std::string_view local) : node_(node), local_(local) {
      skipOthers();
    }
    pugi::xml_node operator*() const { return node_; }
    Iterator& operator++() {
      node_ = node_.next_sibling();
      skipOthers();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return node_ != other.node_; }

   private:
    void skipOthers() {
      while (node_ && (node_.type() != pugi::node_element || localName(node_.name()) != local_)) {
        node_ = node_.next_sibling();
      }
    }
    pugi::xml_node node_;
    std::string_view local_;
  };

  Children(pugi::xml_node parent, std::string_view local) : parent_(parent), local_(local) {}
  Iterator begin() const { return {parent_.first_child(), local_}; }
  Iterator end() const { return {pugi::xml_node(), local_}; }

 private:
  pugi::xml_node parent_;
  std::string_view local_;
};
inline Children children(pugi::xml_node parent, std::string_view local) {
  return {parent, local};
}

// The relationship id of an element: the prefixed attribute "id", whatever its prefix.
const char* relationshipId(pugi::xml_node node);

// Text escaped for XML element content and attribute values.
std::string escapeXml(std::string_view text);

// Cell texts as the file format stores them: control characters as "_xHHHH_".
std::string encodeCellText(std::string_view text);
std::string decodeCellText(std::string_view stored);

// A stretch of a part's text, as [begin, end) offsets.
struct Span {
  std::size_t begin, end;
};

using Attributes = std::vector<std::pair<std::string, std::string>>;
void setAttribute(Attributes& attributes, std::string_view name, std::string value);
std::string startTag(std::string_view name, const Attributes& attributes, bool close = false);

// Character data or an attribute value as the text stores it, with its references
// resolved and its line ends as XML reads them.
void appendDecoded(std::string& out, std::string_view raw, bool attribute);

// Reads a part's text token by token, as XML: comments, CDATA sections, processing
// instructions, declarations and quoted attribute values are taken for what they are,
// never for tags. Every token keeps its place in the text, so that an edit can leave
// every other byte of the part as it was. Malformed markup fails, naming the part.
class MarkupScanner {
 public:
  enum class Kind { StartTag, EmptyTag, EndTag, Text, CData, Other, End };
  struct Attribute {
    std::string_view name, raw;
    std::string value() const;
    // The value, decoded into `scratch` only where it holds something to decode.
    std::string_view value(std::string& scratch) const;
  };

  MarkupScanner(std::string_view text, std::string_view part);

  Kind next();
  Kind kind() const { return kind_; }
  Span span() const { return span_; }
  // A tag's name, prefix included, and without it.
  std::string_view name() const { return name_; }
  std::string_view local() const;
  bool opensElement() const;
  // The elements open at the scanner's place; a start tag just read counts.
  std::size_t depth() const { return open_.size(); }
  // The attributes of the tag just read, in order.
  const std::vector<Attribute>& attributes() const { return attributes_; }
  const Attribute* attribute(std::string_view name) const;
  Attributes decodedAttributes() const;
  // After a start tag: reads on to its end tag, which becomes the current token.
  void skipElement();
  // The character data of a Text or CData token, appended.
  void appendText(std::string& out) const;

 private:
  [[noreturn]] void fail(const std::string& problem, std::size_t at) const;
  std::size_t find(std::string_view what, std::size_t from, const char* unclosed) const;
  std::size_t readName(std::size_t from) const;
  void readStartTag();
  void readEndTag();
  void readDeclaration();

  std::string_view text_, part_;
  std::size_t at_ = 0;
  Kind kind_ = Kind::End;
  Span span_{0, 0};
  std::string_view name_;
  std::vector<std::string_view> open_;
  std::vector<Attribute> attributes_;
};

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
// it to its end tag (MarkupScanner::skipElement for one it passes by).
Outline outlineOf(std::string_view text, std::string_view part,
                  const std::function<void(MarkupScanner&)>& read = {});
// The element whose tag the scanner just read, as far as its tag tells.
Element elementTag(const MarkupScanner& scanner);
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
