#include "settings/boxes.h"

#include "links/links.h"
#include "platform/runtime/skipping.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/ui.h"

namespace settings {

platform::sheet::Worksheet& settingsSheet(std::string_view fileName, int position) {
  return links::attachWorkbook(fileName).worksheet(position);
}

void fillBox(std::string_view box, const platform::CellValue& value) {
  platform::ui::control(box).setText(platform::toText(value));
}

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

void writeBoxes(platform::sheet::Worksheet& sheet, std::span<const BoxCell> boxes) {
  for (const BoxCell& pair : boxes)
    sheet.range(pair.address)
        .setValue(platform::CellValue::text(platform::ui::control(pair.box).text()));
}

}  // namespace settings
