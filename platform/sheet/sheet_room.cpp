/*
 * Keeps the reading budget in step with the memory that a sheet's columns take. expect() may
 * reserve one arena for the whole area, column() hands out shares of it while they fit, and grow()
 * serves columns that run out of room. finish() comes last and settles what the arena did not use.
 */
#include "platform/sheet/sheet_room.h"

#include <algorithm>

namespace platform::sheet {
namespace {

constexpr std::size_t kEntryBytes = sizeof(Column::Entry);
constexpr std::size_t kColumnNodeBytes = kTreeNodeBytes + sizeof(std::pair<const long, Column>);
constexpr std::size_t kFirstRoom = 4;  // cells, for a column beyond the reserved room

}  // namespace

bool SheetRoom::expect(std::size_t rows, std::size_t columns, std::size_t partBytes) {
  constexpr std::size_t kSmallestCell = 4;  // "<c/>"
  // Each column's room starts aligned: the arena holds the columns' rooms rounded up.
  constexpr std::size_t kAlign = alignof(std::max_align_t);
  const std::size_t cells = rows * columns;
  const std::size_t bytes = columns * ((rows * kEntryBytes + kAlign - 1) / kAlign * kAlign);
  // Guards against a file that claims a huge area: a part of 1000 bytes can describe at most 250
  // cells. Only one arena is ever reserved.
  if (arena_ || cells == 0 || cells > partBytes / kSmallestCell ||
      mappedSize(bytes) > budget_.memoryLeft()) {
    return false;
  }
  budget_.take(mappedSize(bytes), "cells");
  arena_ = store_.keepArena(std::make_unique<CellArena>(bytes));
  expectedRows_ = rows;
  return true;
}

Column& SheetRoom::column(long number) {
  // Charged at each call, so callers should keep the column they get.
  budget_.take(kColumnNodeBytes, "cells");
  const std::size_t expected = expectedRows_ * kEntryBytes;
  CellArena* const arena = arena_ && arena_->fits(expected) ? arena_ : nullptr;
  Column& column = store_.loadingColumn(number, arena);
  if (arena) column.reserve(expectedRows_);
  return column;
}

void SheetRoom::grow(Column& column) {
  // Room doubles from 4 to 8 to 16, so appending stays cheap on average.
  const std::size_t rows = std::max(kFirstRoom, 2 * column.room());
  const std::size_t bytes = rows * kEntryBytes;
  // The reserved room was taken from the budget when it was reserved.
  const bool reserved = column.arena() && column.arena()->fits(bytes);
  // Measured before reserve() changes the column's room, and given back only afterwards, as old
  // and new room exist together while the cells move.
  const std::size_t before = ownRoom(column);
  if (!reserved) budget_.take(bytes, "cells");
  column.reserve(rows);
  budget_.giveBack(before);
}

std::size_t SheetRoom::ownRoom(const Column& column) const {
  // Room inside the arena counts as 0 because expect() charged the arena as a whole.
  return arena_ && arena_->holds(column.data()) ? 0 : column.room() * kEntryBytes;
}

void SheetRoom::finish() {
  store_.loaded();
  if (!arena_) return;
  std::size_t unused = arena_->unused();
  for (const auto& [number, column] : store_.columns()) {
    if (!arena_->holds(column.data())) continue;
    // A column with room for 1000 cells that holds 900 gives back the bytes of 100.
    const std::size_t rest = (column.room() - column.size()) * kEntryBytes;
    returnPages(column.data() + column.size(), rest);
    unused += rest;
  }
  budget_.giveBack(unused);
}

}  // namespace platform::sheet
