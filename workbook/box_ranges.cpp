/*
 * Judges what the engineer typed into a window's boxes and makes the value that a box's cell
 * receives. allRight passes the enabled boxes through refusal, keeps the reasons in the order of
 * the boxes and shows them in one message. cellValue does no range check of its own, so a window
 * has to call allRight before it writes.
 */
#include "workbook/box_ranges.h"

#include <optional>
#include <vector>

#include "platform/runtime/failure.h"
#include "platform/runtime/numbers.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"

namespace workbook::boxes {

namespace {

// The most boxes that one refusal names: a message of every box on a page of the section
// designer outgrows a laptop's screen.
constexpr std::size_t kMostNamed = 5;

// For 1 to 1000 whole, both 1 and 1000 pass, while 2.5 fails as its whole part is 2.
bool within(const Range& range, double number) {
  const bool whole = !range.whole || platform::wholePart(number) == number;
  return number >= range.low && number <= range.high && whole;
}

// "a whole number from 1 to 1000", "a number from 0.11 to 110"
std::string allowed(const Range& range) {
  const std::string kind = range.whole ? "a whole number" : "a number";
  return kind + " from " + platform::numberText(range.low) + " to " +
         platform::numberText(range.high);
}

// The first boxes refused, one a line, then how many more there are.
std::string refusalMessage(const std::vector<std::string>& refusals) {
  std::string message;
  for (std::size_t i = 0; i < refusals.size() && i < kMostNamed; ++i)
    message += (i == 0 ? "" : "\n") + refusals[i];
  // Seven refusals give five lines and then "2 more boxes are refused as well."
  if (refusals.size() <= kMostNamed) return message;
  const std::size_t more = refusals.size() - kMostNamed;
  return message + "\n" + std::to_string(more) + (more == 1 ? " more box is" : " more boxes are") +
         " refused as well.";
}

std::string named(const Checked& box) {
  if (box.range.unit.empty()) return box.caption;
  return box.caption + " (" + std::string(box.range.unit) + ")";
}

}  // namespace

platform::CellValue cellValue(const platform::ui::Control& box) {
  const std::string& text = box.text();
  return platform::CellValue::text(platform::numberWithoutBlanks(text).value_or(text));
}

std::string refusal(const Checked& box) {
  const std::string& text = platform::ui::control(box.box).text();
  // Tested before the number is read, so a permitted empty box needs no number in range. A box
  // holding only blanks is not empty here and goes on to the reading.
  if (text.empty() && box.emptyAllowed) return {};
  const std::optional<double> number = platform::parseNumber(text);
  if (number && within(box.range, *number)) return {};
  const std::string typed = text.empty() ? "an empty box" : platform::quote(text);
  return named(box) + ": type " + allowed(box.range) + ", not " + typed + ".";
}

bool allRight(std::span<const Checked> boxes) {
  std::vector<std::string> refusals;
  const Checked* first = nullptr;
  for (const Checked& box : boxes) {
    if (!platform::ui::control(box.box).enabled()) continue;
    std::string why = refusal(box);
    if (why.empty()) continue;
    // Points into the caller's span, so the focus below can find the box that the message names
    // first.
    if (!first) first = &box;
    refusals.push_back(std::move(why));
  }
  if (!first) return true;
  platform::ui::messageBox(refusalMessage(refusals));
  platform::ui::control(first->box).focus();
  return false;
}

platform::ui::PictureText unitBeside(const platform::ui::Rect& box, const Range& range) {
  // The text starts 60 right of the box's edge and widens by 90 a character: "cm" gets 240 + 180 =
  // 420.
  return {
      .place = {box.left + box.width + 60, box.top + 30, 240 + 90 * int(range.unit.size()), 255},
      .text = range.unit};
}

}  // namespace workbook::boxes
