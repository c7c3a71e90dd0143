#pragma once

#include "platform/ui/design.h"
#include "platform/ui/ui.h"

// The section designer window: a grid of eight designer columns (one wall section each,
// left to right) and ten designer rows (one reinforcement value each, top to bottom).
namespace wallsections::designer {

inline constexpr std::string_view kWindow = "frmSecWall";
inline constexpr int kColumns = 8;
inline constexpr int kRows = 10;

platform::ui::WindowDesign design();

// The header label of designer column `column` (1 to 8), which shows its section's name.
platform::ui::Control& header(int column);
// The text box at designer column `column` (1 to 8) and designer row `row` (1 to 10).
platform::ui::Control& box(int column, int row);

// Whether every box that a save writes (those of the columns that show a section) holds
// what its designer row may; when not, one message names each box refused.
bool pageIsRight();

// Copies designer column 1 into the seven others, box by box.
void applyToAll();

}  // namespace wallsections::designer
