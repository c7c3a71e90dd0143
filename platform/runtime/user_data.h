#pragma once

#include <filesystem>

namespace platform {

// The program's folder among the user's data: "$XDG_DATA_HOME/zendavo", by default
// "~/.local/share/zendavo".
std::filesystem::path userDataFolder();

// Its folder for recovery files: "<userDataFolder>/recovery".
std::filesystem::path recoveryFolder();

// The same folder, made where it is missing, open to its user alone as the folders of the
// user's data are; a failure is a Failure.
std::filesystem::path madeRecoveryFolder();

}  // namespace platform
