#pragma once

namespace platform::sheet {
class Worksheet;
}

namespace walls {

// Registers this part's windows and binds the handlers that open them.
void registerWindows();

// The worksheets of the shear-wall commands, taken by position from the active workbook of
// the spreadsheet application (attached anew with "\zendavo.xlsm"), `wall` first. Commands
// that touch no flag take the wall sheet alone.
struct WallSheets {
  platform::sheet::Worksheet& wall;
  platform::sheet::Worksheet& flag;
};
WallSheets attachWallSheets();
platform::sheet::Worksheet& attachWallSheet();

}  // namespace walls
