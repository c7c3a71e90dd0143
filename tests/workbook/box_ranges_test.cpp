/*
 * Drives the range checks through text boxes of a registered window and records the messages they
 * would show. The fixture builds the window and replaces the message sink before a test runs. The
 * tests then take two roads: refusalOf puts one text in the first box and returns the sentence for
 * it, while allRight goes through a list of boxes, shows one joined message and moves the focus.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "tests/ui/qt_environment.h"
#include "workbook/box_ranges.h"

// A box's number checked against its range: the bounds, whole numbers, what is no number;
// and the one short message that names the boxes refused and sends the engineer to the
// first.
namespace {

namespace ui = platform::ui;
namespace boxes = workbook::boxes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BoxRangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::WindowDesign window{.name = "W", .width = 3000, .height = 3000};
    for (int box = 1; box <= 7; ++box)
      window.controls.push_back({.name = "Text" + std::to_string(box),
                                 .kind = ui::Kind::TextBox,
                                 .place = {100, 300 * box, 900, 285}});
    ui::registerWindow(std::move(window));
    // Answers Ok at once, so a refused check returns without anyone at the screen. The sink
    // captures this fixture and must not be called after the test object is gone.
    ui::setMessageSink([this](const ui::Message& message) {
      messages_.push_back(message.text);
      return ui::Answer::Ok;
    });
  }
  void TearDown() override { resetUi(); }

  // An accepted text gives an empty string, which is how the tests tell right from refused. It
  // works on Text1 alone and needs the window from SetUp.
  static std::string refusalOf(const std::string& text, const boxes::Range& range,
                               bool emptyAllowed = false) {
    ui::control("W.Text1").setText(text);
    return boxes::refusal({"W.Text1", "height", range, emptyAllowed});
  }

  std::vector<std::string> messages_;
};

constexpr boxes::Range kHeight{"cm", 0.11, 110};
// The last member asks for a whole number; kHeight leaves it out, so 12.5 passes there. An empty
// unit drops the brackets after the caption.
constexpr boxes::Range kWhole{"", 1, 1000, true};

TEST_F(BoxRangesTest, TheBoundsAndWholeNumbersDecide) {
  struct Case {
    std::string text;
    boxes::Range range;
    bool right;
  };
  // Blanks and a tab around the number are ignored, and an exponent is read: 1e3 is 1000, the
  // upper bound itself. 1e999 is too large for a double, and a decimal comma or a hexadecimal
  // number is no number here.
  const Case cases[] = {
      {"110", kHeight, true},     {"110.0001", kHeight, false}, {"0.11", kHeight, true},
      {"0.1099", kHeight, false}, {"1e-300", kHeight, false},   {"0", kHeight, false},
      {"-0", kHeight, false},     {" 12.5 ", kHeight, true},    {"\t12.5", kHeight, true},
      {"1e2", kHeight, true},     {"1e999", kHeight, false},    {"12,5", kHeight, false},
      {"1", kWhole, true},        {"1000", kWhole, true},       {"0", kWhole, false},
      {"2.5", kWhole, false},     {"1001", kWhole, false},      {"-5", kWhole, false},
      {"1e3", kWhole, true},      {"0x10", kWhole, false},      {"", kWhole, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusalOf(c.text, c.range).empty(), c.right) << '"' << c.text << '"';
}

TEST_F(BoxRangesTest, TheRefusalNamesCaptionUnitRangeAndWhatWasTyped) {
  EXPECT_EQ(refusalOf("-5", kHeight), "height (cm): type a number from 0.11 to 110, not \"-5\".");
  EXPECT_EQ(refusalOf("", kWhole), "height: type a whole number from 1 to 1000, not an empty box.");
  EXPECT_EQ(refusalOf("", kWhole, true), "");
  // Allowing an empty box excuses just the empty box; a text that is no number is still refused.
  EXPECT_EQ(refusalOf("abc", kWhole, true),
            "height: type a whole number from 1 to 1000, not \"abc\".");
}

TEST_F(BoxRangesTest, OneMessageNamesEveryBoxRefusedAndADisabledBoxIsLeftAlone) {
  const std::vector<boxes::Checked> checked = {{"W.Text1", "first", kWhole},
                                               {"W.Text2", "second", kWhole}};
  ui::control("W.Text1").setText("0");
  ui::control("W.Text2").setText("x");
  EXPECT_FALSE(boxes::allRight(checked));
  EXPECT_THAT(messages_, ElementsAre("first: type a whole number from 1 to 1000, not \"0\".\n"
                                     "second: type a whole number from 1 to 1000, not \"x\"."));

  messages_.clear();
  ui::control("W.Text1").setText("5");
  // Text2 still holds the refused x, so the second check can pass solely because the box is
  // disabled.
  ui::control("W.Text2").setEnabled(false);
  EXPECT_TRUE(boxes::allRight(checked));
  EXPECT_THAT(messages_, IsEmpty());
}

// Five boxes named, then a count of the rest; the first refused box, not the first box,
// takes the focus with its text selected.
TEST_F(BoxRangesTest, ARefusalNamesFiveBoxesCountsTheRestAndFocusesTheFirst) {
  const struct {
    int refused;
    std::string last;
  } cases[] = {{5, "box 7: type a whole number from 1 to 1000, not \"x\"."},
               {6, "1 more box is refused as well."},
               {7, "2 more boxes are refused as well."}};
  for (const auto& c : cases) {
    std::vector<boxes::Checked> checked;
    for (int box = 1; box <= 7; ++box) {
      const std::string name = "W.Text" + std::to_string(box);
      checked.push_back({name, "box " + std::to_string(box), kWhole});
      // The last boxes are the refused ones: with 5 refused, boxes 3 to 7 hold x and the first
      // refused is 8 - 5 = 3.
      ui::control(name).setText(box > 7 - c.refused ? "x" : "5");
    }
    messages_.clear();
    ui::window("W").show();
    EXPECT_FALSE(boxes::allRight(checked));
    ASSERT_EQ(messages_.size(), 1u);
    const std::string& message = messages_.front();
    // Five refused boxes take five lines, so 4 line breaks. Six or seven take five lines and one
    // count line, so 5 breaks, hence the cap at 6.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), std::min(c.refused, 6) - 1)
        << message;
    EXPECT_TRUE(message.ends_with(c.last)) << message;
    const std::string first = "Text" + std::to_string(8 - c.refused);
    // Dropping the four letters of Text leaves the box number, which the caption carries too.
    EXPECT_TRUE(message.starts_with("box " + first.substr(4) + ":")) << message;
    ASSERT_NE(ui::window("W").focused(), nullptr);
    EXPECT_EQ(ui::window("W").focused()->name(), first);
    // The cast is unchecked and relies on a text box control being backed by a QLineEdit.
    EXPECT_EQ(static_cast<QLineEdit*>(ui::control("W." + first).widget())->selectedText(), "x");
  }
}

}  // namespace
