// A part in UTF-16 reads as its text in UTF-8, however its bytes come.
#include "platform/sheet/xml_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using testing::utf16;

// What reading `bytes`, handed over `piece` bytes at a time, into rooms of `room` bytes gives:
// the text, or the fault met, with its offset.
std::string readAsUtf8(const std::string& bytes, std::size_t piece, std::size_t room) {
  std::size_t given = 0;
  // The source gives the least of the piece, the room offered and what is left, so it never writes
  // beyond `size`. Once the bytes are used up it returns 0, which stands for the end.
  Utf8Text text([&](char* into, std::size_t size) {
    const std::size_t count = std::min({piece, size, bytes.size() - given});
    std::memcpy(into, bytes.data() + given, count);
    given += count;
    return count;
  });
  std::string read(room, '\0');
  std::string out;
  try {
    while (const std::size_t got = text.read(read.data(), room)) out.append(read, 0, got);
  } catch (const XmlFault& fault) {
    // What was read before the fault is dropped, so a case compares either the whole text or the
    // fault alone.
    return std::string("fault: ") + fault.what() + " at " + std::to_string(fault.offset);
  }
  return out;
}

TEST(Utf8Text, Utf16ReadsAsItsTextHoweverItIsCut) {
  // Holds characters of one, two, three and four UTF-8 bytes. The one of four, U+1D465, is a
  // surrogate pair in UTF-16.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><w>a\xF0\x9D\x91\xA5"
      "b\xC3\xBC\xE2\x82\xAC</w>";
  for (const bool bigEndian : {false, true}) {
    for (const bool mark : {false, true}) {
      const std::string bytes = utf16(text, bigEndian, mark);
      // Odd pieces cut through the two bytes of a unit, and small ones through a surrogate pair,
      // so the reader has to carry a remainder from one call to the next.
      for (const std::size_t piece : {1, 2, 3, 7, 4096}) {
        for (const std::size_t room : {5, 16, 4096}) {
          EXPECT_EQ(readAsUtf8(bytes, piece, room), text)
              << (bigEndian ? "big" : "little") << "-endian, " << (mark ? "" : "no ")
              << "mark, pieces of " << piece << ", rooms of " << room;
        }
      }
    }
  }
}

TEST(Utf8Text, Utf8PassesAsItStandsAndBrokenUtf16IsAFault) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
  const std::string units = utf16(declaration + "<w>\xF0\x9D\x91\xA5</w>", false, true);
  // Byte position of the surrogate pair: 2 for the mark, then two for each character before it.
  // The declaration has 39 characters and "<w>" has 3, which gives 2 + 2 * 42 = 86. The cases cut
  // out bytes 88 and 89 to leave the high half, or 86 and 87 to leave the low one.
  const std::size_t character = 2 + 2 * (declaration.size() + 3);
  // Faults are placed in the UTF-8 text without the mark, so here at 42. For the odd byte at the
  // end, 3 + 4 + 4 bytes follow the declaration, which gives 50; counted in UTF-16 units it would
  // be 48.
  const std::string offset = std::to_string(declaration.size() + 3);
  const struct {
    const char* what;
    std::string bytes, read;
  } cases[] = {
      {"UTF-8 with its mark, whatever its declaration says",
       "\xEF\xBB\xBF" + declaration + "<w>\xC3\xBC</w>",
       "\xEF\xBB\xBF" + declaration + "<w>\xC3\xBC</w>"},
      {"a high surrogate alone", units.substr(0, character + 2) + units.substr(character + 4),
       "fault: text that is not UTF-16 (a lone high surrogate) at " + offset},
      {"a low surrogate alone", units.substr(0, character) + units.substr(character + 2),
       "fault: text that is not UTF-16 (a lone low surrogate) at " + offset},
      {"an odd byte at the end", units + "<",
       "fault: text that is not UTF-16 (it ends within a character) at " +
           std::to_string(declaration.size() + 11)},
  };
  for (const auto& c : cases) EXPECT_EQ(readAsUtf8(c.bytes, 4096, 4096), c.read) << c.what;
}

}  // namespace
}  // namespace platform::sheet
