#include "platform/runtime/file_saving.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <utility>

#include "platform/runtime/failure.h"
#include "tests/support/other_users.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

fs::path freshFolder(const std::string& name) {
  const fs::path folder = fs::path(ZENDAVO_BINARY_DIR) / "tests" / "runtime" / "files" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

mode_t modeOf(const fs::path& file) {
  struct stat status {};
  ::stat(file.c_str(), &status);
  return status.st_mode & 07777;
}

// The names in a folder that a save's temporary files have.
std::vector<std::string> temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".writing") != std::string::npos) found.push_back(name);
  }
  return found;
}

// Saves `text` as the file, keeping a backup; the failure's message, or "" when it is saved
// (as `saved`, where given).
std::string save(const fs::path& file, const std::string& text,
                 std::function<void(const std::string&)> check = {}, SavedFile* saved = nullptr) {
  SaveRules rules;
  rules.keepBackup = true;
  rules.check = std::move(check);
  try {
    const SavedFile written = saveFile(
        file, [&](std::ostream& out) { out << text; }, rules);
    if (saved) *saved = written;
    return "";
  } catch (const Failure& failure) {
    return failure.what();
  }
}

struct SaveCase {
  const char* name;
  std::function<void(const fs::path& folder)> prepare;  // the file is folder/"book"
  std::function<void(const std::string&)> check;        // of the bytes read back
  std::string failure;                                  // "" when the save goes through
  std::function<void(const fs::path& folder)> expect;
};

const uid_t kOtherOwner = 4321;

std::vector<SaveCase> saveCases() {
  const auto old = [](const fs::path& folder) { writeText(folder / "book", "old"); };
  return {
      {"a read-only file is refused and kept",
       [&](const fs::path& folder) {
         old(folder);
         fs::permissions(folder / "book", fs::perms::owner_read | fs::perms::group_read);
       },
       {},
       "the file is read-only",
       [](const fs::path& folder) {
         EXPECT_EQ(readText(folder / "book"), "old");
         EXPECT_EQ(modeOf(folder / "book"), 0440u);
         EXPECT_FALSE(fs::exists(folder / "book.bak"));
       }},
      {"a symbolic link leads to the file that is saved",
       [](const fs::path& folder) {
         fs::create_directory(folder / "data");
         writeText(folder / "data" / "real", "old");
         fs::create_symlink("data/real", folder / "book");
       },
       {},
       "",
       [](const fs::path& folder) {
         EXPECT_TRUE(fs::is_symlink(folder / "book"));
         EXPECT_EQ(readText(folder / "data" / "real"), "new");
         EXPECT_EQ(readText(folder / "data" / "real.bak"), "old");
       }},
      {"the mode and the owner are kept",
       [&](const fs::path& folder) {
         old(folder);
         fs::permissions(folder / "book", fs::perms::owner_read | fs::perms::owner_write);
         if (::geteuid() == 0) {
           EXPECT_EQ(::chown((folder / "book").c_str(), kOtherOwner, 0), 0);
         }
       },
       {},
       "",
       [](const fs::path& folder) {
         EXPECT_EQ(readText(folder / "book"), "new");
         for (const char* name : {"book", "book.bak"}) {
           EXPECT_EQ(modeOf(folder / name), 0600u) << name;
           struct stat status {};
           ::stat((folder / name).c_str(), &status);
           if (::geteuid() == 0) {
             EXPECT_EQ(status.st_uid, kOtherOwner) << name;
           }
         }
       }},
      {"temporaries of ended saves are removed, a running save's kept",
       [&](const fs::path& folder) {
         old(folder);
         for (const std::string& name :
              std::vector<std::string>{"book.writing", "book.writing.999999999.abcdef",
                                       "book.writing.Ab12Cd", "book.bak.writing.999999999.ghijkl",
                                       "book.writing." + std::to_string(::getppid()) + ".zzzzzz"}) {
           writeText(folder / name, "half");
         }
       },
       {},
       "",
       [](const fs::path& folder) {
         EXPECT_EQ(
             temporaries(folder),
             std::vector<std::string>{"book.writing." + std::to_string(::getppid()) + ".zzzzzz"});
         EXPECT_EQ(readText(folder / "book"), "new");
       }},
      {"a check that fails replaces nothing, the backup included",
       [&](const fs::path& folder) {
         old(folder);
         writeText(folder / "book.bak", "older");
       },
       [](const std::string& back) {
         EXPECT_EQ(back, "new");
         throw Failure("it does not read back");
       },
       "it does not read back",
       [](const fs::path& folder) {
         EXPECT_EQ(readText(folder / "book"), "old");
         EXPECT_EQ(readText(folder / "book.bak"), "older");
       }},
      {"a missing folder is named with the reason",
       [](const fs::path& folder) { fs::remove_all(folder); },
       {},
       "no such file or directory",
       [](const fs::path&) {}},
      {"a new file is made",
       [](const fs::path&) {},
       {},
       "",
       [](const fs::path& folder) {
         EXPECT_EQ(readText(folder / "book"), "new");
         EXPECT_FALSE(fs::exists(folder / "book.bak"));
       }},
  };
}

