#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/sheet/reading_budget.h"
#include "platform/sheet/xml_scanner.h"

// A part's XML may be written in UTF-8 or in UTF-16 of either byte order, as its byte order
// mark or the first bytes of its declaration tell. The scanner and the writer read UTF-8
// only: a part in UTF-16 is converted once, as it is read. A part whose declaration names
// another encoding, or whose first bytes are UTF-32's, is refused.
namespace platform::sheet {

// A part in an encoding that is neither UTF-8 nor UTF-16, as its declaration or first bytes
// tell.
struct ForeignEncoding : std::runtime_error {
  explicit ForeignEncoding(std::string_view name)
      : std::runtime_error("the encoding " + std::string(name)) {}
};

// A part's text as UTF-8, made from the bytes that `bytes` hands over piece by piece (see
// XmlScanner::Source). Text that is not UTF-16 where the part says it is throws an
// XmlFault, and a declaration of a foreign encoding a ForeignEncoding.
class Utf8Text {
 public:
  // With `budget`, the room for converting UTF-16 is taken from it as "markup", and given
  // back with the text.
  explicit Utf8Text(XmlScanner::Source bytes, ReadingBudget* budget = nullptr);
  ~Utf8Text();
  Utf8Text(const Utf8Text&) = delete;
  Utf8Text& operator=(const Utf8Text&) = delete;

  // Up to `size` bytes of the text into `room`: how many, 0 at the end.
  std::size_t read(char* room, std::size_t size);

 private:
  std::size_t start(char* room, std::size_t size);
  std::size_t readConverted(char* room, std::size_t size);
  void convertMore();
  bool refill();
  unsigned unitAt(std::size_t at) const;

  XmlScanner::Source bytes_;
  ReadingBudget* budget_;
  bool started_ = false;
  bool utf16_ = false, bigEndian_ = false;
  // UTF-16 read and not yet converted, and converted and not yet handed over.
  std::unique_ptr<char[]> units_;
  std::size_t unitsBegin_ = 0, unitsEnd_ = 0;
  std::string converted_;
  std::size_t convertedGiven_ = 0;
  std::size_t taken_ = 0;            // from the budget
  bool ended_ = false;               // the bytes handed over to their end
  std::size_t convertedBefore_ = 0;  // the bytes of UTF-8 before those held, to tell faults by
};

// A whole part's text as UTF-8: as it stands where it is UTF-8; converted where it is UTF-16,
// its declaration then naming UTF-8.
std::string utf8Part(std::string bytes);

}  // namespace platform::sheet
