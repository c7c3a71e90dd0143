/*
 * Works out the program's data folder from the environment on each call and, on request, creates
 * the recovery folder below it.
 */
#include "platform/runtime/user_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/failure.h"

namespace platform {

namespace fs = std::filesystem;

fs::path userDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // An empty variable counts as unset; without HOME the base is /.local/share.
  const fs::path base =
      data && *data ? fs::path(data) : fs::path(home && *home ? home : "/") / ".local/share";
  return base / "zendavo";
}

fs::path recoveryFolder() {
  return userDataFolder() / "recovery";
}

fs::path madeRecoveryFolder() {
  const fs::path folder = recoveryFolder();
  fs::path made;
  for (const fs::path& part : folder) {
    made /= part;
    // A folder that exists keeps its permissions; 0700 applies only to those created here.
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
      throw Failure("the folder " + made.string() + " cannot be made: " + std::strerror(errno));
  }
  return folder;
}

}  // namespace platform
