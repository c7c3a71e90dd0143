#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/sheet/blocks.h"
#include "platform/sheet/sheet.h"

// The cells behind a worksheet, as the readers, writers and range operations see them.
namespace platform::sheet {

struct Cell {
  Cell() = default;
  // A cell read from a file, its value made in its place by `makeValue()`.
  template <class MakeValue>
  Cell(MakeValue&& makeValue, bool formula, bool textFormat)
      : value(makeValue()), fromFile(true), formula(formula), textFormat(textFormat) {}

  // The flags go into the bytes the value leaves free: a cell takes 8 bytes less.
  [[no_unique_address]] CellValue value;
  bool fromFile = false;    // the file holds an element for it, with formats kept on rewrite
  bool formula = false;     // the file's element holds a formula and the value is its result
  bool textFormat = false;  // the file formats it as Text ("@"): what is typed stays a text
};
static_assert(sizeof(Cell) == sizeof(CellValue), "a cell's flags fit in its value's free bytes");

// A held cell and its row, which goes into the bytes the cell leaves free: a column of a
// sheet read from a file then takes 40 bytes a cell. It reads as a pair, `[row, cell]`.
class RowCell {
 public:
  RowCell() = default;
  // The cell read from a file, its value made in its place by `makeValue()`.
  template <class MakeValue>
  RowCell(long row, MakeValue&& makeValue, bool formula, bool textFormat)
      : cell_(makeValue, formula, textFormat), row_(static_cast<std::int32_t>(row)) {}

  long row() const { return row_; }
  void setRow(long row) { row_ = static_cast<std::int32_t>(row); }
  Cell& cell() { return cell_; }
  const Cell& cell() const { return cell_; }

  template <std::size_t I>
  decltype(auto) get() const {
    if constexpr (I == 0)
      return row();
    else
      return cell();
  }
  template <std::size_t I>
  decltype(auto) get() {
    if constexpr (I == 0)
      return row();
    else
      return cell();
  }

 private:
  [[no_unique_address]] Cell cell_;
  std::int32_t row_ = 0;  // a worksheet's rows fit in 32 bits
};
static_assert(sizeof(RowCell) == sizeof(Cell), "a cell's row fits in its free bytes");

// Room for the columns of a sheet read from a file, reserved for the area the file says
// it uses: a sheet of many short columns is then filled through a few huge pages too. Its
// room is filled as it is handed out, and room handed back goes back to the system.
class CellArena {
 public:
  explicit CellArena(std::size_t bytes);
  ~CellArena();
  CellArena(const CellArena&) = delete;
  CellArena& operator=(const CellArena&) = delete;

  bool fits(std::size_t bytes) const { return bytes <= size_ - std::min(size_, aligned(used_)); }
  // Room for `bytes`, or nullptr when the arena has no more.
  void* take(std::size_t bytes);
  bool holds(const void* room) const;
  // Room no longer used; its whole pages go back to the system.
  void handBack(void* room, std::size_t bytes) noexcept;
  // The bytes never handed out or handed back.
  std::size_t unused() const { return size_ - used_ + handedBack_; }

 private:
  static std::size_t aligned(std::size_t offset) {
    constexpr std::size_t kAlign = alignof(std::max_align_t);
    return (offset + kAlign - 1) / kAlign * kAlign;
  }

