/*
 * Carries values between the dialogs' controls and worksheet cells, with controls given by full
 * name and cells by A1 address. Text goes through the shared box writer, while numbers are
 * converted and then stored by one common cell write. Click handlers keep grouped tick boxes
 * exclusive.
 */
#include "settings/dialog_cells.h"

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "settings/boxes.h"

namespace settings::dialogs {

namespace ui = platform::ui;

CellValue cellAt(Worksheet& sheet, std::string_view a1) {
  return sheet.range(a1).value();
}

void writeText(Worksheet& sheet, std::string_view a1, std::string_view box) {
  const BoxCell pair{box, a1};
  writeBoxes(sheet, {&pair, 1});
}

void writeScaled(Worksheet& sheet, std::string_view a1, std::string_view box, double divisor) {
  // Converted before the cell is touched: "50" with a divisor of 10 stores 5.
  const double typed = platform::toNumber(CellValue::text(ui::control(box).text()));
  writeNumber(sheet, a1, typed / divisor);
}

void writeNumber(Worksheet& sheet, std::string_view a1, double number) {
  sheet.range(a1).setValue(CellValue::number(number));
}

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
  // Owned copies, because the handlers outlive the caller's list.
  const std::vector<std::string> boxes(group.begin(), group.end());
  for (const std::string& box : boxes) {
    ui::on(box, ui::Event::Click, [box, boxes] {
      // A box being cleared stops here, so clearing the others cannot cascade.
      if (!ticked(box)) return;
      for (const std::string& other : boxes)
        if (other != box) tick(other, false);
    });
  }
}

}  // namespace settings::dialogs
