#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "platform/runtime/held_file.h"
#include "platform/runtime/user_data.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/recovery.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"
#include "tests/support/processes.h"

// A changed workbook is copied into the user's recovery folder as it changes, on a thread of
// its own; a copy that its program left behind is offered when the workbook is next opened,
// and one that cannot be used is set aside.
namespace platform::sheet {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::num;
using ::testing::SizeIs;
using ::testing::StartsWith;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class RecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    file = folder / "tower.xlsm";
    Workbook::fromCells("13!AP15 = \"v9\"\n2!B2 = 1\n")->saveAs(file);
  }
  void TearDown() override {
    Application::reset();
    ::unsetenv("XDG_DATA_HOME");
  }

  // The workbook read from its file with B2 changed.
  std::unique_ptr<Workbook> changed(double b2) const {
    auto book = Workbook::load(file);
    book->worksheet(2).range("B2").setValue(num(b2));
    return book;
  }
  static void copied(Workbook& book) {
    book.keepRecoveryCopy();
    book.finishRecoveryCopy();
  }
  // What the recovery folder holds, by name.
  std::vector<std::string> recoveryFiles() const {
    std::vector<std::string> names;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(recoveryFolder(), none))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path recoveryFileEndingIn(const std::string& end) const {
    for (const std::string& name : recoveryFiles())
      if (name.ends_with(end)) return recoveryFolder() / name;
    return {};
  }
  fs::path copyFile() const { return recoveryFileEndingIn(".xlsm"); }
  fs::path recordFile() const { return recoveryFileEndingIn(".lock"); }
  // A copy with B2 changed, left as a program that was killed leaves it.
  void leaveACopy(double b2) const {
    auto book = changed(b2);
    copied(*book);
    ASSERT_FALSE(copyFile().empty());
  }
  // The record names `writer` as the program that writes the copy.
  void recordWriter(const ProcessMark& writer) const {
    std::string text = contents(recordFile());
    const std::size_t first = text.find('\n'), second = text.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << text;
    text.replace(first + 1, second - first - 1, writer.line());
    std::ofstream(recordFile(), std::ios::binary | std::ios::trunc) << text;
  }
  // Opens the workbook, answering the offer of a copy with `yes`; the questions and
  // notices in `asked` and `told`.
  std::unique_ptr<Workbook> reopen(bool yes) {
    return Workbook::loadRecovering(
        file, [&](const std::string& text) { told.push_back(text); },
        [&](const std::string& question) {
          asked.push_back(question);
          return yes;
        });
  }
  static CellValue b2Of(const fs::path& workbook) {
    return Workbook::load(workbook)->worksheet(2).range("B2").value();
  }

  fs::path folder;
  fs::path file;
  std::vector<std::string> asked, told;
};

