#pragma once

#include <filesystem>

namespace platform {

// The user's data folder for the program's recovery files: $XDG_DATA_HOME/zendavo/recovery,
// or ~/.local/share/zendavo/recovery where XDG_DATA_HOME is not set.
std::filesystem::path recoveryFolder();

// The same folder, made where it is missing, open to its user alone as the folders of the
// user's data are; a failure is a Failure.
std::filesystem::path madeRecoveryFolder();

}  // namespace platform
