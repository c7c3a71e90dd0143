#pragma once

#include <chrono>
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
// the program's message boxes, with the program's title.
void speakForTheSpreadsheet();

// Settles each save that failed with the engineer: another place, another try or the end
// without saving, and a recovery file where no one can choose. `allSaved` turns false
// when changes did not reach a file the engineer chose.
platform::FailedSaveHandler failedSaves(bool& allSaved);

// The program's end: stops the recovery copies, unloads every window and writes each workbook
// and drawing that the run changed to its file. A save that fails is settled as `failedSaves` does,
// and the other files are still written. 0 when all went through, else 1.
int end();

// From now on SIGTERM, SIGHUP and SIGINT (the desktop's log-out, Ctrl+C in the terminal)
// end the program as File > exit does with no one there to answer, at any moment: a box or
// dialog that waits is closed unanswered and the event loops end; the program's end then
// saves what changed, and where a save fails the changes go to a recovery file. A signal
// during the end changes nothing of it. Needs a QApplication.
void endWhenTheSessionEnds();

// Whether a signal has asked the program to end; the program is then ended as it asks. For
// the places that run outside the event loop: before it starts, between a driver's actions.
bool sessionEnded();

// From now on, between commands, each workbook that changed since its last recovery copy is
// copied again, on a thread of its own (platform::sheet::Application::keepRecoveryCopies); a
// copy that cannot be written is told on the standard error. Needs a QApplication.
void keepRecoveryCopies();
// No more recovery copies are written: the program ends.
void stopRecoveryCopies();

// Why the program cannot show its windows, in one line, found out before Qt connects to the
// display: DISPLAY is not set, or its display cannot be reached or does not answer within
// `limit`. Empty where Qt may go on; a platform other than X11's Qt finds out about itself.
std::string displayProblem(std::chrono::milliseconds limit);
// What the program says in one line after Qt's own lines where Qt could not start.
std::string whyQtCouldNotStart();

// Runs the program until it ends, then ends it as `end` does and prints where the drawings
// are. Needs a QApplication.
int run();

}  // namespace app
