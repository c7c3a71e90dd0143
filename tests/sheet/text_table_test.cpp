// The table of shared texts gives back every text added, however its room grows.
#include "platform/sheet/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::sheet {
namespace {

TEST(TextTable, EveryTextReadsBackHoweverItsRoomGrows) {
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    texts.emplace_back(static_cast<std::size_t>(i * 37 % 9000), static_cast<char>('a' + i % 26));
  }
  // Room ahead for none, for some of the texts, and for all of them.
  for (const std::size_t expected : {std::size_t{0}, std::size_t{100000}, std::size_t{20} << 20}) {
    ReadingBudget budget;
    TextTable table;
    table.expect(expected, budget);
    for (const std::string& text : texts) table.add(text, budget);
    table.finish(budget);
    ASSERT_EQ(table.size(), texts.size()) << expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(table[i], texts[i]) << "text " << i << ", room ahead for " << expected;
    }
  }
}

}  // namespace
}  // namespace platform::sheet
