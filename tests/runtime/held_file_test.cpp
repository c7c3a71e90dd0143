/*
 * Exercises the two sources that tell whether a holder runs. The first two tests take marks alone:
 * written to a line and read back, then altered one field at a time and judged. The last opens one
 * file twice, moves the lock between the two descriptors, and then makes locking fail so that the
 * mark decides.
 */
#include "platform/runtime/held_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/runtime/descriptor.h"
#include "tests/support/processes.h"

// Whether a file's holder still runs: the advisory lock where the file system keeps it, else
// the mark of the process that the holder wrote into the file.
namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(ProcessMarkTest, ALineGivesTheMarkBackAndNothingElseReadsAsOne) {
  ProcessMark mark = ProcessMark::ofThisProcess();
  EXPECT_EQ(mark.process, ::getpid());
  EXPECT_FALSE(mark.host.empty());
  EXPECT_EQ(ProcessMark::fromLine(mark.line()), mark);
  // Spaces and a comma in the host, and an empty boot, must survive the line without shifting its
  // other fields.
  mark.host = "drafting pc, east wing";
  mark.boot.clear();
  EXPECT_EQ(ProcessMark::fromLine(mark.line()), mark);
  // The first field must be a positive number, which rules out x, 0 and -5; "12 1 b n" is one
  // field short.
  for (const char* line : {"", "12", "x 1 b n h", "0 1 b n h", "12 1 b n", "-5 1 b n h"})
    EXPECT_FALSE(ProcessMark::fromLine(line)) << line;
}

TEST(ProcessMarkTest, AMarkTellsWhetherItsProcessRunsWhereThisProcessCanSeeIt) {
  struct Case {
    const char* what;
    std::function<void(ProcessMark&)> change;
    Liveness liveness;
  };
  // A number in use is not enough: with another start or boot it belongs to a different process,
  // so the marked one has ended. On another host or in another namespace the number can't be
  // looked up here, hence Unknown.
  const Case cases[] = {
      {"this process", [](ProcessMark&) {}, Liveness::Running},
      {"a process that ended", [](ProcessMark& mark) { mark.process = endedProcess(); },
       Liveness::Ended},
      {"its number taken by a process started later", [](ProcessMark& mark) { mark.started += 1; },
       Liveness::Ended},
      {"a process of an earlier boot",
       [](ProcessMark& mark) { mark.boot = "5f0f0c1e-0000-4000-8000-000000000000"; },
       Liveness::Ended},
      {"a process on another computer", [](ProcessMark& mark) { mark.host = "drafting-pc-2"; },
       Liveness::Unknown},
      {"a process in another namespace", [](ProcessMark& mark) { mark.processes = "pid:[1]"; },
       Liveness::Unknown},
  };
  for (const Case& c : cases) {
    ProcessMark mark = ProcessMark::ofThisProcess();
    if (mark.boot.empty() || mark.started == 0) GTEST_SKIP() << "no /proc to tell boot and start";
    c.change(mark);
    EXPECT_EQ(livenessOf(mark), c.liveness) << c.what;
  }
}

// The advisory lock tells first: held by another open file, its holder runs; free, it is
// taken. Without advisory locks, the mark tells.
TEST(HeldFileTest, TheAdvisoryLockTellsWhereItIsKeptElseTheMark) {
  const fs::path file = fs::path(ZENDAVO_BINARY_DIR) / "held_file_test.lock";
  // flock locks belong to the open file, so two separate opens conflict even within one process.
  const Descriptor holder(::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  ASSERT_GE(holder.get(), 0);
  const Descriptor asker(::open(file.c_str(), O_RDWR | O_CLOEXEC));
  ProcessMark ended = ProcessMark::ofThisProcess();
  // The mark names an ended process, so a Running answer can come from the lock alone.
  ended.process = endedProcess();
  const auto markOf = [&] { return std::optional(ended); };

  ASSERT_EQ(takeAdvisoryLock(holder.get()), AdvisoryLock::Taken);
  EXPECT_EQ(holderOf(asker.get(), markOf), Liveness::Running) << "whatever the mark says";
  ::flock(holder.get(), LOCK_UN);
  EXPECT_EQ(holderOf(asker.get(), markOf), Liveness::Ended);
  EXPECT_EQ(takeAdvisoryLock(holder.get()), AdvisoryLock::HeldElsewhere) << "the asker took it";

  // Fails as flock does where no locks are kept. The pointer is shared by the whole process, so it
  // must be set back before the test ends.
  advisoryLock = [](int, int) {
    errno = ENOLCK;
    return -1;
  };
  EXPECT_EQ(takeAdvisoryLock(asker.get()), AdvisoryLock::NotKept);
  EXPECT_EQ(holderOf(asker.get(), markOf), Liveness::Ended);
  EXPECT_EQ(holderOf(asker.get(), [] { return std::optional(ProcessMark::ofThisProcess()); }),
            Liveness::Running);
  EXPECT_EQ(holderOf(asker.get(), [] { return std::optional<ProcessMark>(); }), Liveness::Unknown);
  advisoryLock = ::flock;
  fs::remove(file);
}

}  // namespace
}  // namespace platform
