#pragma once

#include <optional>
#include <vector>

#include "platform/runtime/cell_value.h"

namespace platform::sheet {

// What the last Copy took: a block of values, with only its filled cells listed.
struct CopiedBlock {
  struct Entry {
    long row, column;  // 0-based within the block
    CellValue value;
  };
  long rows = 0, columns = 0;
  std::vector<Entry> entries;
};

// The application's clipboard, one for the process like the host's own.
std::optional<CopiedBlock>& clipboard();

}  // namespace platform::sheet
