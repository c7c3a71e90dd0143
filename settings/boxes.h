#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/cell_value.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/design.h"
#include "workbook/design_workbook.h"

// What the settings windows share: reaching their worksheets, moving box texts to and from
// cells, and boxes that stand for one setting together.
namespace settings {

// A worksheet of the design workbook, attaching to the spreadsheet application anew.
platform::sheet::Worksheet& settingsSheet(std::string_view fileName, int position);

// Hands the value of a cell of worksheet `position` to `use`; a failure names the cell.
template <class Use>
void withCell(platform::sheet::Worksheet& sheet, int position, std::string_view address,
              Use&& use) {
  workbook::fromCell(sheet, {position, address}, std::forward<Use>(use));
}

// A box ("Form3.Text2") and the cell that keeps what it holds.
struct BoxCell {
  std::string_view box;
  std::string_view address;
};

// Puts a cell's value into a box ("Form3.Text2") as text.
void fillBox(std::string_view box, const platform::CellValue& value);
// Fills each box from its cell of worksheet `position` as text, in order.
void fillBoxes(platform::sheet::Worksheet& sheet, int position, std::span<const BoxCell> boxes);

// The number typed in a box; a text that is no number, the empty text included, fails with
// one message that names `field`, what the box holds.
double boxNumber(std::string_view box, std::string_view field);

// The cells that one "ok" writes, in order. Each value is taken from its control when it is
// added, so a box that holds no number stops the save before the first cell is written.
class CellWrites {
 public:
  // What the box holds (workbook::boxes::cellValue): a number typed as that number, any
  // other text as typed, the empty text included.
  void text(platform::sheet::Worksheet& sheet, std::string_view a1, std::string_view box);
  void texts(platform::sheet::Worksheet& sheet, std::span<const BoxCell> boxes);
  // The box's number divided by `divisor` (a length typed in cm stored in m).
  void scaled(platform::sheet::Worksheet& sheet, std::string_view a1, std::string_view box,
              double divisor, std::string_view field);
  void number(platform::sheet::Worksheet& sheet, std::string_view a1, double number);
  // Writes the cells in the order they were added.
  void write() const;

 private:
  struct Pending {
    platform::sheet::Worksheet* sheet;
    std::string address;
    platform::CellValue value;
  };
  std::vector<Pending> pending_;
};

// Writes what each box holds to its cell, in order, as CellWrites::text does.
void writeBoxes(platform::sheet::Worksheet& sheet, std::span<const BoxCell> boxes);

// Whether the cell equals `number`; an empty cell counts as 0, and a text that is no
// number or an error value meets no test, so the control it sets keeps its state.
bool holds(const platform::CellValue& value, double number);

// Runs `whenOne` when the cell equals 1 and `whenZero` when it equals 0, as `holds` tells.
template <typename One, typename Zero>
void onOneOrZero(const platform::CellValue& value, One whenOne, Zero whenZero) {
  if (holds(value, 1)) {
    whenOne();
  } else if (holds(value, 0)) {
    whenZero();
  }
}

// A box filled with the cell's number times `factor`, as text (stored metres shown in cm).
void fillScaled(std::string_view box, const platform::CellValue& value, double factor);

namespace dialogs {

using platform::CellValue;
using platform::sheet::Worksheet;

CellValue cellAt(Worksheet& sheet, std::string_view a1);

bool ticked(std::string_view box);
void tick(std::string_view box, bool on);
bool selected(std::string_view option);

// Each box of `group` ("Form12.Check8"), when it becomes ticked, clears the others in turn.
void linkExclusive(std::initializer_list<std::string_view> group);

}  // namespace dialogs

}  // namespace settings
