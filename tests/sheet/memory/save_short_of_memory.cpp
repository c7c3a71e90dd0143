// save_short_of_memory FILE BYTES: loads the workbook FILE, writes a cell, lets the process
// take only BYTES more address space and saves; prints what the save said, or "saved".
// A process of its own, so that no memory that another test left free can serve the save.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"

namespace {

std::size_t addressSpace() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The stack that the save will use is in place before the limit holds.
void growStack() {
  volatile char room[1 << 20];
  room[0] = 0;
  room[sizeof room - 1] = 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string said = "saved";
  try {
    auto book = platform::sheet::Workbook::load(argv[1]);
    book->worksheet(1).setCell(1, 1, platform::CellValue::number(-1));
    growStack();
    malloc_trim(0);
    const rlimit limit{addressSpace() + std::strtoul(argv[2], nullptr, 10), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    book->save();
  } catch (const platform::Failure& failure) {
    said = failure.what();
  }
  std::puts(said.c_str());
  return 0;
}