ino_t inodeOf(const fs::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST_F(RecoveryTest, ACopyFollowsEachChangeAndGoesWithTheSave) {
  auto book = Workbook::load(file);
  copied(*book);
  EXPECT_THAT(recoveryFiles(), IsEmpty()) << "nothing changed";

  book->worksheet(2).range("B2").setValue(num(2));
  copied(*book);
  ASSERT_THAT(recoveryFiles(), SizeIs(2));
  const fs::path copy = copyFile();
  EXPECT_EQ(b2Of(copy), num(2));
  EXPECT_EQ(recordFile(), fs::path(copy).replace_extension(".lock"));
  const ino_t first = inodeOf(copy);
  copied(*book);
  EXPECT_EQ(inodeOf(copy), first) << "no change since the copy";

  book->worksheet(2).range("B2").setValue(num(3));
  copied(*book);
  EXPECT_NE(inodeOf(copy), first);
  EXPECT_EQ(b2Of(copy), num(3));
  EXPECT_THAT(recoveryFiles(), SizeIs(2));

  EXPECT_EQ(book->save(), "");
  EXPECT_THAT(recoveryFiles(), IsEmpty());
  EXPECT_EQ(b2Of(file), num(3));
}

// A copy of the cells is theirs as they stood, whatever the store writes after it.
TEST_F(RecoveryTest, ACopyOfTheCellsStaysAsItWasWhateverTheStoreWritesAfter) {
  const auto cellsOf = [](const CellStore& store) {
    std::vector<std::tuple<long, long, CellValue>> cells;
    for (const auto& [column, held] : store.columns())
      for (const auto& [row, cell] : held) cells.emplace_back(row, column, cell.value);
    return cells;
  };
  const std::vector<std::pair<const char*, std::function<void(CellStore&)>>> writes = {
      {"a value", [](CellStore& store) { store.set(2, 1, num(9)); }},
      {"a new row", [](CellStore& store) { store.set(5, 2, num(9)); }},
      {"a new column", [](CellStore& store) { store.set(1, 7, num(9)); }},
      {"an emptied cell", [](CellStore& store) { store.set(1, 1, CellValue()); }},
      {"an erased area",
       [](CellStore& store) {
         store.eraseArea({1, 1, 3, 2});
       }},
      {"an emptied area",
       [](CellStore& store) {
         store.emptyArea({1, 1, 3, 2});
       }},
  };
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    CellStore store;
    for (long row = 1; row <= 3; ++row)
      for (long column = 1; column <= 2; ++column) store.set(row, column, num(row * 10 + column));
    const CellStore copy = store;
    const auto before = cellsOf(copy);
    write(store);
    EXPECT_NE(cellsOf(store), before);
    EXPECT_EQ(cellsOf(copy), before);
  }
}

// The copy is written from the workbook as it stood when it was taken, while the workbook goes
// on being written (under the thread sanitizer, the two threads are checked too).
TEST_F(RecoveryTest, ACopyHoldsTheWorkbookAsItStoodWhenItWasTakenWhateverIsWrittenMeanwhile) {
  constexpr long kRows = 2000, kColumns = 5;
  auto book = Workbook::load(file);
  Worksheet& sheet = book->worksheet(3);
  const auto fill = [&](double base) {
    for (long row = 1; row <= kRows; ++row)
      for (long column = 1; column <= kColumns; ++column)
        sheet.setCell(row, column, num(base + static_cast<double>(row * kColumns + column)));
    sheet.range("A1:A10").clear();
  };
  const auto mismatches = [&](const fs::path& copy, double base) {
    const auto written = Workbook::load(copy);
    int wrong = 0;
    for (long row = 1; row <= kRows; ++row)
      for (long column = 1; column <= kColumns; ++column) {
        const CellValue expected = row <= 10 && column == 1
                                       ? CellValue()
                                       : num(base + static_cast<double>(row * kColumns + column));
        if (written->worksheet(3).cell(row, column) != expected) ++wrong;
      }
    return wrong;
  };
  fill(0);
  book->keepRecoveryCopy();
  double base = 0;
  do {
    base += 1e6;
    fill(base);
  } while (book->writingRecoveryCopy());
  book->finishRecoveryCopy();
  EXPECT_EQ(mismatches(copyFile(), 0), 0);

  copied(*book);
  EXPECT_EQ(mismatches(copyFile(), base), 0);
}

// A save waits for the copy being written, which reads the same package; the copy then goes
// with the save, and none is put in place after it.
TEST_F(RecoveryTest, ASaveWaitsForTheCopyBeingWrittenAndRemovesIt) {
  auto book = Workbook::load(file);
  for (long row = 1; row <= 2000; ++row) book->worksheet(3).setCell(row, 1, num(row));
  book->keepRecoveryCopy();
  EXPECT_EQ(book->save(), "");
  EXPECT_THAT(recoveryFiles(), IsEmpty());
  EXPECT_EQ(Workbook::load(file)->worksheet(3).cell(2000, 1), num(2000));
}