TEST(FileSaving, EachFaultIsRefusedOrKeepsWhatTheFileHad) {
  for (const SaveCase& saving : saveCases()) {
    SCOPED_TRACE(saving.name);
    const fs::path folder = freshFolder("cases");
    saving.prepare(folder);
    const std::string failure = save(folder / "book", "new", saving.check);
    if (saving.failure.empty()) {
      EXPECT_EQ(failure, "");
    } else {
      EXPECT_NE(failure.find(saving.failure), std::string::npos) << failure;
    }
    saving.expect(folder);
    if (fs::exists(folder)) {
      EXPECT_TRUE(temporaries(folder).empty() || saving.failure.empty());
    }
  }
}

// An extended attribute of a file, or "" where it has none.
std::string attributeOf(const fs::path& file, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(file.c_str(), name, value, sizeof value);
  return size < 0 ? "" : std::string(value, static_cast<std::size_t>(size));
}

TEST(FileSaving, AReplacedFileKeepsItsAccessControlListAndExtendedAttributes) {
  const fs::path folder = freshFolder("attributes");
  const fs::path file = folder / "book";
  writeText(file, "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::string grant = "setfacl -m u:nobody:rw " + file.string() + " 2>/dev/null";
  if (std::system(grant.c_str()) != 0) {
    GTEST_SKIP() << "no access control list can be set here (setfacl, or the file system)";
  }
  ASSERT_EQ(::setxattr(file.c_str(), "user.note", "kept", 4, 0), 0) << std::strerror(errno);
  // The list names the user's entry and the group's own entry, which the mode alone
  // would widen to the mask's.
  const std::string acl = attributeOf(file, "system.posix_acl_access");
  ASSERT_NE(acl, "");
  const mode_t mode = modeOf(file);

  EXPECT_EQ(save(file, "new"), "");
  for (const fs::path& saved : {file, fs::path(file.string() + ".bak")}) {
    EXPECT_EQ(attributeOf(saved, "system.posix_acl_access"), acl) << saved;
    EXPECT_EQ(attributeOf(saved, "user.note"), "kept") << saved;
    EXPECT_EQ(modeOf(saved), mode) << saved;
  }
  EXPECT_EQ(readText(file), "new");
}

// A file system of 100 KiB of its own, mounted where only this process sees it.
bool mountSmallFileSystem(const fs::path& folder, std::string& why) {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=100k") != 0) {
    why = std::string("a small file system cannot be mounted here: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- new files

// Saves `text` as a new file "drawing<n>" of the folder.
SavedFile saveNew(const fs::path& folder, const std::string& text,
                  const std::function<void()>& whileWriting = {}) {
  return saveNewFile([&](int n) { return folder / ("drawing" + std::to_string(n)); },
                     [&](std::ostream& out) {
                       out << text;
                       if (whileWriting) whileWriting();
                     },
                     SaveRules{});
}

// System calls that fail with their error, as they do on a file system that lacks them.
using Refusals = std::vector<std::pair<long, int>>;

// From now on in this process each system call of `refused` fails; whether it could be
// arranged.
bool refuseSystemCalls(const Refusals& refused) {
  if (refused.empty()) return true;
  std::vector<sock_filter> program{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  for (const auto& [call, error] : refused) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<__u32>(error)));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

constexpr int kCannotRefuse = 2;

// Starts a process that runs `save` where the system calls `refused` fail, as `user` where
// one is given; it ends with 0 when `save` gives true.
pid_t startSaving(const Refusals& refused, const std::function<bool()>& save,
                  const std::optional<User>& user = std::nullopt) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  if (user && !become(*user)) ::_exit(kCannotRefuse + 1);
  if (!refuseSystemCalls(refused)) ::_exit(kCannotRefuse);
  try {
    ::_exit(save() ? 0 : 1);
  } catch (...) {
    ::_exit(1);
  }
}

// How a process that startSaving started ended: its exit status, or -1.
int endOf(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A file system without hard links, where the backup is a copy.
const Refusals kNoHardLinks = {{SYS_link, EPERM}, {SYS_linkat, EPERM}};

TEST(FileSaving, AFullDiskIsReportedAndLeavesTheFileAndItsBackupAsTheyWere) {
  const fs::path folder = freshFolder("full");
  std::string why;
  if (!mountSmallFileSystem(folder, why)) GTEST_SKIP() << why;
  const std::string original(40 << 10, 'a'), backup(4 << 10, 'b');
  writeText(folder / "book", original);
  writeText(folder / "book.bak", backup);
  const auto unchanged = [&] {
    EXPECT_EQ(readText(folder / "book"), original);
    EXPECT_EQ(readText(folder / "book.bak"), backup);
    EXPECT_TRUE(temporaries(folder).empty());
  };

  EXPECT_EQ(save(folder / "book", std::string(200 << 10, 'n')), "no space left on the device");
  unchanged();
  // The new contents fit, but a copy of the old file beside them does not.
  const int end = endOf(startSaving(kNoHardLinks, [&] {
    return save(folder / "book", std::string(40 << 10, 'n')) == "no space left on the device";
  }));
  if (end != kCannotRefuse) {
    EXPECT_EQ(end, 0);
    unchanged();
  }
  // A second name takes no room.
  EXPECT_EQ(save(folder / "book", std::string(40 << 10, 'n')), "");
  EXPECT_EQ(readText(folder / "book.bak"), original);
  ::umount2(folder.c_str(), MNT_DETACH);
}

struct stat statusOf(const fs::path& file) {
  struct stat status {};
  ::lstat(file.c_str(), &status);
  return status;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return {names.begin(), names.end()};
}

// Nothing is read or written for the backup where the file system makes hard links: it is
// the file replaced, under a second name. Where it makes none, a copy. Either way the
// previous backup is replaced whole and nothing else is left in the folder.
TEST(FileSaving, TheBackupIsTheReplacedFileUnderASecondNameOrElseACopy) {
  const struct {
    const char* fileSystem;
    Refusals refused;
    bool sameFile;
  } cases[] = {{"with hard links", {}, true}, {"without hard links", kNoHardLinks, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileSystem);
    const fs::path folder = freshFolder("backup");
    writeText(folder / "book", "old");
    writeText(folder / "book.bak", "older");
    const ino_t replaced = statusOf(folder / "book").st_ino;
    const int end =
        endOf(startSaving(c.refused, [&] { return save(folder / "book", "new").empty(); }));
    if (end == kCannotRefuse) GTEST_SKIP() << "system calls cannot be refused here";
    EXPECT_EQ(end, 0);
    EXPECT_EQ(readText(folder / "book"), "new");
    EXPECT_EQ(readText(folder / "book.bak"), "old");
    EXPECT_EQ(statusOf(folder / "book.bak").st_ino == replaced, c.sameFile);
    EXPECT_EQ(statusOf(folder / "book.bak").st_nlink, 1u);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"book", "book.bak"}));
  }
}

