#pragma once

#include <string>

#include "platform/ui/design.h"

namespace platform::sheet {
class Worksheet;
}

// The wall details editor `frmwall`: one wall of the wall pier table at a time, up to ten
// of its rows in a grid, paged by the workbook cell `currentWall`.
namespace walls {

inline constexpr int kGridRows = 10;

// The heading band of the shear-wall windows' background pictures.
inline constexpr platform::ui::Colour kHeadingBand = platform::ui::Colour::fixed(0xf5d547);

// The four columns of boxes, as the table columns they edit.
enum class BoxColumn { CI, CJ, CL, CM };

// "frmwall.Text30": the box of `column` in grid row k (1 to 10).
std::string boxPath(BoxColumn column, int k);

platform::ui::WindowDesign frmwallDesign();
// Binds the Click handlers of the editor's buttons and check boxes.
void bindWallEditor();

// Fills the editor with the wall that `currentWall` names: the title, the grid (emptied
// first; the wall's first ten rows in row order) and the placement option of the wall's
// last row that has a known code. Writes no cell.
void loadWallGrid(platform::sheet::Worksheet& wallSheet);

}  // namespace walls