TEST_F(RecoveryTest, ACopyThatItsProgramStillHoldsIsNotOffered) {
  auto running = changed(2);
  copied(*running);
  const auto book = reopen(true);
  EXPECT_THAT(asked, IsEmpty());
  EXPECT_THAT(told, IsEmpty());
  EXPECT_EQ(book->worksheet(2).range("B2").value(), num(1));
  EXPECT_FALSE(book->changed());
  EXPECT_THAT(recoveryFiles(), SizeIs(2));
}

TEST_F(RecoveryTest, YesContinuesFromTheCopyWhichGoesOnceSaved) {
  leaveACopy(2);
  auto book = reopen(true);
  ASSERT_THAT(asked, SizeIs(1));
  EXPECT_THAT(asked[0], HasSubstr("your changes to the workbook " + file.string() +
                                  ". A recovery copy of them was written on 20"));
  EXPECT_THAT(told, IsEmpty());
  EXPECT_EQ(book->file(), file);
  EXPECT_TRUE(book->changed());
  EXPECT_EQ(book->worksheet(2).range("B2").value(), num(2));

  copied(*book);
  EXPECT_THAT(recoveryFiles(), SizeIs(2)) << "the copy holds what the workbook holds";
  EXPECT_EQ(book->save(), "");
  EXPECT_EQ(b2Of(file), num(2));
  EXPECT_EQ(b2Of(fs::path(file) += ".bak"), num(1));
  EXPECT_THAT(recoveryFiles(), IsEmpty());
}

TEST_F(RecoveryTest, NoKeepsTheCopyBesideTheWorkbookAndAsksNoMore) {
  leaveACopy(2);
  const auto book = reopen(false);
  ASSERT_THAT(asked, SizeIs(1));
  EXPECT_EQ(book->worksheet(2).range("B2").value(), num(1));
  EXPECT_FALSE(book->changed());
  ASSERT_THAT(told, SizeIs(1));
  const std::string keptAs = " is kept as ";
  ASSERT_THAT(told[0], HasSubstr(keptAs));
  const fs::path kept = told[0].substr(told[0].find(keptAs) + keptAs.size());
  EXPECT_EQ(kept.parent_path(), folder);
  EXPECT_TRUE(kept.filename().string().starts_with("tower (Zendavo recovery 20")) << kept;
  EXPECT_EQ(kept.extension(), ".xlsm");
  EXPECT_EQ(b2Of(kept), num(2));
  EXPECT_THAT(recoveryFiles(), IsEmpty());

  asked.clear();
  reopen(false);
  EXPECT_THAT(asked, IsEmpty());
}

TEST_F(RecoveryTest, ACopyIsOfferedWhicheverLinkReachesTheWorkbook) {
  leaveACopy(2);
  const fs::path link = folder / "link.xlsx";
  fs::create_symlink(file.filename(), link);
  file = link;
  const auto book = reopen(true);
  EXPECT_THAT(asked, SizeIs(1));
  EXPECT_EQ(book->worksheet(2).range("B2").value(), num(2));
}

// The copy was taken from the file as it was read then: a file written since is another
// program's work, and the recovered version goes beside it.
TEST_F(RecoveryTest, TheRecoveredVersionIsNeverSavedOverAFileChangedSinceTheCopy) {
  leaveACopy(2);
  Workbook::fromCells("13!AP15 = \"v9\"\n2!B2 = 7\n")->saveAs(file);
  auto book = reopen(true);
  const std::string notice = book->save();
  EXPECT_THAT(notice, HasSubstr("was changed by another program since it was opened"));
  EXPECT_EQ(b2Of(file), num(7));
  EXPECT_EQ(b2Of(book->file()), num(2));
  EXPECT_THAT(recoveryFiles(), IsEmpty());
}

