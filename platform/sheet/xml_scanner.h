#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sheet/reading_budget.h"

// Reads an XML text in one pass, token by token, without building a tree: what a large
// worksheet needs, and what an edit that must leave every other byte of a part as it was
// needs. Comments, CDATA sections, processing instructions, a document type and quoted
// attribute values are taken for what they are, never for tags. Values read with their
// entities, line ends and attribute blanks resolved.
namespace platform::sheet {

// Malformed XML, with where it was found.
struct XmlFault : std::runtime_error {
  XmlFault(const std::string& what, std::size_t offset)
      : std::runtime_error(what), offset(offset) {}
  std::size_t offset;
};

// A stretch of a text, as [begin, end) offsets.
struct Span {
  std::size_t begin, end;
};

// Element and attribute names without their namespace prefix.
inline std::string_view localName(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':') return name.substr(i + 1);
  }
  return name;
}
// The prefix of a name with its colon ("x:" of "x:row"), or nothing.
std::string_view prefixOf(std::string_view name);

class XmlScanner {
 public:
  enum class Kind { StartTag, EmptyTag, EndTag, Text, CData, Other, End };
  struct Attribute {
    std::string_view name, raw;
    std::string value() const;
    // The value, decoded into `scratch` only where it holds something to decode.
    std::string_view value(std::string& scratch) const;
  };

  // `text` must outlive the scanner; what it returns points into it.
  explicit XmlScanner(std::string_view text);
  // Reads a text that `more` hands over piece by piece (it puts up to the given number of
  // bytes into the room given and says how many, 0 at the end). Only a window of the text
  // is held: what the scanner returns points into it until the next token is read, and
  // the places it gives are counted from the window. A long run of character data comes
  // as several Text tokens, each of what the window holds, unless elementText reads it.
  // With `budget`, the room for the window and the open elements is taken from it as
  // "markup", and given back with the scanner.
  using Source = std::function<std::size_t(char* room, std::size_t size)>;
  explicit XmlScanner(Source more, ReadingBudget* budget = nullptr);
  ~XmlScanner();
  XmlScanner(const XmlScanner&) = delete;
  XmlScanner& operator=(const XmlScanner&) = delete;

  // The next token; malformed markup throws an XmlFault.
  Kind next();
  Kind kind() const { return kind_; }
  Span span() const { return span_; }
  // Where the scanner stands, counted from the start of the text.
  std::size_t offset() const { return read_ + at_; }
  // A tag's name, prefix included, and without it.
  std::string_view name() const { return name_; }
  std::string_view local() const { return localName(name_); }
  bool opensElement() const { return kind_ == Kind::StartTag || kind_ == Kind::EmptyTag; }
  // The elements open at the scanner's place; a start tag just read counts, and so does
  // the element whose end tag was just read.
  std::size_t depth() const { return openStarts_.size(); }
  // The attributes of the tag just read, in order.
  const std::vector<Attribute>& attributes() const { return attributes_; }
  const Attribute* attribute(std::string_view name) const;

  // After the tag of an element: reads on to its end tag, which becomes the current token.
  void skipElement();
  // The character data of a Text or CData token, decoded.
  std::string tokenText() const;

  // The document's first element, whose tag becomes the current token; false when there
  // is none.
  bool root();
  // The next child element, whose tag becomes the current token, of the element that is
  // open at the scanner's place; false once that element's end tag is read. Each child
  // must be read or skipped to its end before the next.
  bool child();
  // After the tag of an element: its first text (character data or CDATA section; blanks
  // only where they are all it holds), the rest of the element skipped. The text is a
  // view of the scanned text, or of `scratch`.
  std::string_view elementText(std::string& scratch);
  // The text held from the scanner's place on, where a reader may recognise plainly
  // written markup of its own; and reading past `size` bytes of it, a whole element that
  // it recognised (with the blanks before), as child() and skipElement() would.
  std::string_view heldText() const { return text_.substr(at_); }
  void passHeld(std::size_t size) {
    if (kind_ == Kind::EndTag) closeElement();
    kind_ = Kind::Other;
    name_ = {};
    attributes_.clear();
    span_ = {at_, at_ + size};
    at_ += size;
  }
  // Whether the quick steps over plainly written markup are taken: without them, readers
  // recognise none in the held text and elementText reads token by token, which is what the
  // quick steps must agree with.
  void takePlainSteps(bool take) { plainSteps_ = take; }
  bool takesPlainSteps() const { return plainSteps_; }
  // Reads to the end of the document, which must be well-formed.
  void finish();

 private:
  struct MoreNeeded {};  // the token runs on beyond the window

  // The token runs on beyond the text held: more is read, and only at the end of the
  // text is it a fault.
  [[noreturn]] void unfinished(const std::string& what) const;
  // A fault that reading on cannot mend, whatever the text held: told where it is met.
  [[noreturn]] void faultHere(const std::string& what) const;
  // Takes from the budget the room that `held` grows to when `more` are appended.
  template <class Held>
  void roomFor(const Held& held, std::size_t more);
  bool nextElementBefore(Kind stop);
  void endAtNul();
  void refill(std::size_t keep);
  void growWindow(std::size_t size, std::size_t held);
  void readToken();
  void readStartTag();
  void readEndTag();
  // After a start tag: character data with nothing to decode and then the element's end
  // tag, written plainly, read in one step as the common case; nothing read otherwise.
  std::optional<std::string_view> plainContent();
  void endTagRead(std::size_t begin, std::size_t end);
  void readDeclaration();
  void skipPast(std::string_view terminator, const char* what);
  void skipDocumentType();
  void openElement(std::string_view name);
  void closeElement();
  std::string_view openName() const;

  std::string_view text_;
  std::size_t at_ = 0;
  Kind kind_ = Kind::Other;
  Span span_{0, 0};
  std::string_view name_;
  std::string openNames_;  // of the open elements, one after the other
  std::vector<std::size_t> openStarts_;
  std::vector<Attribute> attributes_;
  Source more_;
  // Room for the text held, when it comes piece by piece. Left unfilled: a small part
  // touches only the pages it uses.
  std::unique_ptr<char[]> window_;
  std::size_t windowSize_ = 0;
  bool rootRead_ = false;  // the document element is read to its end
  bool plainSteps_ = true;
  bool exhausted_ = true;   // nothing more comes
  bool wholeText_ = false;  // character data is read whole, however long
  std::size_t read_ = 0;    // the bytes dropped before the window
  ReadingBudget* budget_ = nullptr;
  std::size_t taken_ = 0;  // from the budget
};

// Character data as the file stores it, with its entities and line ends resolved.
std::string decodeXmlText(std::string_view raw);

// A character's code written as UTF-8; a character reference's code beyond Unicode keeps
// the four-byte form, its higher bits wrapping.
void appendUtf8(std::string& out, std::uint32_t code);

}  // namespace platform::sheet
