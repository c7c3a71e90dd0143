// Feeds arbitrary bytes to the workbook readers: every input either reads or fails with
// a Failure; anything else (a crash, a leak, another exception) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    auto book = platform::sheet::Workbook::loadBytes(bytes, "fuzz.xlsx");
    if (book->worksheetCount() > 0) book->worksheet(1).range("A1:Z100").copy();
  } catch (const platform::Failure&) {
  }
  try {
    platform::sheet::Workbook::fromCells(bytes);
  } catch (const platform::Failure&) {
  }
  return 0;
}
