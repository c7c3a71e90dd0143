#include <unistd.h>

#include <QDir>
#include <iostream>

#include "app/app.h"
#include "platform/runtime/failure.h"
#include "platform/runtime/user_data.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/messages.h"

namespace app {

namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

// What the user must know even where no one reads the boxes: the log has it too.
void tellAndLog(const std::string& text) {
  std::cerr << "zendavo: " << text << "\n";
  ui::messageBox(text);
}

// What the next start does with a recovery file.
std::string offeredAtTheNextStart(const platform::FailedSave& failed,
                                  const platform::RecoveryFile& saved) {
  if (!failed.saveAsRecovery) return "";
  if (!saved.notOffered.empty())
    return "\n\nIt cannot be offered at the next start: " + saved.notOffered;
  return "\n\nThe next start on " + failed.what + " offers to continue from it.";
}

// Where no one can choose: a recovery file beside the file, or in the user's data folder.
// Whether it was written.
bool recover(const platform::FailedSave& failed) {
  std::string why;
  for (const bool beside : {true, false}) {
    try {
      const fs::path folder = beside ? failed.file.parent_path() : platform::madeRecoveryFolder();
      const auto names = platform::notedNames(folder, failed.file, "Zendavo recovery");
      const platform::RecoveryFile saved =
          failed.saveAsRecovery ? failed.saveAsRecovery(names)
                                : platform::RecoveryFile{failed.saveAsNew(names), {}};
      tellAndLog(failed.reason + "\n\nYour changes to " + failed.what +
                 " were saved in the recovery file " + saved.file.string() +
                 offeredAtTheNextStart(failed, saved));
      return true;
    } catch (...) {
      why += "\n" + std::string(platform::currentFailure().what());
    }
  }
  tellAndLog(failed.reason + "\n\nNo recovery file could be written either:" + why +
             "\nYour changes to " + failed.what + " are lost.");
  return false;
}

// Where "Save elsewhere" starts: the file's own folder where this program can write it (the
// file itself may be what could not be written), else the user's home folder.
fs::path offeredElsewhere(const fs::path& file) {
  if (::access(file.parent_path().c_str(), W_OK) == 0) return file;
  return fs::path(QDir::homePath().toStdString()) / file.filename();
}

// Offers another place, another try or the end without saving until one of them is chosen
// and done; whether the changes were saved somewhere.
bool settle(const platform::FailedSave& failed) {
  std::string reason = failed.reason;
  for (;;) {
    const ui::Answer answer =
        ui::messageBox(reason + "\n\nSave " + failed.what +
                           " elsewhere, try again, or end without saving it? Without saving, "
                           "your changes to it are lost.",
                       ui::Buttons::SaveRetryEnd);
    try {
      switch (answer) {
        case ui::Answer::SaveElsewhere: {
          const fs::path file =
              ui::chooseFileToSave("Save " + failed.what + " as", offeredElsewhere(failed.file));
          if (file.empty()) continue;
          failed.saveAs(file);
          tellAndLog("Your changes to " + failed.what + " were saved as " + file.string());
          return true;
        }
        case ui::Answer::TryAgain:
          failed.retry();
          return true;
        case ui::Answer::EndWithoutSaving:
          if (failed.giveUp) failed.giveUp();
          return false;
        default: {
          platform::FailedSave last = failed;
          last.reason = reason;
          recover(last);
          return false;  // a recovery file is not the file the changes were meant for
        }
      }
    } catch (...) {
      reason = platform::currentFailure().what();
    }
  }
}

}  // namespace

platform::FailedSaveHandler failedSaves(bool& allSaved) {
  return [&allSaved](const platform::FailedSave& failed) {
    if (!settle(failed)) allSaved = false;
  };
}

}  // namespace app
