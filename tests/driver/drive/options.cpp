#include "tests/driver/drive/options.h"

#include <map>

namespace drive {

const char* const kUsage =
    "usage: zendavo-drive [--workbook FILE] [--no-spreadsheet --drive-root DIR]\n"
    "                     [--cad running|bare|none|other-release] [--cad-window]\n"
    "                     [--release acad2019-64]\n"
    "                     [--answer yes|no ...] [--log OUT.jsonl] [--save-workbook OUT.xlsx]\n"
    "                     [--save-drawing OUT.dxf] [--journal OUT.jsonl] [--controls FORM ...]\n"
    "                     [--cad-picture OUT.png]\n"
    "                     ACTION ...\n"
    "actions: menu:File/column  click:Window.Control  type:Window.Control=TEXT  close:Window\n"
    "         cad:File/Save  cad:File/Export as PNG...=OUT.png  (the CAD window's menu items;\n"
    "         after = the file that the item's file dialog is answered with)\n"
    "         zoom:XMIN,YMIN,XMAX,YMAX  (the CAD window shows that part of the drawing)\n"
    "--cad-window: the running CAD application shows its window from the start\n"
    "--cad-picture: a picture of the CAD window as it stands at the end\n";

namespace {

const std::map<std::string, CadMode, std::less<>> kCadModes = {
    {"running", CadMode::Running},
    {"bare", CadMode::Bare},
    {"none", CadMode::None},
    {"other-release", CadMode::OtherRelease},
};

const std::map<std::string, Action::Kind, std::less<>> kActionKinds = {
    {"menu", Action::Kind::Menu},   {"click", Action::Kind::Click}, {"type", Action::Kind::Type},
    {"close", Action::Kind::Close}, {"cad", Action::Kind::Cad},     {"zoom", Action::Kind::Zoom},
};

bool isAction(const std::string& argument) {
  const auto colon = argument.find(':');
  return colon != std::string::npos && kActionKinds.contains(argument.substr(0, colon));
}

Action parseAction(const std::string& argument) {
  const auto colon = argument.find(':');
  Action action{
      kActionKinds.at(argument.substr(0, colon)), argument.substr(colon + 1), {}, argument};
  const auto equals = action.target.find('=');
  if (action.kind == Action::Kind::Type && equals == std::string::npos)
    throw UsageError("type needs Window.Control=TEXT: " + argument);
  if ((action.kind == Action::Kind::Type || action.kind == Action::Kind::Cad) &&
      equals != std::string::npos) {
    action.text = action.target.substr(equals + 1);
    action.target.resize(equals);
  }
  const bool namesControl = action.kind == Action::Kind::Click || action.kind == Action::Kind::Type;
  if (action.target.empty() || (namesControl && action.target.find('.') == std::string::npos))
    throw UsageError("the action does not name what it acts on: " + argument);
  return action;
}

// Reads the values of a repeatable option: every following word that is neither an
// option nor an action.
std::vector<std::string> listValues(const std::vector<std::string>& arguments, std::size_t& i) {
  std::vector<std::string> values;
  while (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--") &&
         !isAction(arguments[i + 1]))
    values.push_back(arguments[++i]);
  return values;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
      return arguments[++i];
    };
    if (argument == "--workbook") {
      options.workbook = value();
    } else if (argument == "--no-spreadsheet") {
      options.noSpreadsheet = true;
    } else if (argument == "--drive-root") {
      options.driveRoot = value();
    } else if (argument == "--cad") {
      const std::string mode = value();
      if (!kCadModes.contains(mode)) throw UsageError("unknown --cad " + mode);
      options.cad = kCadModes.find(mode)->second;
    } else if (argument == "--cad-window") {
      options.cadWindow = true;
    } else if (argument == "--release") {
      options.release = value();
    } else if (argument == "--answer") {
      const auto answers = listValues(arguments, i);
      if (answers.empty()) throw UsageError("--answer needs yes or no");
      for (const std::string& answer : answers) {
        if (answer != "yes" && answer != "no") throw UsageError("--answer takes yes or no");
        options.answers.push_back(answer == "yes");
      }
    } else if (argument == "--log") {
      options.log = value();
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
      options.controls.insert(options.controls.end(), forms.begin(), forms.end());
    } else if (isAction(argument)) {
      options.actions.push_back(parseAction(argument));
    } else {
      throw UsageError("unknown argument " + argument);
    }
  }
  if (options.workbook && options.noSpreadsheet)
    throw UsageError("--workbook and --no-spreadsheet exclude each other");
  return options;
}

}  // namespace drive
