/*
 * Carries out a range's operations on the cells of its area, partly through the worksheet and
 * partly through its cell store. Copying and pasting meet only in the process-wide clipboard: copy
 * packs the filled cells of visible rows into a block, and pasteSpecialValues writes that block
 * from the top left cell of its own range, so a copy must come first.
 */
#include "platform/runtime/failure.h"
#include "platform/runtime/numbers.h"
#include "platform/sheet/address.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/clipboard.h"

namespace platform::sheet {

// A range of several cells answers with its top left one.
CellValue Range::value() const {
  return sheet_->cell(area_.top, area_.left);
}

void Range::setValue(const CellValue& value) {
  // A text typed as a number is stored as that number, as the spreadsheet stores it, in
  // every cell but one formatted as Text, which keeps the text as typed.
  const auto number = value.isText() ? typedNumber(value.textValue()) : std::nullopt;
  const CellValue typed = number ? CellValue::number(*number) : value;
  const CellStore& store = cellStore(*sheet_);
  for (long row = area_.top; row <= area_.bottom; ++row) {
    for (long column = area_.left; column <= area_.right; ++column) {
      // The format is looked up cell by cell, so one call can store text in some cells and a
      // number in others; a cell not held takes the number.
      const Cell* held = store.find(row, column);
      sheet_->setCell(row, column, held && held->textFormat ? value : typed);
    }
  }
}

void Range::clear() {
  cellStore(*sheet_).eraseArea(area_);
}

void Range::copy() const {
  CopiedBlock block;
  const CellStore& store = cellStore(*sheet_);
  block.rows = area_.rows() - store.hiddenRows(area_.top, area_.bottom);
  block.columns = area_.columns();
  const auto& columns = store.columns();
  // Visits only the columns and cells held, so a large, mostly empty area stays cheap.
  for (auto col = columns.lower_bound(area_.left);
       col != columns.end() && col->first <= area_.right; ++col) {
    for (auto cell = col->second.lowerBound(area_.top);
         cell != col->second.end() && cell->row() <= area_.bottom; ++cell) {
      const long row = cell->row();
      if (cell->cell().value.isEmpty() || sheet_->rowHidden(row)) continue;
      // Closes the gaps of hidden rows: with rows 1 to 5 copied and row 3 hidden, row 5 lands at 5
      // - 1 - 1 = 3 in a block of 4 rows.
      const long packedRow = row - area_.top - store.hiddenRows(area_.top, row - 1);
      block.entries.push_back({packedRow, col->first - area_.left, cell->cell().value});
    }
  }
  clipboard() = std::move(block);
}

void Range::pasteSpecialValues(bool transpose) {
  const auto& block = clipboard();
  if (!block) throw Failure("There is nothing copied to paste");
  const long rows = transpose ? block->columns : block->rows;
  const long columns = transpose ? block->rows : block->columns;
  // The block alone sets the size: 2 rows by 3 columns, transposed, fill 3 rows by 2 columns.
  const Area target{area_.top, area_.left, area_.top + rows - 1, area_.left + columns - 1};
  // Tested before anything is emptied, so a refused paste leaves the worksheet as it was.
  if (target.bottom > kMaxRows || target.right > kMaxColumns) {
    throw Failure("The copied block does not fit on the worksheet from " +
                  cellName(area_.top, area_.left));
  }
  // The block lists only filled cells, so without this its empty ones would leave old values
  // standing.
  cellStore(*sheet_).emptyArea(target);
  for (const auto& entry : block->entries) {
    const long row = transpose ? entry.column : entry.row;
    const long column = transpose ? entry.row : entry.column;
    sheet_->setCell(target.top + row, target.left + column, entry.value);
  }
}

void Range::autoFilter() {
  cellStore(*sheet_).toggleFilter(area_);
}

void Range::autoFilter(int field, std::string_view criteria1) {
  if (field < 1 || field > area_.columns()) {
    throw Failure("The filter field " + std::to_string(field) + " lies outside the range");
  }
  if (criteria1 != "<>") {
    throw Failure("The filter criterion " + quote(criteria1) + " is not supported");
  }
  // Fields count from 1 at the left edge: field 2 of a range starting in column 3 is column 4.
  cellStore(*sheet_).filterNonBlank(area_, area_.left + field - 1);
}

}  // namespace platform::sheet
