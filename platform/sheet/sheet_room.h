#pragma once

#include <cstddef>

#include "platform/sheet/cell_store.h"
#include "platform/sheet/reading_budget.h"

// How much memory the cells of a worksheet being read take, and when, all against the
// reading's one budget. Room reserved ahead for the area the file says the sheet uses is
// taken when it is reserved, and what the cells leave of it is given back once the sheet is
// read; a column beyond that room grows with the cells it holds, never with a row count it
// might hold.
namespace platform::sheet {

// The memory that a cell's value takes beyond the cell, a text referred to counted where it is
// kept. Asked for every cell read: inline.
inline std::size_t valueBytes(const CellValue& value) {
  return value.isText()    ? (value.refersToText() ? 0 : textBytes(value.textValue()))
         : value.isError() ? textBytes(value.errorCode())
                           : 0;
}

class SheetRoom {
 public:
  SheetRoom(CellStore& store, ReadingBudget& budget) : store_(store), budget_(budget) {}
  SheetRoom(const SheetRoom&) = delete;
  SheetRoom& operator=(const SheetRoom&) = delete;

  // Room ahead for `rows` rows of `columns` columns, unless a part of `partBytes` could not
  // describe that many cells or the budget could not hold them: whether it is reserved.
  bool expect(std::size_t rows, std::size_t columns, std::size_t partBytes);

  // The column of the store that the cells read go into, made on first use.
  Column& column(long number);

  // The cell appended to `column` (see Column::append), its room taken first.
  template <class MakeValue>
  Cell& append(Column& column, long row, MakeValue&& makeValue, bool formula, bool textFormat) {
    if (column.size() == column.room()) grow(column);
    Cell& cell = column.append(row, makeValue, formula, textFormat);
    budget_.take(valueBytes(cell.value), "cells");
    return cell;
  }

  // Every cell read: the columns in row order, and the room reserved but not used given
  // back to the system and to the budget.
  void finish();

 private:
  void grow(Column& column);
  // The room of a column outside the reserved room.
  std::size_t ownRoom(const Column& column) const;

  CellStore& store_;
  ReadingBudget& budget_;
  CellArena* arena_ = nullptr;
  std::size_t expectedRows_ = 0;
};

}  // namespace platform::sheet