// Other names of the file keep what it held: the save counts them, but not a backup that is
// the file itself, as a save stopped between its backup and its rename leaves it.
TEST(FileSaving, TheOtherNamesOfAReplacedFileAreCounted) {
  const fs::path folder = freshFolder("other-names");
  const fs::path book = folder / "book";
  SaveRules rules;
  rules.keepBackup = true;
  const auto saveAs = [&](const std::string& text) {
    return saveFile(
        book, [&](std::ostream& out) { out << text; }, rules);
  };
  writeText(book, "old");
  ASSERT_EQ(::link(book.c_str(), (folder / "other").c_str()), 0);
  const SavedFile saved = saveAs("new");
  EXPECT_EQ(saved.otherNames, 1);
  EXPECT_EQ(readText(folder / "other"), "old");
  EXPECT_EQ(saved.written, FileIdentity::of(book)) << "the identity of the file as written";

  fs::remove(folder / "other");
  fs::remove(folder / "book.bak");
  ASSERT_EQ(::link(book.c_str(), (folder / "book.bak").c_str()), 0);
  EXPECT_EQ(saveAs("newer").otherNames, 0);
  EXPECT_EQ(readText(folder / "book.bak"), "new");
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"book", "book.bak"}));
}

// Whether the bytes of `cut` end where a character of `whole` ends.
bool endsOnACharacter(const std::string& whole, std::size_t cut) {
  return cut == whole.size() || (static_cast<unsigned char>(whole[cut]) & 0xC0) != 0x80;
}

