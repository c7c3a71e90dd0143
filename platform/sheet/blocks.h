#pragma once

#include <cstddef>

// Memory for the bulk of a workbook being read: its cells. A block of a huge page or more is
// asked for in huge pages where the system has them, and filled when it is taken: a few page
// faults, or one call, not thousands.
namespace platform::sheet {

void* allocateBlock(std::size_t bytes);
void freeBlock(void* block, std::size_t bytes) noexcept;

// Address room for at least `bytes`, aligned to a huge page and taken from the system only as
// it is filled, within a mapping to give to unmapRoom.
struct MappedRoom {
  char* room;
  char* mapping;
  std::size_t mapped;
};
MappedRoom mapRoom(std::size_t bytes);
void unmapRoom(const MappedRoom& room) noexcept;
// Fills mapped room of `size` bytes from `filled` up to at least `needed`, a huge page or
// more at a time; where the filling now ends.
std::size_t fillBlock(char* room, std::size_t size, std::size_t filled, std::size_t needed);
// Gives the whole pages within `bytes` at `room` back to the system, which fills them anew
// with zeros when they are next used.
void returnPages(const void* room, std::size_t bytes) noexcept;

}  // namespace platform::sheet
