#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

// For the tests that act as other users of the machine, as only the superuser can.

// A user other than the superuser: an uid and its groups, the first its own.
struct User {
  uid_t uid;
  std::vector<gid_t> groups;
};

// Makes this process `user`'s for good; whether it could.
inline bool become(const User& user) {
  return ::setgroups(user.groups.size(), user.groups.data()) == 0 &&
         ::setresgid(user.groups[0], user.groups[0], user.groups[0]) == 0 &&
         ::setresuid(user.uid, user.uid, user.uid) == 0;
}

// Whether every user may pass through each folder down to `folder`: a build folder in a
// private home folder is reached by its owner alone.
inline bool reachableByEveryone(const std::filesystem::path& folder) {
  for (std::filesystem::path at = std::filesystem::absolute(folder);; at = at.parent_path()) {
    struct stat status {};
    if (::stat(at.c_str(), &status) != 0 || !(status.st_mode & S_IXOTH)) return false;
    if (at == at.parent_path()) return true;
  }
}
