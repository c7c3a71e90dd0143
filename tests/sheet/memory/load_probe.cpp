// sheet_load_probe FILE: loads the workbook and prints how it went, one line each:
//   loaded N cells            or   refused: MESSAGE
//   peak N KiB                the process's peak resident memory
//   threads started           or   threads none (when the system starts none)
// The status is 0 when it loaded and 1 when it was refused.
#include <sys/resource.h>

#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/runtime/failure.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/sheet.h"

namespace {

using platform::sheet::Workbook;

std::size_t cellCount(Workbook& book) {
  std::size_t cells = 0;
  for (int position = 1; position <= book.worksheetCount(); ++position) {
    for (const auto& [number, column] : cellStore(book.worksheet(position)).columns()) {
      cells += static_cast<std::size_t>(column.end() - column.begin());
    }
  }
  return cells;
}

bool threadsStart() {
  try {
    std::thread([] {}).join();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sheet_load_probe FILE\n");
    return 2;
  }
  int status = 0;
  try {
    auto book = Workbook::load(argv[1]);
    std::printf("loaded %zu cells\n", cellCount(*book));
  } catch (const platform::Failure& failure) {
    std::printf("refused: %s\n", failure.what());
    status = 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak %ld KiB\nthreads %s\n", usage.ru_maxrss, threadsStart() ? "started" : "none");
  return status;
}
