#pragma once

namespace platform::sheet {
class Worksheet;
}

namespace walls {

// Registers this part's windows and binds the handlers that open them.
void registerWindows();

// The two worksheets of the shear-wall commands, taken by position from the active workbook
// of the spreadsheet application (attached anew with "\zendavo.xlsm"), `wall` first.
struct WallSheets {
  platform::sheet::Worksheet& wall;
  platform::sheet::Worksheet& flag;
};
WallSheets attachWallSheets();

}  // namespace walls
