#pragma once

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

  CellValue value;
  bool fromFile = false;    // the file holds an element for it, with formats kept on rewrite
  bool formula = false;     // the file's element holds a formula and the value is its result
  bool textFormat = false;  // the file formats it as Text ("@"): what is typed stays a text
};

// One block for the columns of a sheet read from a file, sized from the area the file
// says it uses: a sheet of many short columns is then filled through a few huge pages
// too. Its room is handed out once and given back only with the block.
class CellArena {
 public:
  explicit CellArena(std::size_t bytes) : block_(bytes) {}

  // Room for `bytes`, or nullptr when the block has no more.
  void* take(std::size_t bytes);
  bool holds(const void* room) const;

 private:
  Block block_;
  std::size_t used_ = 0;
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
    if (!arena || !arena->holds(block)) freeBlock(block, n * sizeof(T));
  }
  friend bool operator==(const CellBlocks& a, const CellBlocks& b) { return a.arena == b.arena; }

  CellArena* arena = nullptr;
};

// The held cells of one column by ascending row, kept in one block: reading a file and
// writing rows in order only ever append.
class Column {
 public:
  using Entry = std::pair<long, Cell>;
  using Entries = std::vector<Entry, CellBlocks<Entry>>;
  using iterator = Entries::iterator;
  using const_iterator = Entries::const_iterator;

  Column() = default;
  // A column read from a file, whose room comes from the sheet's block while it has some.
  explicit Column(CellArena* arena) : entries_(CellBlocks<Entry>(arena)) {}
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  bool empty() const { return entries_.empty(); }

  iterator lowerBound(long row);
  const_iterator lowerBound(long row) const;
  const Cell* find(long row) const;
  Cell* find(long row);
  // The cell of a row, put in place empty when the column has none.
  Cell& at(long row);
  iterator erase(iterator first, iterator last) { return entries_.erase(first, last); }

  // Reading a file: cells go in as the file lists them, then `order` sorts them by row,
  // the last of two cells of one row winning.
  void reserve(std::size_t rows) { entries_.reserve(rows); }
  // The cell appended, read from the file, its value made in its place by `makeValue()`:
  // millions of cells go in this way, and moving each value costs.
  template <class MakeValue>
  Cell& append(long row, MakeValue&& makeValue, bool formula, bool textFormat) {
    if (!entries_.empty() && entries_.back().first >= row) unordered_ = true;
    return entries_
        .emplace_back(std::piecewise_construct, std::forward_as_tuple(row),
                      std::forward_as_tuple(makeValue, formula, textFormat))
        .second;
  }
  void order();

 private:
  Entries entries_;
  bool unordered_ = false;
};

class CellStore {
 public:
  const std::map<long, Column>& columns() const { return columns_; }
  const Cell* find(long row, long column) const;
  void set(long row, long column, const CellValue& value);

  // Cells written or emptied since the last save, row by row.
  const std::set<std::pair<long, long>>& touched() const { return touched_; }
  void markSaved() { touched_.clear(); }

  // Reading a file: the file says it uses `rows` rows of `columns` columns, each column
  // read then gets room for `rows` cells from one block.
  void expectArea(std::size_t rows, std::size_t columns);
  // Reading a file: the column that the cells read from it go into, untouched, with
  // Column::append. Once every cell is in, `loaded` puts each column in row order.
  Column& loadingColumn(long column);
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

  std::unique_ptr<CellArena> arena_;  // outlives the columns that hold its room
  std::size_t expectedRows_ = 0;
  std::map<long, Column> columns_;
  std::set<std::pair<long, long>> touched_;
  std::optional<Filter> filter_;
};

CellStore& cellStore(Worksheet& sheet);
const CellStore& cellStore(const Worksheet& sheet);

}  // namespace platform::sheet
