#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/runtime/cell_value.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/design.h"
#include "settings/boxes.h"

// What the settings dialogs share: reaching their worksheets, filling boxes from cells,
// writing boxes back, and boxes that stand for one setting together.
namespace settings::dialogs {

using platform::CellValue;
using platform::sheet::Worksheet;

// The font of the dialogs, in which their designed places fit their captions.
inline constexpr platform::ui::Font kDialogFont{.family = "Tahoma", .points = 8.25};

CellValue cellAt(Worksheet& sheet, std::string_view a1);

// The box's text stored as typed, the empty text included; boxes are filled as text by
// `fillBox`.
void writeText(Worksheet& sheet, std::string_view a1, std::string_view box);
// The box's text taken as a number and divided by `divisor`; a text that is no number
// fails and nothing is written.
void writeScaled(Worksheet& sheet, std::string_view a1, std::string_view box, double divisor);
void writeNumber(Worksheet& sheet, std::string_view a1, double number);

bool ticked(std::string_view box);
void tick(std::string_view box, bool on);
bool selected(std::string_view option);

// Each box of `group` ("Form12.Check8"), when it becomes ticked, clears the others in turn.
void linkExclusive(std::initializer_list<std::string_view> group);

}  // namespace settings::dialogs
