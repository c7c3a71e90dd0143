/*
 * Holds a sheet's cells in memory and answers reads, edits and filters over them. The public calls
 * check the row, the column and, for writes, the value, then pass on to a store that maps column
 * numbers to columns of entries sorted by row. Lookups are binary searches, so cells loaded in
 * another order must be sorted by `loaded()` before anything is looked up. A filter lies over the
 * cells and changes none of them. While a sheet loads, entries can take their room from an arena
 * that the store owns.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <utility>

#include "platform/runtime/failure.h"
#include "platform/sheet/address.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/xml_text.h"

namespace platform::sheet {
namespace {

// The filter's "<>" shows an error value's row: only an empty cell or the empty text is blank.
bool filteredOut(const CellValue& value) {
  return !value.isError() && platform::isBlank(value);
}

// A file can hold neither an infinite number nor a text that is not Unicode.
void checkStorable(const CellValue& value) {
  if (value.isNumber() && !std::isfinite(value.numberValue())) {
    throw Failure("A cell cannot hold a number that is infinite or not a number");
  }
  if (value.isText() && !validUtf8(value.textValue())) {
    throw Failure("A cell cannot hold a text that is not valid UTF-8");
  }
}

}  // namespace

CellArena::CellArena(std::size_t bytes)
    : mapping_(mapRoom(bytes)), data_(mapping_.room), size_(bytes) {}

CellArena::~CellArena() {
  unmapRoom(mapping_);
}

// Hands out room from the front of the block onwards, each piece starting at an aligned offset.
// Null means that the block has no room left, and nothing has changed then.
void* CellArena::take(std::size_t bytes) {
  if (!fits(bytes)) return nullptr;
  char* const room = data_ + aligned(used_);
  used_ = aligned(used_) + bytes;
  if (used_ > filled_) filled_ = fillBlock(data_, size_, filled_, used_);
  return room;
}

bool CellArena::holds(const void* room) const {
  const auto* at = static_cast<const char*>(room);
  return at >= data_ && at < data_ + size_;
}

// `used_` stays as it is, so `take` does not give this room out again; only the count and the
// pages change.
void CellArena::handBack(void* room, std::size_t bytes) noexcept {
  handedBack_ += bytes;
  returnPages(room, bytes);
}

Worksheet::Worksheet(Workbook& book) : book_(&book), store_(std::make_unique<CellStore>()) {}
Worksheet::~Worksheet() = default;

CellStore& cellStore(Worksheet& sheet) {
  return *sheet.store_;
}

const CellStore& cellStore(const Worksheet& sheet) {
  return *sheet.store_;
}

Range Worksheet::range(std::string_view a1) {
  return Range(*this, parseAddress(a1));
}

Range Worksheet::cells(long row, long column) {
  checkCell(row, column);
  return Range(*this, {row, column, row, column});
}

CellValue Worksheet::cell(long row, long column) const {
  checkCell(row, column);
  const Cell* held = store_->find(row, column);
  return held ? held->value : CellValue();
}

// Both checks come before the store is called, so a refused write leaves the sheet as it was.
void Worksheet::setCell(long row, long column, const CellValue& value) {
  checkCell(row, column);
  checkStorable(value);
  store_->set(row, column, value);
}

bool Worksheet::rowHidden(long row) const {
  return store_->hiddenRows(row, row) == 1;
}

namespace {

bool aboveRow(const Column::Entry& entry, long row) {
  return entry.row() < row;
}

}  // namespace

Column::iterator Column::lowerBound(long row) {
  Entries& entries = own();
  return std::lower_bound(entries.begin(), entries.end(), row, aboveRow);
}

Column::const_iterator Column::lowerBound(long row) const {
  return std::lower_bound(entries_->begin(), entries_->end(), row, aboveRow);
}

const Cell* Column::find(long row) const {
  const auto found = lowerBound(row);
  return found != end() && found->row() == row ? &found->cell() : nullptr;
}

// Looks through the const overload first, so that a miss does not call `own()`.
Cell* Column::find(long row) {
  return std::as_const(*this).find(row) ? &lowerBound(row)->cell() : nullptr;
}

// A row below the last entry goes to the end without a search, which keeps filling downwards
// cheap. With rows 2, 5 and 9 held, row 12 is appended, while row 7 is searched for and put in
// before 9.
Cell& Column::at(long row) {
  Entries& entries = own();
  auto found = entries.empty() || entries.back().row() < row ? entries.end() : lowerBound(row);
  if (found == entries.end() || found->row() != row) {
    found = entries.emplace(found);
    found->setRow(row);
  }
  return found->cell();
}

void Column::order() {
  if (!unordered_) return;
  unordered_ = false;
  Entries& entries = own();
  // Finds a neighbouring pair that does not strictly fall: 9, 5, 2 has none and is reversed, while
  // 9, 5, 5 has one and is sorted, so that its duplicates are merged below.
  const auto notAbove = [](const Entry& a, const Entry& b) { return a.row() <= b.row(); };
  // Rows stored bottom up only need turning round.
  if (std::adjacent_find(entries.begin(), entries.end(), notAbove) == entries.end()) {
    std::reverse(entries.begin(), entries.end());
    return;
  }
  // The sort must be stable: cells of one row have to keep the order they were stored in for the
  // later one to win.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.row() < b.row(); });
  // Of two cells of one row the later wins, as it would have overwritten the first.
  auto last = entries.begin();
  // With rows 3, 3, 5 the second 3 overwrites the first, then 5 moves into the second place, and
  // the third is erased.
  for (auto entry = std::next(last); entry != entries.end(); ++entry) {
    if (entry->row() != last->row()) ++last;
    if (last != entry) *last = std::move(*entry);
  }
  entries.erase(std::next(last), entries.end());
}

const Cell* CellStore::find(long row, long column) const {
  const auto col = columns_.find(column);
  return col == columns_.end() ? nullptr : col->second.find(row);
}

void CellStore::set(long row, long column, const CellValue& value) {
  // Writing the value that a cell of the file holds changes nothing: the cell keeps its
  // element byte for byte, also where its text could not be held exactly.
  const Cell* current = find(row, column);
  if (current && current->fromFile && !current->formula && current->value == value) return;
  touch(row, column);
  auto col = columns_.find(column);
  if (col == columns_.end()) {
    if (value.isEmpty()) return;
    col = columns_.try_emplace(column).first;
  }
  Column& cells = col->second;
  const Cell* held = std::as_const(cells).find(row);
  // Emptying a cell that the file does not hold removes its entry, and its column once that is
  // empty; a cell of the file stays as an entry with an empty value.
  if (value.isEmpty() && (!held || !held->fromFile)) {
    if (held) {
      const auto place = cells.lowerBound(row);
      cells.erase(place, std::next(place));
    }
    if (cells.empty()) columns_.erase(col);
    return;
  }
  Cell& cell = cells.at(row);
  cell.value = value;
  cell.formula = false;
}

// The pointer is good only until another arena is kept or the store goes, as either unmaps the
// room.
CellArena* CellStore::keepArena(std::unique_ptr<CellArena> arena) {
  arena_ = std::move(arena);
  return arena_.get();
}

Column& CellStore::loadingColumn(long column, CellArena* arena) {
  return columns_.try_emplace(column, arena).first->second;
}

void CellStore::loaded() {
  for (auto& [number, column] : columns_) column.order();
}

void CellStore::eraseArea(const Area& area) {
  for (auto col = columns_.lower_bound(area.left);
       col != columns_.end() && col->first <= area.right;) {
    Column& cells = col->second;
    const auto first = cells.lowerBound(area.top);
    // The first entry past the area, so the range is half-open: for rows 2 to 4 of a column
    // holding 1, 2, 4 and 5, it runs from 2 up to but not including 5.
    const auto last = cells.lowerBound(area.bottom + 1);
    for (auto cell = first; cell != last; ++cell) touch(cell->row(), col->first);
    cells.erase(first, last);
    col = cells.empty() ? columns_.erase(col) : std::next(col);
  }
}

void CellStore::emptyArea(const Area& area) {
  for (auto col = columns_.lower_bound(area.left);
       col != columns_.end() && col->first <= area.right;) {
    Column& cells = col->second;
    const auto first = cells.lowerBound(area.top);
    const auto last = cells.lowerBound(area.bottom + 1);
    for (auto cell = first; cell != last; ++cell) {
      Cell& held = cell->cell();
      // A cell that was already empty and without a formula is not touched, as emptying it changes
      // nothing.
      if (!held.value.isEmpty() || held.formula) touch(cell->row(), col->first);
      held.value = CellValue();
      held.formula = false;
    }
    // Cells the file does not hold leave the store; those it holds keep their formats.
    const auto kept = std::remove_if(
        first, last, [](const Column::Entry& entry) { return !entry.cell().fromFile; });
    cells.erase(kept, last);
    col = cells.empty() ? columns_.erase(col) : std::next(col);
  }
}

void CellStore::toggleFilter(const Area& area) {
  if (filter_) {
    filter_.reset();
  } else {
    // Without a list of shown rows the filter is on but hides nothing.
    filter_ = Filter{area, std::nullopt};
  }
}

// Collects the shown rows in ascending order, which the binary searches of `hiddenRows` need. The
// area's top row is its header and is not tested. A row without a cell in the column is not listed
// and so counts as hidden; where the whole column is absent, every row below the header is.
void CellStore::filterNonBlank(const Area& area, long column) {
  std::vector<long> shown;
  const auto col = columns_.find(column);
  if (col != columns_.end()) {
    const Column& cells = col->second;
    for (auto cell = cells.lowerBound(area.top + 1);
         cell != cells.end() && cell->row() <= area.bottom; ++cell) {
      if (!filteredOut(cell->cell().value)) shown.push_back(cell->row());
    }
  }
  filter_ = Filter{area, std::move(shown)};
}

// Counts the rows of the span that lie in the filter's area below its header, less those shown.
// With an area of rows 1 to 10 and rows 3, 4 and 8 shown, asking for 1 to 6 narrows to 2 to 6:
// five rows, two of them shown, three hidden.
long CellStore::hiddenRows(long first, long last) const {
  if (!filter_ || !filter_->shownRows) return 0;
  first = std::max(first, filter_->area.top + 1);
  last = std::min(last, filter_->area.bottom);
  if (first > last) return 0;
  const std::vector<long>& shown = *filter_->shownRows;
  const auto shownCount = std::upper_bound(shown.begin(), shown.end(), last) -
                          std::lower_bound(shown.begin(), shown.end(), first);
  return last - first + 1 - static_cast<long>(shownCount);
}

}  // namespace platform::sheet
