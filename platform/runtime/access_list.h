#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace platform {

// A copy of `file` that another user made is theirs, and its group may be another: this
// gives the file's owner and group the access to the copy that they have to the file, as
// entries of the copy's access control list, without widening anyone else's (`status` is
// the file's, `copy` the copy's descriptor). Where the file system keeps no such lists, the
// copy's group gets no more than everyone else.
void grantTheFilesAccess(int copy, const std::filesystem::path& file, const struct stat& status);

}  // namespace platform
