#pragma once

#include <pugixml.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sheet {

// Element and attribute names without their namespace prefix.
std::string_view localName(const char* name);
// The prefix of a name with its colon ("x:" of "x:row"), or nothing.
std::string_view prefixOf(const char* name);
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
// Where an element's start tag, and the whole element, stand in the text it was parsed
// from, so that an edit can leave every other byte of the part as it was.
Span startTagSpan(const std::string& text, pugi::xml_node element);
Span elementSpan(const std::string& text, pugi::xml_node element);
bool selfClosing(const std::string& text, pugi::xml_node element);

using Attributes = std::vector<std::pair<std::string, std::string>>;
Attributes attributesOf(pugi::xml_node element);
void setAttribute(Attributes& attributes, std::string_view name, std::string value);
std::string startTag(std::string_view name, const Attributes& attributes, bool close = false);

// Replacements of non-overlapping spans of a text.
struct Edit {
  Span span;
  std::string replacement;
};
std::string applyEdits(const std::string& text, std::vector<Edit> edits);

// Where a new child belongs: after the last of the children that the format puts before it.
std::size_t insertionPoint(const std::string& text, pugi::xml_node parent,
                           std::initializer_list<std::string_view> before);

}  // namespace platform::sheet
