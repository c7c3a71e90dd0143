#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/file_saving.h"

// The program: its windows, the roads of its commands and its start.
namespace app {

// The title of every message box that names none.
inline constexpr std::string_view kProgramTitle = "Zendavo";

// Makes every window of the program known, binds the handlers of the main window and
// the notice windows, and gives message boxes the program's title. The settings and shear-wall
// windows bind `Form1.colbeam` and `Form1.Command8` when they register.
void registerWindows();

// Reports a failure that ended a command: the hourglass goes back to the arrow, the
// progress and wait windows are hidden, and one message says what failed.
void reportFailure(const char* what);

// Shows the main window as it is designed, and lets new drawings go beside the engineer's
// workbook (placeNewDrawingsBesideTheWorkbook); nothing else happens at start.
void start();

// New drawings go to the folder of the workbook that the spreadsheet application has open
// from a file when the program starts; without one, to the current folder, which stands
// for the drive root that holds the sample building.
void placeNewDrawingsBesideTheWorkbook();

// Where each drawing of the run is, one line a drawing: "Drawing1 is saved in FILE" (and the
// file it went beside, where another program had changed its own), or why it has no file.
std::vector<std::string> whereTheDrawingsAre();

// The spreadsheet application tells and asks the engineer about the workbooks it holds in
// the program's message boxes.
void speakForTheSpreadsheet();

// Settles each save that failed with the engineer: another place, another try or the end
// without saving, and a recovery file where no one can choose. `allSaved` turns false
// when changes did not reach a file the engineer chose.
platform::FailedSaveHandler failedSaves(bool& allSaved);

// The program's end: unloads every window and writes each workbook and drawing that the
// run changed to its file. A save that fails is settled as `failedSaves` does, and the
// other files are still written. 0 when all went through, else 1.
int end();

// From now on, when the session ends the program (SIGTERM, SIGHUP), `run` ends it as the
// engineer's exit does, but with no one there to answer: a save that fails goes to a
// recovery file. Needs a QApplication.
void endWhenTheSessionEnds();

// Runs the program until it ends, then ends it as `end` does and prints where the drawings
// are. Needs a QApplication.
int run();

}  // namespace app
