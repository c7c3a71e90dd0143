#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace drive {

// A command line that does not say what to do.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Action {
  enum class Kind { Menu, Click, Type, Close, Cad, Zoom, Wait, WaitFor };
  Kind kind;
  std::string target;   // menu path, "Window.Control", a window, the seconds to wait or a file
  std::string text;     // what `type` puts in the box, the file a `cad` menu item asks for
  std::string written;  // the action as given, for messages
};

enum class CadMode { Running, Bare, None, OtherRelease };

struct Options {
  bool help = false;
  std::optional<std::filesystem::path> workbook;
  bool noSpreadsheet = false;
  std::optional<std::filesystem::path> driveRoot;
  CadMode cad = CadMode::Running;
  bool cadWindow = false;  // the running CAD application shows its window from the start
  std::string release = "acad2019-64";
  std::deque<std::string> answers;  // yes, no, elsewhere=FILE, retry, end
  std::optional<std::filesystem::path> log;
  bool logTimes = false;  // each event with the moment it happened
  std::optional<std::filesystem::path> saveWorkbook;
  std::optional<std::filesystem::path> saveDrawing;
  std::optional<std::filesystem::path> cadPicture;  // a picture of the CAD window at the end
  std::optional<std::filesystem::path> journal;
  std::vector<std::string> controls;
  std::vector<Action> actions;
};

Options parseOptions(const std::vector<std::string>& arguments);
// The seconds that a wait action's text gives: a number from 0 to a day.
std::optional<double> waitSeconds(std::string_view text);

extern const char* const kUsage;
// What the options and actions do, after the usage.
extern const char* const kHelp;

}  // namespace drive
