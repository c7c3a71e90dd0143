// A text handed over in pieces scans as the same text held whole, however it is cut.
#include "platform/sheet/xml_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace platform::sheet {
namespace {

// Every token as text: its kind, name, attributes and character data, decoded; or the
// fault that ends the scan, with its offset. A run of character data counts once, in
// however many pieces it comes.
std::vector<std::string> tokensOf(XmlScanner& scanner) {
  std::vector<std::string> tokens;
  bool inText = false;
  try {
    while (scanner.next() != XmlScanner::Kind::End) {
      const bool text = scanner.kind() == XmlScanner::Kind::Text;
      if (text && inText) {
        // The entry ends with "]", so a further piece goes in just before it: "[ab]" and "cd"
        // become "[abcd]". Without this the list would depend on how the text was cut.
        tokens.back().insert(tokens.back().size() - 1, scanner.tokenText());
        continue;
      }
      inText = text;
      std::string token = std::to_string(static_cast<int>(scanner.kind())) + " " +
                          std::string(scanner.name()) + " [" + scanner.tokenText() + "]";
      for (const XmlScanner::Attribute& attribute : scanner.attributes()) {
        token += " " + std::string(attribute.name) + "=" + attribute.value();
      }
      tokens.push_back(token);
    }
  } catch (const XmlFault& fault) {
    // The fault becomes the last entry, after the tokens that came before it. The tests below look
    // for it with tokens.back().
    tokens.push_back(std::string("fault: ") + fault.what() + " at " + std::to_string(fault.offset));
  }
  return tokens;
}

// The text handed over `piece` bytes at a time.
XmlScanner::Source inPieces(const std::string& text, std::size_t piece) {
  // The text is held by reference and must outlive the scanner, whereas the count of bytes given
  // belongs to the lambda, which is mutable for that reason.
  return [&text, piece, given = std::size_t{0}](char* room, std::size_t size) mutable {
    const std::size_t count = std::min({piece, size, text.size() - given});
    std::memcpy(room, text.data() + given, count);
    given += count;
    return count;
  };
}

std::vector<std::string> tokensInPieces(const std::string& text, std::size_t piece) {
  XmlScanner scanner(inPieces(text, piece));
  return tokensOf(scanner);
}

TEST(XmlScanner, ATextInPiecesScansAsTheWholeText) {
  const std::string body =
      "<x:row r=\"1\" note='a&amp;b&#x41;\tc'><c r=\"A1\" t=\"str\"><v>1 &lt; 2\r\n</v></c>"
      "<!-- </c> --><?pi </row>?><c r=\"B1\"/><is><t><![CDATA[<t>\r\n]]></t></is>  \n"
      "<e a = \"1\"   b='2' /></x:row>";
  // The entity in the DOCTYPE contains "<w>" and a ">" inside quotes, neither of which may be
  // taken for markup of the document.
  const std::string texts[] = {
      "\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY e \"<w>\">]><w>" + body + "</w>",
      "<w>" + body + "</w>" + std::string(1, '\0') + "<trailing",
      "<w>" + body,                      // left open
      "<w>" + body + "</x:row></w>",     // an end tag without its start tag
      "<w><c r=\"A1></c></w>",           // an attribute value without its end
      "<w><![CDATA[ never closed </w>",  // a CDATA section without its end
  };
  for (const std::string& text : texts) {
    // The scan of the whole text supplies the expected tokens, so this test shows that cutting
    // makes no difference, not that the tokens are right.
    XmlScanner whole(text);
    const std::vector<std::string> expected = tokensOf(whole);
    for (std::size_t piece : {1, 2, 3, 7, 64}) {
      EXPECT_EQ(tokensInPieces(text, piece), expected) << text << "\nin pieces of " << piece;
    }
  }
}

TEST(XmlScanner, MarkupThatXmlForbidsIsRefusedWhereItStands) {
  // The number is the byte where the offending markup begins. In the first case "<w>" takes 0 to
  // 2, the tag begins at 3, its first r is at 6, t at 13 and the second r at 19.
  const std::pair<std::string, std::string> cases[] = {
      {"<w><c r=\"A1\" t=\"s\" r=\"B1\"/></w>", "an attribute r given twice at 19"},
      {"<w><c r='A1' r = \"A1\"><v>1</v></c></w>", "an attribute r given twice at 13"},
      {"<w/><w/>", "a second root element at 4"},
      {"<w></w>\n<!-- note --><?pi?>\n<w/>", "a second root element at 28"},
      {"<w></w>x", "text outside the root element at 7"},
      {"x<w></w>", "text outside the root element at 0"},
      {"<w></w><![CDATA[x]]>", "a CDATA section outside the root element at 7"},
      {"<w></w><!DOCTYPE w>", "an unrecognized tag at 7"},
      {"<w><c><v a=\"1\" a=\"1\">1</v></c></w>", "an attribute a given twice at 15"},
  };
  for (const auto& [text, fault] : cases) {
    XmlScanner whole(text);
    const std::vector<std::string> tokens = tokensOf(whole);
    EXPECT_EQ(tokens.back(), "fault: " + fault) << text;
    for (std::size_t piece : {1, 3, 64}) {
      // Compares the full lists, so the tokens before the fault have to agree as well.
      EXPECT_EQ(tokensInPieces(text, piece), tokens) << text << "\nin pieces of " << piece;
    }
  }
  // The counterpart of the refusals: blanks, comments and processing instructions may stand around
  // the root element, and a DOCTYPE before it.
  XmlScanner allowed(
      "\xEF\xBB\xBF <?xml version=\"1.0\"?>\n<!DOCTYPE w><!-- a --><w/>\n<!-- b -->\r\n<?c?> ");
  EXPECT_NO_THROW(allowed.finish());
}

TEST(XmlScanner, AValueReadInOneStepEndsWhereTheElementEnds) {
  // The fourth v begins with an element, and its value is empty: the 4 after that element is not
  // picked up. The third has a blank in its end tag, which is allowed.
  const std::string text = "<w><v>12</v><v>a&amp;b</v><v>3</v ><v><b/>4</v><v></v></w>";
  XmlScanner scanner(text);
  ASSERT_TRUE(scanner.root());
  std::vector<std::string> values;
  // Lent to elementText again and again; the result is copied into `values` before the next call
  // can overwrite it.
  std::string scratch;
  while (scanner.child()) values.emplace_back(scanner.elementText(scratch));
  EXPECT_EQ(values, (std::vector<std::string>{"12", "a&b", "3", "", ""}));
  EXPECT_NO_THROW(scanner.finish());
}

// `head`, then `filler` over and over for `length` bytes, then `tail`, handed over as asked;
// `handed` counts the bytes handed over.
XmlScanner::Source longText(std::string head, std::string filler, std::size_t length,
                            std::string tail, std::size_t& handed) {
  return [head, filler, length, tail, &handed](char* room, std::size_t size) {
    std::size_t count = 0;
    for (; count < size && handed < head.size() + length + tail.size(); ++count, ++handed) {
      // Wraps around to a huge number while the head is still being handed over, which does no
      // harm because the first branch below does not use it. After that it counts from the start
      // of the filler: with "<a>", position 4 gives 4 % 3 = 1, the letter a.
      const std::size_t at = handed - head.size();
      room[count] = handed < head.size() ? head[handed]
                    : at < length        ? filler[at % filler.size()]
                                         : tail[at - length];
    }
    return count;
  };
}

// 16 MiB, far more than the 1 MiB that the two tests below allow to be read or held.
constexpr std::size_t kLong = std::size_t{16} << 20;

TEST(XmlScanner, AFaultIsToldWhereItStandsWithoutReadingTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"<w><c></d>", "an end tag that does not match its start tag at 6"},
      {"<w><c r=1>", "an attribute value without quotes at 3"},
      {"<w><c r=\"1\"r=\"2\">", "attributes without a blank between at 3"},
      {"<w><c <", "a malformed start tag at 3"},
      {"<w><!x>", "an unrecognized tag at 3"},
      {"<w><1>", "an unrecognized tag at 3"},
      {"<w><c a='1' a='2'>", "an attribute a given twice at 12"},
      {"<w></w><x>", "a second root element at 7"},
  };
  for (const auto& [head, fault] : cases) {
    // The source keeps a reference to this counter, which must therefore start at 0 for each text
    // and outlive the scanner.
    std::size_t handed = 0;
    XmlScanner scanner(longText(head, " ", kLong, "</w>", handed));
    const std::vector<std::string> tokens = tokensOf(scanner);
    EXPECT_EQ(tokens.back(), "fault: " + fault) << head;
    // A scanner that looked for the end of a broken tag before judging it would run through the
    // whole 16 MiB of blanks.
    EXPECT_LT(handed, std::size_t{1} << 20) << head;
  }
}