// Where the end cannot save the workbook, its copy goes only when the engineer gives the
// changes up; where they are lost, it stays for the next start.
TEST_F(RecoveryTest, AFailedSaveKeepsTheCopyUnlessTheChangesAreGivenUp) {
  for (const bool givenUp : {true, false}) {
    SCOPED_TRACE(givenUp ? "given up" : "lost");
    Application::reset();
    fs::create_directories(folder / "gone");
    file = folder / "gone" / "tower.xlsm";
    Workbook::fromCells("13!AP15 = \"v9\"\n2!B2 = 1\n")->saveAs(file);
    copied(Application::install(changed(2)).activeWorkbook());
    ASSERT_FALSE(copyFile().empty());
    fs::remove_all(folder / "gone");
    int failures = 0;
    Application::saveChangedWorkbooks([&](const FailedSave& failed) {
      ++failures;
      if (givenUp) failed.giveUp();
    });
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(copyFile().empty(), givenUp);
    Application::reset();
    fs::remove_all(recoveryFolder());
  }
}

// The file that a save no one answered went to is offered at the next start as a copy is, and
// keeps its name of its own whatever the answer.
TEST_F(RecoveryTest, AFailedSavesRecoveryFileIsOfferedAtTheNextStartAsACopyIs) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    Application::reset();
    fs::remove_all(recoveryFolder());
    fs::remove_all(folder / "gone");
    fs::create_directories(folder / "gone");
    file = folder / "gone" / "tower.xlsm";
    Workbook::fromCells("13!AP15 = \"v9\"\n2!B2 = 1\n")->saveAs(file);
    Application::install(changed(2));
    fs::rename(folder / "gone", folder / "away");  // the workbook's file as it was, elsewhere
    RecoveryFile recovery;
    Application::saveChangedWorkbooks([&](const FailedSave& failed) {
      recovery = failed.saveAsRecovery(notedNames(folder, file, "Zendavo recovery"));
    });
    EXPECT_THAT(recovery.notOffered, IsEmpty());
    ASSERT_TRUE(recovery.file.filename().string().starts_with("tower (Zendavo recovery 20"));
    Application::reset();

    fs::rename(folder / "away", folder / "gone");
    asked.clear();
    told.clear();
    auto book = reopen(yes);
    ASSERT_THAT(asked, SizeIs(1));
    EXPECT_THAT(asked[0], HasSubstr("Zendavo ended without saving your changes to the workbook " +
                                    file.string() + ". A recovery copy of them was written on"));
    EXPECT_EQ(book->worksheet(2).range("B2").value(), num(yes ? 2 : 1));
    if (yes) {
      EXPECT_EQ(book->save(), "");
      EXPECT_EQ(b2Of(file), num(2));
    } else {
      EXPECT_THAT(told, ::testing::ElementsAre(HasSubstr(" is kept as " + recovery.file.string())));
    }
    EXPECT_THAT(recoveryFiles(), IsEmpty());
    EXPECT_EQ(b2Of(recovery.file), num(2));
    fs::remove(recovery.file);
  }
}

