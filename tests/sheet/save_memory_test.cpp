// A save that runs out of memory says so, and leaves the file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

// What a save of `file` said when the process could take only `margin` bytes more.
std::string saveWithLittleMemory(const std::filesystem::path& file, std::size_t margin) {
  const std::string command = std::string(ZENDAVO_SAVE_SHORT_OF_MEMORY) + " " + file.string() +
                              " " + std::to_string(margin);
  std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
  std::string said;
  char chunk[256];
  while (out && std::fgets(chunk, sizeof chunk, out.get())) said += chunk;
  return said;
}

TEST(SaveMemory, ASaveShortOfMemorySaysThatMemoryRanOutAndKeepsTheFile) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer ends a process whose memory runs out";
  // Three sheets of some 900 KB each: a save needs megabytes.
  std::string rows;
  for (int r = 1; r <= 22000; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + ".5</v></c></row>";
  }
  const auto file = freshFolder("save-memory") / "book.xlsx";
  writeZip(file, handmadePackage({{"worksheet", worksheetXml(rows)},
                                  {"worksheet", worksheetXml(rows)},
                                  {"worksheet", worksheetXml(rows)}}));
  const std::string before = readText(file);
  int refused = 0;
  // From no room at all, the save fails at one allocation after another, until it has room.
  for (std::size_t margin : {0, 4 << 10, 16 << 10, 32 << 10, 48 << 10, 64 << 10, 1 << 20}) {
    const std::string said = saveWithLittleMemory(file, margin);
    if (said == "saved\n") continue;
    ++refused;
    EXPECT_EQ(said, "The workbook could not be saved as " + file.string() + ": memory ran out\n")
        << margin << " bytes to spare";
    EXPECT_EQ(readText(file), before);
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace platform::sheet
