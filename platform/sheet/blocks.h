#pragma once

#include <cstddef>

// Memory for the bulk of a workbook being read: its cells. A block of a huge page or more is
// asked for in huge pages where the system has them, and filled when it is taken: a few page
// faults, or one call, not thousands.
namespace platform::sheet {

void* allocateBlock(std::size_t bytes);
void freeBlock(void* block, std::size_t bytes) noexcept;

// Address room for `bytes`, taken from the system only as it is filled, to give to unmapRoom.
// Room of half a huge page or more is asked for in whole huge pages; smaller room takes
// ordinary pages: a sheet of a few cells takes a few pages, not a huge page.
struct MappedRoom {
  char* room;
  std::size_t size;  // the memory the room takes once filled, in whole pages
};
MappedRoom mapRoom(std::size_t bytes);
// The memory that mapped room for `bytes` takes once filled.
std::size_t mappedSize(std::size_t bytes);
void unmapRoom(const MappedRoom& room) noexcept;
// Fills mapped room of `size` bytes from `filled` up to at least `needed`, a huge page or
// more at a time; where the filling now ends.
std::size_t fillBlock(char* room, std::size_t size, std::size_t filled, std::size_t needed);
// Gives the whole pages within `bytes` at `room` back to the system, which fills them anew
// with zeros when they are next used.
void returnPages(const void* room, std::size_t bytes) noexcept;

}  // namespace platform::sheet
