/*
 * Turns the words of a command line into an Options value in one pass from left to right, and
 * holds the usage and help texts. A word is compared with the option names first, then tried as an
 * action, whose kind is the text before its first colon; a word that is neither ends the parse
 * with a UsageError. Options that take values move the loop's own index past them, so a value is
 * not read again as an option or action. No file is opened or looked up here: a path is stored as
 * given.
 */
#include "tests/driver/drive/options.h"

#include <charconv>
#include <map>

namespace drive {

// A const pointer at namespace scope is local to its file by default. The extern declaration in
// options.h gives this one and kHelp external linkage, so that include has to stay.
const char* const kUsage =
    "usage: zendavo-drive [--workbook FILE] [--no-spreadsheet --drive-root DIR]\n"
    "                     [--cad running|bare|none|other-release] [--cad-window]\n"
    "                     [--release acad2019-64]\n"
    "                     [--answer yes|no|elsewhere=FILE|retry|end ...]\n"
    "                     [--log OUT.jsonl] [--log-times]\n"
    "                     [--save-workbook OUT.xlsx]\n"
    "                     [--save-drawing OUT.dxf] [--journal OUT.jsonl] [--controls FORM ...]\n"
    "                     [--cad-picture OUT.png]\n"
    "                     ACTION ...\n"
    "actions: menu:File/column  click:Window.Control  type:Window.Control=TEXT  close:Window\n"
    "         cad:File/Save  cad:File/Export as PNG...=OUT.png  (the CAD window's menu items;\n"
    "         after = the file that the item's file dialog is answered with)\n"
    "         zoom:XMIN,YMIN,XMAX,YMAX  (the CAD window shows that part of the drawing)\n"
    "         wait:SECONDS  (the program idles, its windows answering, as an engineer thinks)\n"
    "         wait-for:FILE  (the program idles in the same way until FILE exists)\n"
    "--cad-window: the running CAD application shows its window from the start\n"
    "--cad-picture: a picture of the CAD window as it stands at the end\n";

// The text repeats what the code decides: the defaults of --cad and --release come from the
// initializers in Options, the accepted answers from parseOptions, the action words from
// kActionKinds. A change to one of those needs the same change here.
const char* const kHelp =
    "Runs Zendavo's own windows offscreen as a user would, against a workbook and a CAD\n"
    "drawing, performs the actions in order, each to its end, and writes what happened.\n"
    "\n"
    "  --workbook FILE        an .xlsx/.xlsm file or a .cells fixture, open and active in a\n"
    "                         running spreadsheet application; menu:File/exit writes a\n"
    "                         changed .xlsx/.xlsm back to FILE, keeping FILE.bak; new\n"
    "                         drawings go beside an .xlsx/.xlsm FILE (else to the current\n"
    "                         folder)\n"
    "  --no-spreadsheet       none runs: the program opens its file name from the drive root\n"
    "  --drive-root DIR       the folder that stands for the root of the drive (default /)\n"
    "  --cad MODE             running (default): a CAD application of the bound release with a\n"
    "                         drawing from the template; bare: the same without the numbered\n"
    "                         layers and styles; none; other-release: one of another release\n"
    "  --cad-window           the running CAD application shows its window from the start, as\n"
    "                         scripts/run starts it\n"
    "  --release RELEASE      the deliverable to be (default acad2019-64)\n"
    "  --answer ANSWER ...    answers to the message boxes that ask, in turn; other message\n"
    "                         boxes are answered OK. A Yes/No box (taking over another\n"
    "                         program's lock, continuing from a recovery copy) takes yes or\n"
    "                         no (No when the next answer is neither or none is left). A\n"
    "                         failed save's box takes elsewhere=FILE (Save elsewhere, its\n"
    "                         file dialog answered with FILE), retry (Try again) or end (End\n"
    "                         without saving); with none of them next it has no answer, as\n"
    "                         where no one is there: the changes go to a recovery file\n"
    "                         beside the file, or in the user's data folder, named in the log\n"
    "  --log OUT.jsonl        one JSON object a line: message, file dialog (with the file it\n"
    "                         offers and the file it is answered with), show, hide,\n"
    "                         unload, pointer, failure and prompt events, a waiting for\n"
    "                         event as a wait-for: begins to wait (its file); after the\n"
    "                         program's end (menu:File/exit or a signal) one drawing event a\n"
    "                         drawing, telling where it is saved, then one ended event with\n"
    "                         the end's status (0: all written) once every workbook and\n"
    "                         drawing that the end writes is written (default: standard\n"
    "                         output)\n"
    "  --log-times            each event ends with \"at\": the moment it happened, in seconds\n"
    "                         on the machine's steady clock (CLOCK_MONOTONIC, the same for\n"
    "                         every process of the machine), to measure from an event\n"
    "  --save-workbook OUT    writes the final active workbook to OUT\n"
    "  --save-drawing OUT.dxf writes the final active drawing to OUT.dxf\n"
    "  --journal OUT.jsonl    writes the CAD call journal, one call a line\n"
    "  --controls FORM ...    at the end, logs every control of each window named: its\n"
    "                         text, value, enabled, visible, and focused, true for the one\n"
    "                         that has the window's keyboard focus\n"
    "  --cad-picture OUT.png  at the end, a picture of the CAD window as it stands\n"
    "  --help                 shows this text\n"
    "\n"
    "actions:\n"
    "  menu:File/column       chooses a menu item of the main window by its captions\n"
    "  click:Form2.Command3   clicks a control, named by its window and name\n"
    "  type:Form2.Text3=20    replaces a box's whole text (everything after =)\n"
    "  close:Form2            the window's close box\n"
    "  cad:File/Save          chooses an item of the CAD window's menus; after = the file\n"
    "                         that the item's file dialog is answered with\n"
    "  cad:File/New           starts an empty drawing from the template, the active one\n"
    "                         from then on; the drawings before it stay open and are saved\n"
    "                         at the end\n"
    "  zoom:XMIN,YMIN,XMAX,YMAX  the CAD window shows that part of the drawing\n"
    "  wait:SECONDS           the program idles that long (2.5: two and a half seconds) with\n"
    "                         its event loop running, as an engineer thinking; meanwhile a\n"
    "                         test may change a file, send a signal or end the process\n"
    "  wait-for:FILE          the program idles as with wait: until FILE exists: a test or\n"
    "                         another program makes FILE when the run may go on. At most\n"
    "                         ten minutes, against a hang: then the run ends with status 1\n"
    "\n"
    "SIGTERM, SIGHUP and SIGINT end the run at any moment as menu:File/exit does, with no one\n"
    "to answer; the actions left are not performed. While the program idles (wait:, wait-for:),\n"
    "each changed workbook that has a file is copied within seconds to the recovery folder\n"
    "($XDG_DATA_HOME/zendavo/recovery); the copy is offered at the next start on that\n"
    "workbook and goes when the run saves the workbook.\n"
    "\n"
    "Exit status: 0 when every action ran, 1 when the workbook cannot be read, the end could\n"
    "not write a workbook or a drawing, or a wait-for: file did not come, 2 for a usage\n"
    "error.\n";

namespace {

// The lookup is exact and case-sensitive: "Bare" is refused where "bare" is taken.
const std::map<std::string, CadMode, std::less<>> kCadModes = {
    {"running", CadMode::Running},
    {"bare", CadMode::Bare},
    {"none", CadMode::None},
    {"other-release", CadMode::OtherRelease},
};

// A word added here does more than name an action: isAction then recognizes it, so it also ends
// the value list of --answer and --controls. The whole text before the colon is compared, which
// keeps "wait" and "wait-for" apart.
const std::map<std::string, Action::Kind, std::less<>> kActionKinds = {
    {"menu", Action::Kind::Menu}, {"click", Action::Kind::Click},
    {"type", Action::Kind::Type}, {"close", Action::Kind::Close},
    {"cad", Action::Kind::Cad},   {"zoom", Action::Kind::Zoom},
    {"wait", Action::Kind::Wait}, {"wait-for", Action::Kind::WaitFor},
};

// Looks only at the text before the first colon, not at what follows. "click:" therefore counts as
// an action, and parseAction refuses it with a message of its own, while "C:x" is no action
// because "C" is not a kind.
bool isAction(const std::string& argument) {
  const auto colon = argument.find(':');
  return colon != std::string::npos && kActionKinds.contains(argument.substr(0, colon));
}

// Call it only with an argument that isAction accepts, since at() throws std::out_of_range, not
// UsageError, for an unknown kind. Example: "type:Form2.Text3=a=b:c" gives the kind Type, the
// target "Form2.Text3" and the text "a=b:c".
Action parseAction(const std::string& argument) {
  const auto colon = argument.find(':');
  // Only the first colon separates; later ones stay in the target, so a file name may contain
  // them.
  Action action{
      kActionKinds.at(argument.substr(0, colon)), argument.substr(colon + 1), {}, argument};
  const auto equals = action.target.find('=');
  if (action.kind == Action::Kind::Type && equals == std::string::npos)
    throw UsageError("type needs Window.Control=TEXT: " + argument);
  // For the other kinds an equals sign is part of the target: "wait-for:a=b" waits for the file
  // "a=b". A cad item without one keeps an empty text, and "type:Form2.Text3=" is accepted with an
  // empty text too.
  if ((action.kind == Action::Kind::Type || action.kind == Action::Kind::Cad) &&
      equals != std::string::npos) {
    // The text is copied out first, because the resize below discards it from the target.
    action.text = action.target.substr(equals + 1);
    action.target.resize(equals);
  }
  // The number is only checked here and the target stays text. A bad wait is thus refused before
  // the parse returns any action to perform.
  if (action.kind == Action::Kind::Wait && !waitSeconds(action.target))
    throw UsageError("wait takes the seconds to wait, 0 or more: " + argument);
  // These two kinds need a dot between window and control; the others, such as close, take a
  // target without one.
  const bool namesControl = action.kind == Action::Kind::Click || action.kind == Action::Kind::Type;
  // Tested after the split at the equals sign, so a dot in the typed text does not count:
  // "type:Box=2.5" has the target "Box" and is refused, as is "type:=x" with its empty target.
  if (action.target.empty() || (namesControl && action.target.find('.') == std::string::npos))
    throw UsageError("the action does not name what it acts on: " + argument);
  return action;
}

// Reads the values of a repeatable option: every following word that is neither an
// option nor an action.
std::vector<std::string> listValues(const std::vector<std::string>& arguments, std::size_t& i) {
  std::vector<std::string> values;
  // Looks one word ahead and moves i only over words it takes, so the caller's own ++i lands on
  // the word that stopped the list. With "--answer yes no menu:File/exit", i goes from 0 to 2 and
  // the loop continues at 3. A word with a single dash is still taken as a value.
  while (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--") &&
         !isAction(arguments[i + 1]))
    values.push_back(arguments[++i]);
  // Empty when an option, an action or the end follows at once; both callers turn that into a
  // usage error.
  return values;
}

}  // namespace

// std::from_chars ignores the locale and takes no leading space or plus sign, so "2.5" reads the
// same on every machine and " 2" is refused.
std::optional<double> waitSeconds(std::string_view text) {
  double seconds = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The end test refuses trailing text such as "5s". The negated comparison also refuses NaN,
  // which "seconds < 0" would let through, and the upper bound refuses infinity. Exactly 86400
  // still passes.
  if (error != std::errc() || end != text.data() + text.size() || !(seconds >= 0) ||
      seconds > 24 * 3600)
    return std::nullopt;
  return seconds;
}

// The program's own name must not be among the arguments, since the word at index 0 is parsed like
// the rest. A repeated option with a single value keeps the last one, while answers, controls and
// actions add up in the order given.
Options parseOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the next word whatever it looks like, unlike listValues: "--log --cad" stores "--cad"
    // as the log file. Each call moves i, so a branch calls it once.
    auto value = [&]() -> std::string {
      // The reference still names the option's own word here, so the message tells which option
      // lacks its value.
      if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
      return arguments[++i];
    };
    if (argument == "--help") {
      // Only sets the flag; the parse goes on, and a wrong word after --help still throws.
      options.help = true;
    } else if (argument == "--workbook") {
      options.workbook = value();
    } else if (argument == "--no-spreadsheet") {
      options.noSpreadsheet = true;
    } else if (argument == "--drive-root") {
      options.driveRoot = value();
    } else if (argument == "--cad") {
      // Kept in a variable because the word is needed three times and a second value() would
      // consume another one.
      const std::string mode = value();
      if (!kCadModes.contains(mode)) throw UsageError("unknown --cad " + mode);
      options.cad = kCadModes.find(mode)->second;
    } else if (argument == "--cad-window") {
      options.cadWindow = true;
    } else if (argument == "--release") {
      options.release = value();
    } else if (argument == "--answer") {
      // Takes every word up to the next option or action, so a stray word here is reported as a
      // bad answer, not as an unknown argument.
      const auto answers = listValues(arguments, i);
      if (answers.empty()) throw UsageError("--answer needs yes or no");
      for (const std::string& answer : answers) {
        // "elsewhere=" has 10 characters, so the size test demands at least one character of file
        // name after it.
        if (answer != "yes" && answer != "no" && answer != "retry" && answer != "end" &&
            !(answer.starts_with("elsewhere=") && answer.size() > 10))
          throw UsageError("--answer takes yes, no, elsewhere=FILE, retry or end: " + answer);
        // The order is kept, also across several --answer options, as the answers are used in
        // turn.
        options.answers.push_back(answer);
      }
    } else if (argument == "--log") {
      options.log = value();
    } else if (argument == "--log-times") {
      options.logTimes = true;
    } else if (argument == "--save-workbook") {
      options.saveWorkbook = value();
    } else if (argument == "--save-drawing") {
      options.saveDrawing = value();
    } else if (argument == "--cad-picture") {
      options.cadPicture = value();
    } else if (argument == "--journal") {
      options.journal = value();
    } else if (argument == "--controls") {
      const auto forms = listValues(arguments, i);
      if (forms.empty()) throw UsageError("--controls needs a window");
      // Appended, so a second --controls adds its windows to those of the first.
      options.controls.insert(options.controls.end(), forms.begin(), forms.end());
    } else if (isAction(argument)) {
      // Actions may stand between options; their order among themselves is the order of the list.
      options.actions.push_back(parseAction(argument));
    } else {
      throw UsageError("unknown argument " + argument);
    }
  }
  // Checked after the loop because the two options can come in either order.
  if (options.workbook && options.noSpreadsheet)
    throw UsageError("--workbook and --no-spreadsheet exclude each other");
  return options;
}

}  // namespace drive
