// Makes workbook files from a `.cells` text: cells_to_workbook IN.cells OUT.xlsm...
#include <filesystem>
#include <iostream>

#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: cells_to_workbook IN.cells OUT.xlsm...\n";
    return 2;
  }
  try {
    auto book = platform::sheet::Workbook::fromCellsFile(argv[1]);
    for (int i = 2; i < argc; ++i) {
      // A generated file is made anew, not kept as a backup of itself.
      std::filesystem::remove(argv[i]);
      book->saveAs(argv[i]);
    }
  } catch (const platform::Failure& failure) {
    std::cerr << failure.what() << "\n";
    return 1;
  }
  return 0;
}
