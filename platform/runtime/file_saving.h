#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/runtime/file_identity.h"

namespace platform {

// How a file is saved.
struct SaveRules {
  // Marks the temporary files of the saves of a file: "<name><mark>.<process>.<unique>".
  std::string temporaryMark = ".writing";
  // Keeps what the file held as "<name>.bak" before replacing it (backupOf).
  bool keepBackup = false;
  // Looks at the bytes read back from the temporary file before it replaces the file; a
  // failure there leaves the file as it was.
  std::function<void(const std::string& writtenBack)> check;
  // Called with the file written and checked just before it replaces the file by a rename
  // (not where the file is written into): a failure there leaves the file as it was.
  std::function<void(const std::filesystem::path& replacement)> beforeReplacing;
};

struct SavedFile {
  std::filesystem::path file;  // the file written: a symbolic link's target
  bool replaced = false;       // it existed before
  FileIdentity written;        // the file as it was written
  // How many other names (hard links) the file replaced had: they still hold what it held.
  // None where the file was written into: they hold what it holds.
  int otherNames = 0;
};

// A recovery file of changes that could not be saved where they were to go.
struct RecoveryFile {
  std::filesystem::path file;
  std::string notOffered;  // why the next start will not offer it; empty where it will
};

// A save that failed, and what can still be done with what was to be saved.
struct FailedSave {
  std::string what;             // "the workbook", "the drawing Drawing1"
  std::string reason;           // the failure, in plain words
  std::filesystem::path file;   // where it was to go
  std::function<void()> retry;  // each of these fails as the save did
  std::function<void(const std::filesystem::path&)> saveAs;
  // Saves it as a new file under the first name that `nameFor` gives, as saveNewFile does.
  std::function<std::filesystem::path(const std::function<std::filesystem::path(int)>&)> saveAsNew;
  // The same as a recovery file that the next start offers to continue from (a workbook's);
  // where it is empty, saveAsNew serves and nothing is offered.
  std::function<RecoveryFile(const std::function<std::filesystem::path(int)>&)> saveAsRecovery;
  // The user chose to end without saving it: what was kept of it against a crash goes too.
  // Empty where nothing was kept.
  std::function<void()> giveUp;
};

// Settles a failed save: it returns once what was to be saved is saved somewhere or the
// user gave it up.
using FailedSaveHandler = std::function<void(const FailedSave&)>;

// Why `file` may not be written in place as saveFile writes it (the file is read-only, is no
// plain file, or its folder cannot be written), in plain words; empty where it may.
std::string whyNotWritableInPlace(const std::filesystem::path& file);

// Why this process may not remove `file` from its folder or put another file in its place
// (the folder cannot be written, or it is sticky, as /tmp is, and the file is another
// user's), in plain words; empty where it may.
std::string whyNotReplaceable(const std::filesystem::path& file);

// The file that a path names, its symbolic links followed.
std::filesystem::path linkTarget(const std::filesystem::path& file);

// Where saveFile keeps what `file` held: "<name>.bak" beside it, its stem shortened where
// that name would not fit (fittingName).
std::filesystem::path backupOf(const std::filesystem::path& file);

// "<stem><rest>" cut on a character boundary of the stem, as far as needed for the name to
// fit the limit of a name in `folder` (255 bytes on Linux); `rest` is kept whole.
std::string fittingName(const std::filesystem::path& folder, std::string_view stem,
                        std::string_view rest);

// Saves what `write` writes as `file`, so that the file holds either what it held or all of
// it, whatever happens meanwhile (a failure, a kill, a crash): it is written beside the
// file under a name of its own, flushed to the disk, read back, checked and renamed over it.
// A symbolic link is followed; the file keeps its mode, owner, access control list and
// extended attributes; a file that may not be written in place (whyNotWritableInPlace) is
// refused. The backup is the file replaced under a second name (a hard link), a copy only
// where the file system has no hard links, written into the previous backup where that may
// not be replaced (whyNotReplaceable).
// Where the file written beside cannot have the file's owner, group or attributes (the file
// is another user's), or may not replace it (a sticky folder), what was written and checked
// is written into the file itself, as editors do: the backup first, a copy, then the file,
// flushed and read back. The file then keeps all that it has, but is whole only at the end:
// a failure midway puts back what it held where it can, and else says that the backup holds
// it, as it does after a crash midway.
// Temporary files that earlier saves of the file left behind are removed. A failure is a
// Failure whose message gives the reason in plain words.
SavedFile saveFile(const std::filesystem::path& file,
                   const std::function<void(std::ostream&)>& write, const SaveRules& rules);

// Saves what `write` writes as a new file, written and checked as saveFile writes one, under
// the first name that `nameFor` gives for 1, 2, ... that no folder entry holds, a dangling
// symbolic link included. The name is taken as the file is put in place, which never
// replaces anything: programs saving at the same moment each take a name of their own.
SavedFile saveNewFile(const std::function<std::filesystem::path(int)>& nameFor,
                      const std::function<void(std::ostream&)>& write, const SaveRules& rules);

// The names of files saved in `folder` in place of `file` under a note and the time, for
// saveNewFile: "<stem> (<note> YYYY-MM-DD HH.MM)<ext>", then "<stem> (<note> ... HH.MM 2)<ext>",
// ...; the stem is shortened where the name would not fit (fittingName).
std::function<std::filesystem::path(int)> notedNames(const std::filesystem::path& folder,
                                                     const std::filesystem::path& file,
                                                     const std::string& note);

// Gives the folder entry `from`, whatever it is, the first name that `nameFor` gives for 1,
// 2, ... that no folder entry holds, in the same folder, never replacing one: the name given.
// A failure is a Failure.
std::filesystem::path renameToNewName(const std::filesystem::path& from,
                                      const std::function<std::filesystem::path(int)>& nameFor);

// Removes the temporary files that saves of `file` and of its backup by processes now ended
// left beside it, as saveFile does before it saves.
void removeStaleTemporaries(const std::filesystem::path& file, std::string_view mark);

// Removes from `folder` the temporary files that saves by processes now ended left for any
// file whose name `saved` accepts (as saveFile does for the one file it saves).
void removeStaleTemporaries(const std::filesystem::path& folder,
                            const std::function<bool(std::string_view name)>& saved,
                            std::string_view mark);

}  // namespace platform