// Every name made beside a file fits the limit of a name: the temporaries and the backup of
// a save in place, and the dated names of a file saved beside it, the stem cut on a
// character boundary and the rest kept.
TEST(FileSaving, NamesMadeBesideALongNameFitTheLimitOfAName) {
  std::string persian;
  for (int i = 0; i < 110; ++i) persian += "\u0634";
  const struct {
    const char* name;
    std::string stem;
  } cases[] = {{"245 letters", std::string(245, 'a')},
               {"110 Persian letters", persian},
               {"a name of the limit", std::string(250, 'b')}};
  const std::regex dated(
      " \\(Zendavo recovery 20[0-9]{2}-[01][0-9]-[0-3][0-9] [0-2][0-9]\\.[0-5][0-9]"
      "( 12)?\\)\\.xlsm");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = freshFolder("long-names");
    const fs::path file = folder / (c.stem + ".xlsm");
    writeText(file, "old");
    EXPECT_EQ(save(file, "new"), "");
    EXPECT_EQ(save(file, "newer"), "");
    EXPECT_EQ(readText(backupOf(file)), "new");
    const std::string backup = backupOf(file).filename();
    EXPECT_LE(backup.size(), 255u);
    EXPECT_TRUE(backup.ends_with(".xlsm.bak")) << backup;
    EXPECT_EQ(namesIn(folder).size(), 2u) << "no temporary left";

    const auto names = notedNames(folder, file, "Zendavo recovery");
    for (int n : {1, 12}) {
      const std::string name = names(n).filename();
      EXPECT_LE(name.size(), 255u);
      const std::size_t kept = name.find(" (Zendavo recovery ");
      ASSERT_NE(kept, std::string::npos) << name;
      EXPECT_EQ(c.stem.substr(0, kept), name.substr(0, kept));
      EXPECT_TRUE(endsOnACharacter(c.stem, kept)) << name;
      EXPECT_TRUE(std::regex_match(name.substr(kept), dated)) << name;
    }
    const SavedFile beside = saveNewFile(
        names, [](std::ostream& out) { out << "beside"; }, SaveRules{});
    EXPECT_EQ(readText(beside.file), "beside");
  }
}

// A file system that renames without replacing, one that cannot but has hard links, and one
// that has neither, where the name is made exclusively and then replaced.
struct FileSystem {
  const char* name;
  Refusals refused;
};

void PrintTo(const FileSystem& fileSystem, std::ostream* out) {
  *out << fileSystem.name;
}

class NewFileSaving : public ::testing::TestWithParam<FileSystem> {};

TEST_P(NewFileSaving, ANameThatAnyEntryHoldsIsNotFreeAndIsLeftAsItIs) {
  const fs::path folder = freshFolder(std::string("new-") + GetParam().name);
  writeText(folder / "drawing1", "earlier");
  fs::create_symlink("nowhere/drawing", folder / "drawing2");
  fs::create_directory(folder / "drawing3");
  const int end = endOf(startSaving(GetParam().refused, [&] {
    const SavedFile saved = saveNew(folder, "new");
    return saved.file == folder / "drawing4" && !saved.replaced;
  }));
  if (end == kCannotRefuse) GTEST_SKIP() << "system calls cannot be refused here";
  EXPECT_EQ(end, 0);
  EXPECT_EQ(readText(folder / "drawing4"), "new");
  EXPECT_EQ(readText(folder / "drawing1"), "earlier");
  EXPECT_TRUE(fs::is_symlink(folder / "drawing2"));
  EXPECT_FALSE(fs::exists(folder / "nowhere"));
  EXPECT_TRUE(fs::is_directory(folder / "drawing3"));
  EXPECT_TRUE(temporaries(folder).empty());
}

