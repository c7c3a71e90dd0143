#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/sheet/reading_budget.h"

namespace platform::sheet {

// The shared strings of a workbook, as the cells that show them refer to them: their texts one
// after another in blocks, most often one of the size of the part they are read from, which is
// asked for in huge pages and filled in one call where it is large. A string and an allocation
// a text cost a page fault every few dozen texts, and as much again in memory.
class TextTable {
 public:
  TextTable() = default;
  ~TextTable();
  TextTable(const TextTable&) = delete;
  TextTable& operator=(const TextTable&) = delete;

  // Room ahead for `bytes` of texts, where the budget holds it: what a part of that size can
  // hold.
  void expect(std::size_t bytes, ReadingBudget& budget);
  // Appends a text, its room taken from the budget beyond the room expected.
  void add(std::string_view text, ReadingBudget& budget);
  // Every text added: the room left over goes back to the system and to the budget.
  void finish(ReadingBudget& budget);

  std::size_t size() const { return texts_.size(); }
  std::string_view operator[](std::size_t index) const { return texts_[index]; }

 private:
  struct Block {
    char* data;
    std::size_t size;
  };
  void addBlock(std::size_t bytes, ReadingBudget& budget);

  std::vector<Block> blocks_;
  std::size_t used_ = 0;  // of the last block
  std::vector<std::string_view> texts_;
};

}  // namespace platform::sheet
