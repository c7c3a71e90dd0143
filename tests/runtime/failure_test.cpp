/*
 * Checks the wording of failure messages: how a value is quoted inside one, and how an exception
 * of whatever type becomes one. Expected texts are built by hand and compared whole.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/runtime/failure.h"

namespace {

using platform::quote;

// Values as messages quote them: at most 80 characters, counted as characters, not bytes.
TEST(Quoted, KeepsAValueOfUpTo80CharactersAndCutsALongerOneWithAnEllipsis) {
  const std::string e = "\u00e9";  // two bytes
  struct Case {
    std::string value;
    std::string shown;
  };
  // At 81 characters two give way: 79 stay and the ellipsis is the 80th.
  const std::vector<Case> cases = {
      {"", "\"\""},
      {"many", "\"many\""},
      {std::string(80, 'x'), "\"" + std::string(80, 'x') + "\""},
      {std::string(81, 'x'), "\"" + std::string(79, 'x') + "\u2026\""},
      {std::string(100000, 'x'), "\"" + std::string(79, 'x') + "\u2026\""},
  };
  for (const Case& c : cases) EXPECT_EQ(quote(c.value), c.shown) << c.value.size();

  std::string eighty, eightyOne;
  for (int i = 0; i < 80; ++i) eighty += e;
  eightyOne = eighty + e;
  EXPECT_EQ(quote(eighty), "\"" + eighty + "\"");
  // 79 characters of two bytes end at byte 158, so the cut splits none.
  EXPECT_EQ(quote(eightyOne), "\"" + eighty.substr(0, 79 * e.size()) + "\u2026\"");
}

TEST(Quoted, ShowsANulSoThatTheMessageGoesOnAfterIt) {
  // Without the length 3 the string would end at the NUL and hold just "a".
  const std::string value("a\0b", 3);
  const platform::Failure failure("the text " + quote(value) + " is not a number");
  EXPECT_STREQ(failure.what(), "the text \"a\u2400b\" is not a number");
}

TEST(CurrentFailure, TellsEveryExceptionAsAFailure) {
  const auto told = [](auto raise) {
    try {
      raise();
    } catch (...) {
      // Asked inside the handler, while the exception is still the current one.
      return std::string(platform::currentFailure().what());
    }
    return std::string("nothing thrown");
  };
  EXPECT_EQ(told([] { throw platform::Failure("no worksheet 13"); }), "no worksheet 13");
  EXPECT_EQ(told([] { throw std::bad_alloc(); }), "There is not enough memory to go on");
  EXPECT_EQ(told([] { throw std::out_of_range("index 9"); }), "index 9");
  // An int carries no message, so a fixed sentence is expected.
  EXPECT_EQ(told([] { throw 7; }), "An unexpected fault stopped the work");
}

}  // namespace
