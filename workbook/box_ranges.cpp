#include "workbook/box_ranges.h"

#include <optional>

#include "platform/runtime/failure.h"
#include "platform/runtime/numbers.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"

namespace workbook::boxes {

namespace {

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
  if (text.empty() && box.emptyAllowed) return {};
  const std::optional<double> number = platform::parseNumber(text);
  if (number && within(box.range, *number)) return {};
  const std::string typed = text.empty() ? "an empty box" : platform::quote(text);
  return named(box) + ": type " + allowed(box.range) + ", not " + typed + ".";
}

bool allRight(std::span<const Checked> boxes) {
  std::string refusals;
  for (const Checked& box : boxes) {
    if (!platform::ui::control(box.box).enabled()) continue;
    const std::string why = refusal(box);
    if (why.empty()) continue;
    if (!refusals.empty()) refusals += '\n';
    refusals += why;
  }
  if (refusals.empty()) return true;
  platform::ui::messageBox(refusals);
  return false;
}

platform::ui::PictureText unitBeside(const platform::ui::Rect& box, const Range& range) {
  return {
      .place = {box.left + box.width + 60, box.top + 30, 240 + 90 * int(range.unit.size()), 255},
      .text = range.unit};
}

}  // namespace workbook::boxes
