/*
 * Copies texts end to end into blocks and keeps a view of each, valid until the table is destroyed
 * because a block never moves or grows.
 */
#include "platform/sheet/text_table.h"

#include <algorithm>
#include <cstring>

#include "platform/sheet/blocks.h"

namespace platform::sheet {

TextTable::~TextTable() {
  for (const Block& block : blocks_) freeBlock(block.data, block.size);
}

void TextTable::expect(std::size_t bytes, ReadingBudget& budget) {
  if (blocks_.empty() && bytes > 0 && bytes <= budget.memoryLeft()) addBlock(bytes, budget);
}

void TextTable::addBlock(std::size_t bytes, ReadingBudget& budget) {
  budget.take(bytes, "shared strings");
  // Makes room first, so that push_back cannot throw and lose the block just allocated.
  blocks_.reserve(blocks_.size() + 1);
  blocks_.push_back({static_cast<char*>(allocateBlock(bytes)), bytes});
  used_ = 0;
}

void TextTable::add(std::string_view text, ReadingBudget& budget) {
  constexpr std::size_t kFirstBlock = 4096;
  if (blocks_.empty() || blocks_.back().size - used_ < text.size()) {
    // A first text of 5000 bytes gets a block of 5000, and the next block has at least 10000.
    const std::size_t grown = blocks_.empty() ? kFirstBlock : 2 * blocks_.back().size;
    addBlock(std::max(grown, text.size()), budget);
  }
  char* const at = blocks_.back().data + used_;
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  used_ += text.size();
  budget.append(texts_, std::string_view(at, text.size()), "shared strings");
}

void TextTable::finish(ReadingBudget& budget) {
  if (blocks_.empty()) return;
  const Block& last = blocks_.back();
  // The block's recorded size stays whole, since the destructor frees by it.
  returnPages(last.data + used_, last.size - used_);
  budget.giveBack(last.size - used_);
}

}  // namespace platform::sheet