// Every save looks at the names before any has put its file in place; the names are taken
// as the files are put in place, at the same moment.
TEST_P(NewFileSaving, SavesAtTheSameMomentEachTakeANameOfTheirOwn) {
  const fs::path folder = freshFolder(std::string("new-at-once-") + GetParam().name);
  constexpr int kSaves = 8;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const auto waitForTheOthers = [&] {
    char byte = 0;
    if (::read(go[0], &byte, 1) != 1) throw Failure("no start");
  };
  std::vector<pid_t> saves;
  for (int i = 0; i < kSaves; ++i) {
    saves.push_back(startSaving(GetParam().refused, [&, i] {
      return !saveNew(folder, "save " + std::to_string(i), waitForTheOthers).replaced;
    }));
  }
  const std::string bytes(kSaves, 'g');
  ASSERT_EQ(::write(go[1], bytes.data(), bytes.size()), kSaves);
  std::vector<int> ends;
  for (const pid_t save : saves) ends.push_back(endOf(save));
  ::close(go[0]);
  ::close(go[1]);
  if (ends.front() == kCannotRefuse) GTEST_SKIP() << "system calls cannot be refused here";
  EXPECT_EQ(ends, std::vector<int>(kSaves, 0));

  std::set<std::string> found, expected;
  for (int i = 0; i < kSaves; ++i) {
    found.insert(readText(folder / ("drawing" + std::to_string(i + 1))));
    expected.insert("save " + std::to_string(i));
  }
  EXPECT_EQ(found, expected);
  EXPECT_FALSE(fs::exists(folder / ("drawing" + std::to_string(kSaves + 1))));
  EXPECT_TRUE(temporaries(folder).empty());
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, NewFileSaving,
    ::testing::Values(FileSystem{"RenamingWithoutReplacing", {}},
                      FileSystem{"HardLinks", {{SYS_renameat2, EINVAL}}},
                      FileSystem{
                          "NeitherOfThem",
                          {{SYS_renameat2, EINVAL}, {SYS_link, EPERM}, {SYS_linkat, EPERM}}}),
    [](const ::testing::TestParamInfo<FileSystem>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- another user's file

const uid_t kColleague = 4322;
const gid_t kOffice = 4400;

// Runs `check` in a process of `user`, where the system calls `refused` fail: whether it
// gave true.
bool as(const User& user, const std::function<bool()>& check, const Refusals& refused = {}) {
  const int end = endOf(startSaving(refused, check, user));
  EXPECT_NE(end, kCannotRefuse) << "system calls cannot be refused here";
  return end == 0;
}

// Saves `text` as the file; whether the failure's message is `failure` ("" for none), said
// on the standard error where it is not, and a save tells the file as it was written.
bool savedAs(const fs::path& file, const std::string& text, const std::string& failure = "") {
  SavedFile saved;
  const std::string got = save(file, text, {}, &saved);
  if (got != failure) std::cerr << "the save said: " << got << "\n";
  return got == failure && (!got.empty() || saved.written == FileIdentity::of(file));
}

// Who a file is and who may do what with it.
struct Access {
  ino_t number;
  uid_t owner;
  gid_t group;
  mode_t mode;
  std::string list;  // the access control list as the kernel keeps it
  bool operator==(const Access&) const = default;
};

Access accessOf(const fs::path& file) {
  const struct stat status = statusOf(file);
  return {status.st_ino, status.st_uid, status.st_gid, status.st_mode,
          attributeOf(file, "system.posix_acl_access")};
}

void PrintTo(const Access& access, std::ostream* out) {
  *out << access.number << " " << access.owner << ":" << access.group << " " << std::oct
       << access.mode << std::dec << " list of " << access.list.size() << " bytes";
}

// Whether an access entry can be set here: the file `file` gets one for the colleague.
bool grantColleague(const fs::path& file) {
  const std::string grant =
      "setfacl -m u:" + std::to_string(kColleague) + ":rw " + file.string() + " 2>/dev/null";
  return std::system(grant.c_str()) == 0;
}

// A colleague whom an access entry, the group of a setgid folder or a sticky folder lets
// write the owner's file: the colleague's save writes into it, and it keeps its owner,
// group, mode and access entries. The backup, the colleague's copy, gives the owner what
// the file gives them, and the owner's next save replaces it, also in the sticky folder.
TEST(FileSaving, AColleaguesSaveWritesIntoTheOwnersFileAndKeepsWhoMayUseIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can act as two users";
  if (!reachableByEveryone(freshFolder("colleague")))
    GTEST_SKIP() << "other users cannot reach the build folder";
  const User owner{kOtherOwner, {kOtherOwner, kOffice}};
  const struct {
    const char* folder;
    mode_t folderMode;
    gid_t group;  // the folder's and the file's
    mode_t fileMode;
    bool entry;  // an access entry lets the colleague write, else the group
    User colleague;
  } cases[] = {
      {"a folder that everyone may write",
       0777,
       kOtherOwner,
       0600,
       true,
       {kColleague, {kColleague}}},
      {"a setgid folder of the office's group",
       02775,
       kOffice,
       0660,
       false,
       {kColleague, {kColleague, kOffice}}},
      {"a sticky folder", 01777, kOtherOwner, 0600, true, {kColleague, {kColleague}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path folder = freshFolder("colleague");
    const fs::path book = folder / "book", backup = folder / "book.bak";
    ASSERT_EQ(::chown(folder.c_str(), 0, c.group), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    writeText(book, "old");
    ASSERT_EQ(::chown(book.c_str(), kOtherOwner, c.group), 0);
    ASSERT_EQ(::chmod(book.c_str(), c.fileMode), 0);
    if (c.entry && !grantColleague(book)) GTEST_SKIP() << "no access entry can be set here";
    const Access before = accessOf(book);

    EXPECT_TRUE(as(c.colleague, [&] { return savedAs(book, "new"); }));
    EXPECT_EQ(readText(book), "new");
    EXPECT_EQ(accessOf(book), before);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"book", "book.bak"}));
    EXPECT_EQ(statusOf(backup).st_uid, kColleague);
    EXPECT_TRUE(as(owner, [&] { return readText(backup) == "old"; })) << "the owner's backup";

    EXPECT_TRUE(as(owner, [&] { return savedAs(book, "newer"); }));
    EXPECT_EQ(readText(book), "newer");
    EXPECT_EQ(readText(backup), "new");
    EXPECT_EQ(statusOf(book).st_uid, kOtherOwner);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"book", "book.bak"}));
  }
}

