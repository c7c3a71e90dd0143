#include "platform/sheet/blocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace platform::sheet {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

bool large(std::size_t bytes) {
  return bytes >= kHugePage;
}

}  // namespace

void* allocateBlock(std::size_t bytes) {
  if (!large(bytes)) return ::operator new(bytes);
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, rounded);
  if (!block) throw std::bad_alloc();
  madvise(block, rounded, MADV_HUGEPAGE);
  // Filled in one call rather than a fault at a time: the bulk of a large workbook's memory
  // is taken here, and where the system gives no huge pages its faults cost more than
  // scanning the cells. Where the call is not known the block fills as it is used.
  madvise(block, rounded, MADV_POPULATE_WRITE);
  return block;
}

void freeBlock(void* block, std::size_t bytes) noexcept {
  if (large(bytes)) {
    std::free(block);
  } else {
    ::operator delete(block);
  }
}

}  // namespace platform::sheet
