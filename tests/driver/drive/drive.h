#pragma once

// The test driver: runs the program's windows against a workbook and a drawing, performs
// the actions of its command line and writes what happened.
namespace drive {

// Exit status 0 when every action ran, 2 for a usage error, 1 when the workbook cannot be
// read, the program's end (`menu:File/exit`) could not write a workbook or a drawing, or the
// file that a `wait-for:` waits for did not come.
int run(int argc, char** argv);

}  // namespace drive