// A write into the file that fails: before it is touched, the file is as it was; midway,
// what it held is put back where that can be done, and else the backup named.
TEST(FileSaving, AWriteIntoTheFileThatFailsPutsBackWhatItHeldOrNamesTheBackup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can act as another user";
  const fs::path folder = freshFolder("into-itself");
  if (!reachableByEveryone(folder)) GTEST_SKIP() << "other users cannot reach the build folder";
  const fs::path book = folder / "book";
  const struct {
    const char* failure;
    Refusals refused;
    std::string message;
    bool putBack;
  } cases[] = {
      {"no room can be set aside", {{SYS_fallocate, ENOSPC}}, "no space left on the device", true},
      {"the read-back fails",
       {{SYS_pread64, EIO}},
       "the written file does not read back; " + book.string() + " holds what it held before",
       true},
      {"the write fails midway",
       {{SYS_ftruncate, EIO}},
       "input/output error; " + book.string() + " may be incomplete: " + book.string() +
           ".bak holds its previous version",
       false},
  };
  ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    writeText(book, "the old version");
    ASSERT_EQ(::chown(book.c_str(), kOtherOwner, kOtherOwner), 0);
    ASSERT_EQ(::chmod(book.c_str(), 0666), 0);
    const Access before = accessOf(book);
    EXPECT_TRUE(as(
        {kColleague, {kColleague}}, [&] { return savedAs(book, "new", c.message); }, c.refused));
    EXPECT_EQ(accessOf(book), before);
    if (c.putBack) {
      EXPECT_EQ(readText(book), "the old version");
    }
    EXPECT_EQ(readText(folder / "book.bak"), "the old version");
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"book", "book.bak"}));
  }
}

}  // namespace
}  // namespace platform
