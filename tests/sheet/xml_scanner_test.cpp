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
// fault that ends the scan, with its offset.
std::vector<std::string> tokensOf(XmlScanner& scanner) {
  std::vector<std::string> tokens;
  try {
    while (scanner.next() != XmlScanner::Kind::End) {
      std::string token = std::to_string(static_cast<int>(scanner.kind())) + " " +
                          std::string(scanner.name()) + " [" + scanner.tokenText() + "]";
      for (const XmlScanner::Attribute& attribute : scanner.attributes()) {
        token += " " + std::string(attribute.name) + "=" + attribute.value();
      }
      tokens.push_back(token);
    }
  } catch (const XmlFault& fault) {
    tokens.push_back(std::string("fault: ") + fault.what() + " at " + std::to_string(fault.offset));
  }
  return tokens;
}

// The text handed over `piece` bytes at a time.
std::vector<std::string> tokensInPieces(const std::string& text, std::size_t piece) {
  std::size_t given = 0;
  XmlScanner scanner([&](char* room, std::size_t size) {
    const std::size_t count = std::min({piece, size, text.size() - given});
    std::memcpy(room, text.data() + given, count);
    given += count;
    return count;
  });
  return tokensOf(scanner);
}

TEST(XmlScanner, ATextInPiecesScansAsTheWholeText) {
  const std::string body =
      "<x:row r=\"1\" note='a&amp;b&#x41;\tc'><c r=\"A1\" t=\"str\"><v>1 &lt; 2\r\n</v></c>"
      "<!-- </c> --><?pi </row>?><c r=\"B1\"/><is><t><![CDATA[<t>\r\n]]></t></is>  \n"
      "<e a = \"1\"   b='2' /></x:row>";
  const std::string texts[] = {
      "\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY e \"<w>\">]><w>" + body + "</w>",
      "<w>" + body + "</w>" + std::string(1, '\0') + "<trailing",
      "<w>" + body,                      // left open
      "<w>" + body + "</x:row></w>",     // an end tag without its start tag
      "<w><c r=\"A1></c></w>",           // an attribute value without its end
      "<w><![CDATA[ never closed </w>",  // a CDATA section without its end
  };
  for (const std::string& text : texts) {
    XmlScanner whole(text);
    const std::vector<std::string> expected = tokensOf(whole);
    for (std::size_t piece : {1, 2, 3, 7, 64}) {
      EXPECT_EQ(tokensInPieces(text, piece), expected) << text << "\nin pieces of " << piece;
    }
  }
}

TEST(XmlScanner, AValueReadInOneStepEndsWhereTheElementEnds) {
  const std::string text = "<w><v>12</v><v>a&amp;b</v><v>3</v ><v><b/>4</v><v></v></w>";
  XmlScanner scanner(text);
  ASSERT_TRUE(scanner.root());
  std::vector<std::string> values;
  std::string scratch;
  while (scanner.child()) values.emplace_back(scanner.elementText(scratch));
  EXPECT_EQ(values, (std::vector<std::string>{"12", "a&b", "3", "", ""}));
  EXPECT_NO_THROW(scanner.finish());
}

}  // namespace
}  // namespace platform::sheet
