#include "platform/runtime/file_saving.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/runtime/failure.h"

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

// Saves `text` as the file, keeping a backup; the failure's message, or "" when it is saved.
std::string save(const fs::path& file, const std::string& text,
                 std::function<void(const std::string&)> check = {}) {
  SaveRules rules;
  rules.keepBackup = true;
  rules.check = std::move(check);
  try {
    saveFile(
        file, [&](std::ostream& out) { out << text; }, rules);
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

TEST(FileSaving, AFullDiskIsReportedAndLeavesTheFileAndItsBackupAsTheyWere) {
  const fs::path folder = freshFolder("full");
  std::string why;
  if (!mountSmallFileSystem(folder, why)) GTEST_SKIP() << why;
  const std::string original(40 << 10, 'a'), backup(4 << 10, 'b');
  writeText(folder / "book", original);
  writeText(folder / "book.bak", backup);

  // The new contents do not fit; then they fit, but the backup's copy does not.
  for (const std::size_t size : {std::size_t{200} << 10, std::size_t{40} << 10}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(save(folder / "book", std::string(size, 'n')), "no space left on the device");
    EXPECT_EQ(readText(folder / "book"), original);
    EXPECT_EQ(readText(folder / "book.bak"), backup);
    EXPECT_TRUE(temporaries(folder).empty());
  }
  ::umount2(folder.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace platform