  MappedRoom mapping_;
  char* data_;
  std::size_t size_;
  std::size_t used_ = 0, filled_ = 0, handedBack_ = 0;
};

template <class T>
struct CellBlocks {
  using value_type = T;
  CellBlocks() = default;
  explicit CellBlocks(CellArena* arena) : arena(arena) {}
  template <class U>
  CellBlocks(const CellBlocks<U>& other) noexcept : arena(other.arena) {}
  T* allocate(std::size_t n) {
    void* room = arena ? arena->take(n * sizeof(T)) : nullptr;
    return static_cast<T*>(room ? room : allocateBlock(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) noexcept {
    if (arena && arena->holds(block)) return arena->handBack(block, n * sizeof(T));
    freeBlock(block, n * sizeof(T));
  }
  friend bool operator==(const CellBlocks& a, const CellBlocks& b) { return a.arena == b.arena; }

  CellArena* arena = nullptr;
};

// The held cells of one column by ascending row, kept in one block: reading a file and
// writing rows in order only ever append. A copy shares the cells until either is written
// (the first write copies them), so that a copy of a sheet costs little where few columns
// change after it.
class Column {
 public:
  using Entry = RowCell;
  using Entries = std::vector<Entry, CellBlocks<Entry>>;
  using iterator = Entries::iterator;
  using const_iterator = Entries::const_iterator;

  Column() : Column(nullptr) {}
  // A column read from a file, whose room comes from the sheet's arena while it has some.
  explicit Column(CellArena* arena)
      : entries_(std::make_shared<Entries>(CellBlocks<Entry>(arena))) {}
  Column(const Column&) = default;
  Column& operator=(const Column&) = delete;

  // What is reached through these may be written: they make the cells this column's own.
  iterator begin() { return own().begin(); }
  iterator end() { return own().end(); }
  const_iterator begin() const { return entries_->begin(); }
  const_iterator end() const { return entries_->end(); }
  bool empty() const { return entries_->empty(); }

  iterator lowerBound(long row);
  const_iterator lowerBound(long row) const;
  const Cell* find(long row) const;
  Cell* find(long row);
  // The cell of a row, put in place empty when the column has none.
  Cell& at(long row);
  iterator erase(iterator first, iterator last) { return own().erase(first, last); }

  // Reading a file: cells go in as the file lists them, then `order` sorts them by row,
  // the last of two cells of one row winning. A column being read is no one else's.
  void reserve(std::size_t rows) { entries_->reserve(rows); }
  std::size_t size() const { return entries_->size(); }
  std::size_t room() const { return entries_->capacity(); }
  const Entry* data() const { return entries_->data(); }
  // The arena its room comes from while the arena has some, or nullptr.
  CellArena* arena() const { return entries_->get_allocator().arena; }
  // The cell appended, read from the file, its value made in its place by `makeValue()`:
  // millions of cells go in this way, and moving each value costs.
  template <class MakeValue>
  Cell& append(long row, MakeValue&& makeValue, bool formula, bool textFormat) {
    Entries& entries = *entries_;
    if (!entries.empty() && entries.back().row() >= row) unordered_ = true;
    return entries.emplace_back(row, makeValue, formula, textFormat).cell();
  }
  void order();

 private:
  // The cells, copied first where a copy of the column shares them.
  Entries& own() {
    if (entries_.use_count() > 1) entries_ = std::make_shared<Entries>(*entries_);
    return *entries_;
  }

  std::shared_ptr<Entries> entries_;
  bool unordered_ = false;
};

// A copy of a store is the sheet's cells as they stood when it was made, sharing with the store
// every column that neither writes after it.
class CellStore {
 public:
  const std::map<long, Column>& columns() const { return columns_; }
  const Cell* find(long row, long column) const;
  void set(long row, long column, const CellValue& value);

  // Cells written or emptied since the last save, row by row.
  const std::set<std::pair<long, long>>& touched() const { return touched_; }
  void markSaved() { touched_.clear(); }
  // How many times a cell was written or emptied: it grows with every change, saved or not.
  std::uint64_t edits() const { return edits_; }

  // Reading a file: the column that the cells read from it go into, untouched, with
  // Column::append, its room from `arena` (kept by the store) while it has some. How much
  // room a column takes, and when, the reader's SheetRoom decides. Once every cell is in,
  // `loaded` puts each column in row order.
  CellArena* keepArena(std::unique_ptr<CellArena> arena);
  Column& loadingColumn(long column, CellArena* arena = nullptr);
  void loaded();

  // Removes every cell of the area, contents and formats.
  void eraseArea(const Area& area);
  // Empties the values of the area, formats kept.
  void emptyArea(const Area& area);

  // The filter: toggled off, on over an area, or on with a criterion.
  void toggleFilter(const Area& area);
  void filterNonBlank(const Area& area, long column);
  // The hidden rows among `first` to `last`.
  long hiddenRows(long first, long last) const;

 private:
  struct Filter {
    Area area;
    std::optional<std::vector<long>> shownRows;  // ascending, below the header row
  };

  void touch(long row, long column) {
    touched_.emplace(row, column);
    ++edits_;
  }

  std::shared_ptr<CellArena> arena_;  // outlives the columns that hold its room, in copies too
  std::map<long, Column> columns_;
  std::set<std::pair<long, long>> touched_;
  std::uint64_t edits_ = 0;
  std::optional<Filter> filter_;
};

CellStore& cellStore(Worksheet& sheet);
const CellStore& cellStore(const Worksheet& sheet);

}  // namespace platform::sheet

template <>
struct std::tuple_size<platform::sheet::RowCell> : std::integral_constant<std::size_t, 2> {};
template <>
struct std::tuple_element<0, platform::sheet::RowCell> {
  using type = long;
};
template <>
struct std::tuple_element<1, platform::sheet::RowCell> {
  using type = platform::sheet::Cell;
};
