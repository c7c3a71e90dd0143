#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Reads an XML text in one pass, element by element, without building a tree: what a
// large worksheet needs. It reads values as the parser the writers use does (entities,
// line ends, blanks in attribute values), and fails on the same kinds of faults.
namespace platform::sheet {

// Malformed XML, with where it was found.
struct XmlFault : std::runtime_error {
  XmlFault(const std::string& what, std::size_t offset)
      : std::runtime_error(what), offset(offset) {}
  std::size_t offset;
};

// The start tag of an element.
struct XmlTag {
  std::string_view name;        // with its prefix
  std::string_view attributes;  // the tag's text after the name
  bool empty = false;           // self-closing: no children and no end tag follow
  std::string_view localName() const;
};

// The attributes of a start tag, in order, each with its value decoded.
class XmlAttributes {
 public:
  explicit XmlAttributes(const XmlTag& tag) : rest_(tag.attributes) {}
  // The next attribute, or false after the last one.
  bool next(std::string_view& name, std::string& value);
  // The first attribute of that name, or "" when the tag has none.
  static std::string find(const XmlTag& tag, std::string_view name);

 private:
  std::string_view rest_;
};

class XmlScanner {
 public:
  // `text` must outlive the scanner; the tags it returns point into it.
  explicit XmlScanner(std::string_view text);

  // The document's first element, or false when there is none.
  bool root(XmlTag& tag);
  // The next child element of the element whose start tag was read last and that is
  // still open; false once that element's end tag is read.
  bool child(XmlTag& tag);
  // Skips the rest of the element whose start tag was just read.
  void skip(const XmlTag& tag);
  // The element's first text (character data or CDATA section; blanks only where they
  // are all it holds), decoded; the rest of the element skipped.
  std::string text(const XmlTag& tag);
  // Reads to the end of the document, which must be well-formed.
  void finish();

 private:
  enum class Token { Start, End, Text, CData, Done };
  Token next(XmlTag& tag);
  void readStartTag(XmlTag& tag);
  void readEndTag();
  void skipMarkup();
  void skipPast(std::string_view terminator, const char* what);
  [[noreturn]] void fail(const std::string& what) const;

  std::string_view text_;
  std::size_t at_ = 0;
  std::string_view chars_;  // of the last Text or CData token, undecoded
  std::vector<std::string_view> open_;
  bool rootSeen_ = false;
};

// Character data as the file stores it, with its entities and line ends resolved.
std::string decodeXmlText(std::string_view raw);

}  // namespace platform::sheet