// A copy that cannot be used is never offered and never stands in the way: the workbook opens
// as it was saved, and the copy is set aside under a name of its own and named (one that holds
// nothing goes).
TEST_F(RecoveryTest, ACopyThatCannotBeUsedIsSetAsideNamedAndNeverOfferedAgain) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& copy, const fs::path& record)> spoil;
    const char* problem;
    bool kept;  // as it was, bytes and all
  };
  const auto writeOver = [](const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  };
  const Case cases[] = {
      {"cut short",
       [](const fs::path& copy, const fs::path&) {
         fs::resize_file(copy, fs::file_size(copy) / 2);
       },
       "could not be used: it is", true},
      {"no workbook", [&](const fs::path& copy, const fs::path&) { writeOver(copy, "a note"); },
       "could not be used: it is not a zip archive", true},
      {"empty", [](const fs::path& copy, const fs::path&) { fs::resize_file(copy, 0); },
       "could not be used: it is empty. It held nothing, and was removed.", false},
      {"a named pipe",
       [](const fs::path& copy, const fs::path&) {
         fs::remove(copy);
         ASSERT_EQ(::mkfifo(copy.c_str(), 0600), 0);
       },
       "could not be used: it is not a plain file", true},
      {"a dangling link",
       [](const fs::path& copy, const fs::path&) {
         fs::remove(copy);
         fs::create_symlink("nowhere.xlsm", copy);
       },
       "could not be used: it is a symbolic link", true},
      {"a folder",
       [](const fs::path& copy, const fs::path&) {
         fs::remove(copy);
         fs::create_directory(copy);
       },
       "could not be used: it is a folder", true},
      {"a record of another form",
       [&](const fs::path&, const fs::path& record) { writeOver(record, "3 4 5\nelsewhere"); },
       "could not be used: its record is of another form", true},
      {"no record", [](const fs::path&, const fs::path& record) { fs::remove(record); },
       "could not be used: its record is missing", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(recoveryFolder());
    leaveACopy(2);
    const fs::path copy = copyFile();
    c.spoil(copy, recordFile());
    const fs::file_status before = fs::symlink_status(copy);
    const std::string bytes = fs::is_regular_file(before) ? contents(copy) : "";
    asked.clear();
    told.clear();
    const auto book = reopen(true);
    EXPECT_THAT(asked, IsEmpty());
    EXPECT_EQ(book->worksheet(2).range("B2").value(), num(1));
    EXPECT_FALSE(book->changed());
    ASSERT_THAT(told, SizeIs(1));
    EXPECT_THAT(told[0], StartsWith("A recovery copy of your changes to the workbook " +
                                    file.string() + ", written on 20"));
    EXPECT_THAT(told[0], HasSubstr(c.problem));
    if (c.kept) {
      const std::string keptAs = " It is kept as ";
      ASSERT_THAT(told[0], HasSubstr(keptAs));
      const fs::path kept = told[0].substr(told[0].find(keptAs) + keptAs.size());
      EXPECT_EQ(kept.parent_path(), recoveryFolder());
      EXPECT_THAT(kept.filename().string(), StartsWith("tower (Zendavo unusable recovery 20"));
      EXPECT_EQ(fs::symlink_status(kept).type(), before.type());
      if (fs::is_regular_file(before)) {
        EXPECT_TRUE(contents(kept) == bytes);
      }
      EXPECT_THAT(recoveryFiles(), ::testing::ElementsAre(kept.filename().string()));
    } else {
      EXPECT_THAT(recoveryFiles(), IsEmpty());
    }
    told.clear();
    reopen(true);
    EXPECT_THAT(asked, IsEmpty());
    EXPECT_THAT(told, IsEmpty());
  }
}

// What programs that ended left of no use goes at the next start: a record beside no copy (it
// ended before its first copy) and the half-written temporary files of its copy; those of a
// program that runs stay.
TEST_F(RecoveryTest, WhatEndedProgramsLeftHalfWrittenGoesAtTheNextStart) {
  leaveACopy(2);
  const fs::path endedCopy = copyFile(), endedRecord = recordFile();
  fs::remove(endedCopy);
  const std::string dead = std::to_string(endedProcess());
  const fs::path endedTemporary = fs::path(endedCopy) += ".writing." + dead + ".aB3dEf";
  std::ofstream(endedTemporary) << "half";

  const fs::path other = folder / "other.xlsm";
  Workbook::fromCells("2!B2 = 1\n")->saveAs(other);
  auto running = Workbook::load(other);
  running->worksheet(2).range("B2").setValue(num(5));
  copied(*running);
  fs::path runningCopy;
  for (const std::string& name : recoveryFiles())
    if (name.ends_with(".xlsm")) runningCopy = recoveryFolder() / name;
  const fs::path runningTemporary = fs::path(runningCopy) += ".writing." + dead + ".xY1zW2";
  std::ofstream(runningTemporary) << "half";

  const auto book = reopen(true);
  EXPECT_THAT(asked, IsEmpty());
  EXPECT_THAT(told, IsEmpty());
  EXPECT_FALSE(fs::exists(endedRecord));
  EXPECT_FALSE(fs::exists(endedTemporary));
  EXPECT_TRUE(fs::exists(runningCopy));
  EXPECT_TRUE(fs::exists(runningTemporary)) << "its program still runs";
  EXPECT_THAT(recoveryFiles(), SizeIs(3));
}

