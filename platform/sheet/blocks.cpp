#include "platform/sheet/blocks.h"

#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace platform::sheet {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

bool large(std::size_t bytes) {
  return bytes >= kHugePage;
}

std::size_t roundedUp(std::size_t bytes, std::size_t step) {
  return (bytes + step - 1) / step * step;
}

std::size_t pageSize() {
  static const auto kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return kPage;
}

// Filled in one call rather than a fault at a time: where the system gives no huge pages
// its faults cost more than scanning the cells. Where the call is not known the room fills
// as it is used.
void fill(void* room, std::size_t bytes) {
  madvise(room, bytes, MADV_POPULATE_WRITE);
}

}  // namespace

void* allocateBlock(std::size_t bytes) {
  if (!large(bytes)) return ::operator new(bytes);
  const std::size_t rounded = roundedUp(bytes, kHugePage);
  void* block = std::aligned_alloc(kHugePage, rounded);
  if (!block) throw std::bad_alloc();
  madvise(block, rounded, MADV_HUGEPAGE);
  fill(block, rounded);
  return block;
}

void freeBlock(void* block, std::size_t bytes) noexcept {
  if (large(bytes)) {
    std::free(block);
  } else {
    ::operator delete(block);
  }
}

// Room that would fill at least half of its huge pages: ordinary pages cost a page fault each
// to fill, which costs more than the memory that the last huge page leaves unused.
bool inHugePages(std::size_t bytes) {
  return bytes >= kHugePage / 2;
}

std::size_t mappedSize(std::size_t bytes) {
  return roundedUp(bytes, inHugePages(bytes) ? kHugePage : pageSize());
}

MappedRoom mapRoom(std::size_t bytes) {
  const std::size_t size = mappedSize(bytes);
  const bool huge = inHugePages(bytes);
  // Room in huge pages is mapped a huge page longer, to start at one; what lies around it is
  // unmapped, so that no huge page reaches beyond the room.
  const std::size_t mapped = huge ? size + kHugePage : size;
  void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  char* const start = static_cast<char*>(mapping);
  const std::uintptr_t past = reinterpret_cast<std::uintptr_t>(start) % kHugePage;
  char* const room = huge && past ? start + (kHugePage - past) : start;
  if (room > start) munmap(start, static_cast<std::size_t>(room - start));
  if (start + mapped > room + size) {
    munmap(room + size, static_cast<std::size_t>(start + mapped - (room + size)));
  }
  if (huge) madvise(room, size, MADV_HUGEPAGE);
  return {room, size};
}

void unmapRoom(const MappedRoom& room) noexcept {
  munmap(room.room, room.size);
}

std::size_t fillBlock(char* room, std::size_t size, std::size_t filled, std::size_t needed) {
  const std::size_t end =
      std::min(roundedUp(std::max(needed, filled + kHugePage), kHugePage), size);
  if (end > filled) fill(room + filled, end - filled);
  return end;
}

void returnPages(const void* room, std::size_t bytes) noexcept {
  const std::uintptr_t page = pageSize();
  const auto start = reinterpret_cast<std::uintptr_t>(room);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t last = (start + bytes) / page * page;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace platform::sheet