TEST(XmlScanner, OnlyWhatIsReadWholeTakesMemory) {
  constexpr std::size_t kBudget = std::size_t{1} << 20;
  const std::string refusal = "markup that would need more than 1 MiB of memory";
  const struct {
    std::string head, filler, tail;
    bool read;  // to its end, or refused
  } cases[] = {
      // Character data between elements passes in pieces.
      {"<w><c/>", "x", "<c/></w>", true},
      {"<w>", " ", "</w>", true},
      // A value is read whole; so is a tag, and the names of the open elements are held.
      {"<w><v>", "x", "</v></w>", false},
      {"<w><c a='", "x", "'/></w>", false},
      {"<w>", "<a>", "</w>", false},
  };
  for (const auto& c : cases) {
    // Declared before the scanner, which is given its address, so that it is destroyed after it.
    ReadingBudget budget({.memory = kBudget});
    std::size_t handed = 0;
    XmlScanner scanner(longText(c.head, c.filler, kLong, c.tail, handed), &budget);
    try {
      std::string scratch;
      ASSERT_TRUE(scanner.root());
      while (scanner.child()) scanner.elementText(scratch);
      // The loop ends with the children of the root; finish() takes the scan to the end of the
      // text, so that a case counts as read only when nothing is left.
      scanner.finish();
      EXPECT_TRUE(c.read) << c.head << " was read";
    } catch (const BeyondBudget& beyond) {
      EXPECT_FALSE(c.read) << c.head << ": " << beyond.what();
      EXPECT_EQ(beyond.what(), refusal);
    } catch (const XmlFault& fault) {
      // The nested <a> elements are not closed, so that text would end in a fault if it were read
      // through; the budget has to stop it earlier.
      ADD_FAILURE() << c.head << ": " << fault.what();
    }
  }
}

}  // namespace
}  // namespace platform::sheet
