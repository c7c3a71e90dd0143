/*
 * Carries values between controls and worksheet cells for the settings windows. Reading goes
 * straight from cell to box as text, while writing passes through CellWrites, which collects
 * address and value pairs first and touches the sheet only in write(). The dialogs part adds tick
 * and option helpers, and links boxes so that ticking one clears the rest of its group.
 */
#include "settings/boxes.h"

#include <optional>
#include <string>
#include <vector>

#include "links/links.h"
#include "platform/runtime/failure.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/skipping.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/ui.h"
#include "workbook/box_ranges.h"

namespace settings {

platform::sheet::Worksheet& settingsSheet(std::string_view fileName, int position) {
  return links::attachWorkbook(fileName).worksheet(position);
}

void fillBox(std::string_view box, const platform::CellValue& value) {
  platform::ui::control(box).setText(platform::toText(value));
}

// A comparison that cannot be made yields an empty optional, turned into false here. So holds(v,
// 1) and holds(v, 0) can both be false, and a failed test for 1 must not be read as 0.
bool holds(const platform::CellValue& value, double number) {
  return platform::skipValue([&] { return platform::equalsNumber(value, number); }).value_or(false);
}

void fillScaled(std::string_view box, const platform::CellValue& value, double factor) {
  platform::ui::control(box).setText(platform::scaledText(value, factor));
}

void fillBoxes(platform::sheet::Worksheet& sheet, int position, std::span<const BoxCell> boxes) {
  for (const BoxCell& pair : boxes) {
    withCell(sheet, position, pair.address,
             [&](const platform::CellValue& value) { fillBox(pair.box, value); });
  }
}

double boxNumber(std::string_view box, std::string_view field) {
  const std::string& text = platform::ui::control(box).text();
  const std::optional<double> number = platform::parseNumber(text);
  if (!number)
    throw platform::Failure(std::string(field) + " is not a number: " + platform::quote(text));
  return *number;
}

void CellWrites::text(platform::sheet::Worksheet& sheet, std::string_view a1,
                      std::string_view box) {
  // The address is copied but the sheet is kept as a pointer, so the worksheet has to outlive the
  // call to write().
  pending_.push_back(
      {&sheet, std::string(a1), workbook::boxes::cellValue(platform::ui::control(box))});
}

void CellWrites::texts(platform::sheet::Worksheet& sheet, std::span<const BoxCell> boxes) {
  for (const BoxCell& pair : boxes) text(sheet, pair.address, pair.box);
}

// With divisor 100, a typed 25 is queued as 0.25. boxNumber throws before anything is added, so a
// bad text leaves the queue as it was.
void CellWrites::scaled(platform::sheet::Worksheet& sheet, std::string_view a1,
                        std::string_view box, double divisor, std::string_view field) {
  number(sheet, a1, boxNumber(box, field) / divisor);
}

void CellWrites::number(platform::sheet::Worksheet& sheet, std::string_view a1, double number) {
  pending_.push_back({&sheet, std::string(a1), platform::CellValue::number(number)});
}

// The queue is not emptied, and a cell added twice ends with the value added last.
void CellWrites::write() const {
  for (const Pending& cell : pending_) cell.sheet->range(cell.address).setValue(cell.value);
}

void writeBoxes(platform::sheet::Worksheet& sheet, std::span<const BoxCell> boxes) {
  CellWrites writes;
  writes.texts(sheet, boxes);
  writes.write();
}

namespace dialogs {

namespace ui = platform::ui;

CellValue cellAt(Worksheet& sheet, std::string_view a1) {
  return sheet.range(a1).value();
}

// A greyed box has the value 2 and therefore counts as not ticked.
bool ticked(std::string_view box) {
  return ui::control(box).value() == 1;
}

void tick(std::string_view box, bool on) {
  ui::control(box).setValue(on ? 1 : 0);
}

bool selected(std::string_view option) {
  return ui::control(option).value() == 1;
}

void linkExclusive(std::initializer_list<std::string_view> group) {
  // The handlers run long after this call, when the initializer list is gone, so each one keeps
  // its own copy of the names.
  const std::vector<std::string> boxes(group.begin(), group.end());
  for (const std::string& box : boxes) {
    ui::on(box, ui::Event::Click, [box, boxes] {
      // A click that clears a box changes nothing else, so a group may end with no box ticked. It
      // also ends the chain should clearing another box raise that box's own click.
      if (!ticked(box)) return;
      for (const std::string& other : boxes)
        if (other != box) tick(other, false);
    });
  }
}

}  // namespace dialogs

}  // namespace settings