// A kill during a save leaves its temporary files beside the workbook; the next start on it
// removes those of programs that no longer run.
TEST_F(RecoveryTest, TemporariesOfSavesThatWereKilledGoWhenTheWorkbookIsOpened) {
  const std::string dead = std::to_string(endedProcess());
  const std::string live = std::to_string(::getppid());
  const fs::path killed = fs::path(file) += ".writing." + dead + ".aB3dEf";
  const fs::path killedBackup = fs::path(file) += ".bak.writing." + dead + ".aB3dEf";
  const fs::path running = fs::path(file) += ".writing." + live + ".aB3dEf";
  for (const fs::path& temporary : {killed, killedBackup, running})
    std::ofstream(temporary) << "half";
  Application::openedByTheUser(file);
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_FALSE(fs::exists(killedBackup));
  EXPECT_TRUE(fs::exists(running));
}

// On a file system that keeps no advisory locks, copies are written all the same, and the
// mark of their program in their record tells whether it still runs.
class RecoveryWithoutAdvisoryLocks : public RecoveryTest {
 protected:
  void SetUp() override {
    RecoveryTest::SetUp();
    advisoryLock = [](int, int) {
      errno = ENOLCK;
      return -1;
    };
  }
  void TearDown() override {
    advisoryLock = ::flock;
    RecoveryTest::TearDown();
  }
};

TEST_F(RecoveryWithoutAdvisoryLocks, CopiesAreWrittenAndTheirProgramsToldByTheirMarks) {
  enum class Offer { None, AsLeft, AsElsewhere };
  struct Case {
    const char* what;
    std::function<void(ProcessMark&)> writer;
    Offer offer;
  };
  const Case cases[] = {
      {"this program, which runs", [](ProcessMark&) {}, Offer::None},
      {"a program that ended", [](ProcessMark& mark) { mark.process = endedProcess(); },
       Offer::AsLeft},
      {"a program on another computer", [](ProcessMark& mark) { mark.host = "drafting-pc-2"; },
       Offer::AsElsewhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(recoveryFolder());
    auto writer = changed(2);
    copied(*writer);
    ASSERT_FALSE(copyFile().empty()) << "a copy without advisory locks";
    ProcessMark mark = ProcessMark::ofThisProcess();
    c.writer(mark);
    recordWriter(mark);
    const std::vector<std::string> before = recoveryFiles();
    asked.clear();
    if (c.offer == Offer::None) {
      reopen(true);
      EXPECT_THAT(asked, IsEmpty());
      continue;
    }
    if (c.offer == Offer::AsElsewhere) {
      reopen(false);
      ASSERT_THAT(asked, SizeIs(1));
      EXPECT_THAT(asked[0], StartsWith("Zendavo on the computer " + mark.host +
                                       " wrote a recovery copy of your changes to the workbook " +
                                       file.string()));
      EXPECT_THAT(told, IsEmpty());
      EXPECT_EQ(recoveryFiles(), before) << "left to its program";
      asked.clear();
    }
    const auto book = reopen(true);
    ASSERT_THAT(asked, SizeIs(1));
    EXPECT_EQ(book->worksheet(2).range("B2").value(), num(2));
    EXPECT_THAT(contents(recordFile()), HasSubstr(ProcessMark::ofThisProcess().line()))
        << "this program holds it now";
  }
}

}  // namespace
}  // namespace platform::sheet
