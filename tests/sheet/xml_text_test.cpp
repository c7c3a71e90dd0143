// A text is valid UTF-8 wherever its characters stand: ASCII runs are passed eight bytes at a
// time, so each fault is put before, across and after such a run.
#include "platform/sheet/xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::sheet {
namespace {

TEST(ValidUtf8, TellsEachFaultWhereverItStandsInALongerText) {
  const std::string ascii = "Column C";  // eight bytes
  const struct {
    std::string inner;
    bool valid;
  } cases[] = {
      {"", true},
      {"\xc3\xa9", true},           // é
      {"\xe2\x82\xac", true},       // €
      {"\xf0\x9f\x98\x80", true},   // a character beyond the first plane
      {"\xff", false},              // never a lead byte
      {"\x80", false},              // a continuation without its lead
      {"\xc0\xaf", false},          // an overlong form
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xe2\x82", false},          // cut short
      {"\xe2\x82" + ascii, false},  // cut short by ASCII
  };
  for (const auto& c : cases) {
    for (const std::string& before : {std::string(), ascii, ascii + "1234567"}) {
      for (const std::string& after : {std::string(), ascii, ascii + ascii + "x"}) {
        const std::string text = before + c.inner + after;
        EXPECT_EQ(validUtf8(text), c.valid) << '"' << text << '"';
      }
    }
  }
}

}  // namespace
}  // namespace platform::sheet
