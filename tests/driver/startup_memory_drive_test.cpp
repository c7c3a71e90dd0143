#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "tests/sheet/test_files.h"

// The first workbook is read before any window shows, as the program starts: where memory
// runs out meanwhile, the program and the driver end with one message, not an abort.
namespace {

namespace fs = std::filesystem;
using namespace platform::sheet::testing;

// Qt's libraries take about 100 MB of address space; the workbook needs some 200 MB more.
constexpr const char* kAddressSpaceKib = "200000";

TEST(StartingOnAWorkbook, MemoryRunningOutWhileItLoadsEndsWithOneMessage) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's shadow memory needs more address space";
  const fs::path folder = freshFolder("memory-at-start");
  const std::string workbook = (folder / "million.xlsx").string();
  writeZip(workbook, inlineTextRows(50000));
  const struct {
    std::string command;
    int status;
    std::string message;  // the line it writes
  } cases[] = {
      {std::string("'") + ZENDAVO_DRIVE + "' --log /dev/null --workbook '" + workbook + "'", 1,
       "zendavo-drive: the workbook " + workbook +
           " cannot be read: There is not enough memory to go on\n"},
      {"ZENDAVO_WORKBOOK='" + workbook + "' timeout 60 '" + ZENDAVO_PROGRAM + "'", 1,
       "zendavo: The workbook " + workbook +
           " could not be opened: There is not enough memory to go on\n"}};
  const fs::path errors = folder / "errors.txt";
  for (const auto& c : cases) {
    const std::string shell = std::string("ulimit -v ") + kAddressSpaceKib +
                              " && QT_QPA_PLATFORM=offscreen " + c.command + " >/dev/null 2>'" +
                              errors.string() + "'";
    const int status = std::system(shell.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << c.command;
    // Qt may say something of its own first.
    const std::string written = readText(errors);
    const std::size_t ours = written.find(c.message.substr(0, c.message.find(':') + 1));
    ASSERT_NE(ours, std::string::npos) << written;
    EXPECT_EQ(written.substr(ours, written.find('\n', ours) + 1 - ours), c.message) << written;
    EXPECT_EQ(written.find("terminate"), std::string::npos) << written;
  }
}

}  // namespace
