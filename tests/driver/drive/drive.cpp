/*
 * Drives the program from a command line, with no one at the screen. The run parses the options,
 * creates the Qt application, then binds a release, opens the workbook and starts CAD as asked,
 * performs the actions in order and writes the requested outputs last. One log and one queue of
 * prepared answers are shared by reference with callbacks that record windows, messages, prompts
 * and file dialogs as they happen. Those callbacks must be in place before the workbook opens and
 * be taken off before the log goes, which the session object sees to. A wrong request surfaces as
 * a UsageError, other trouble as a failure.
 */
#include "tests/driver/drive/drive.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>

#include "app/app.h"
#include "drawings/drawings.h"
#include "links/links.h"
#include "platform/cad/cad.h"
#include "platform/cad/geometry.h"
#include "platform/cad/window.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "tests/driver/drive/log.h"
#include "tests/driver/drive/options.h"

namespace drive {

namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

// Indexed by the number of ui::WindowEvent::Type, so the order here must stay that of the
// enumerators.
constexpr const char* kEventNames[] = {"show", "hide", "unload", "pointer", "failure"};

void logWindowEvent(Log& log, const ui::WindowEvent& event) {
  const char* name = kEventNames[int(event.type)];
  switch (event.type) {
    case ui::WindowEvent::Type::Pointer:
      log.write({{"event", name}, {"value", event.value}});
      break;
    case ui::WindowEvent::Type::Failure:
      log.write({{"event", name}, {"text", event.text}});
      break;
    default:
      log.write({{"event", name}, {"window", event.window}});
  }
}

// Takes the next answer when it is one that `accepts` takes.
std::optional<std::string> nextAnswer(std::deque<std::string>& answers,
                                      bool (*accepts)(const std::string&)) {
  // An answer that does not fit stays at the front of the queue, where it waits for a box that
  // accepts it. It also holds back the answers behind it until then.
  if (answers.empty() || !accepts(answers.front())) return std::nullopt;
  std::string answer = answers.front();
  answers.pop_front();
  return answer;
}

bool yesOrNo(const std::string& answer) {
  return answer == "yes" || answer == "no";
}

bool afterFailedSave(const std::string& answer) {
  return answer == "retry" || answer == "end" || answer.starts_with("elsewhere=");
}

// A failed save's box: its answer, and the file that its file dialog is then answered with.
ui::Answer failedSaveAnswer(std::deque<std::string>& answers, fs::path& chosen) {
  const auto answer = nextAnswer(answers, afterFailedSave);
  if (!answer) return ui::Answer::NoAnswer;
  if (*answer == "retry") return ui::Answer::TryAgain;
  if (*answer == "end") return ui::Answer::EndWithoutSaving;
  // Cuts at the first equals sign only, so elsewhere=/tmp/a=b.xlsm gives /tmp/a=b.xlsm. The path
  // is kept for the file dialog that follows this box.
  chosen = answer->substr(answer->find('=') + 1);
  return ui::Answer::SaveElsewhere;
}

// A file dialog: its title, the file it offers (where it starts) and the file it is answered with.
void logFileDialog(Log& log, std::string_view title, const fs::path& offered,
                   const fs::path& chosen) {
  log.write({{"event", "file dialog"},
             {"title", std::string(title)},
             {"offered", offered.string()},
             {"file", chosen.string()}});
}

// Message boxes are answered OK, the boxes that ask from the queue.
void recordMessages(Log& log, std::deque<std::string>& answers) {
  // Static because the callbacks below run long after this function has returned. The message
  // callback fills it on an elsewhere= answer, and the file chooser hands it out once and empties
  // it, so a file dialog without such an answer before it gets an empty path.
  static fs::path chosen;
  ui::setFileChooser([&log](std::string_view title, const fs::path& offered) {
    logFileDialog(log, title, offered, chosen);
    return std::exchange(chosen, {});
  });
  ui::setMessageSink([&log, &answers](const ui::Message& message) {
    ui::Answer answer = ui::Answer::Ok;
    // When no one is there to answer, the box gets NoAnswer and the queue is left untouched.
    // Otherwise a yes/no box whose turn finds no fitting answer counts as No, since an empty
    // optional never equals "yes".
    if (!ui::someoneAnswers())
      answer = ui::Answer::NoAnswer;
    else if (message.buttons == ui::Buttons::YesNo)
      answer = nextAnswer(answers, yesOrNo) == "yes" ? ui::Answer::Yes : ui::Answer::No;
    else if (message.buttons == ui::Buttons::SaveRetryEnd)
      answer = failedSaveAnswer(answers, chosen);
    // Both tables are indexed by enumerator number, so a new answer or button set needs its text
    // at the matching place.
    static constexpr const char* kAnswers[] = {
        "OK", "Yes", "No", "Save elsewhere", "Try again", "End without saving", "none"};
    static constexpr const char* kButtons[] = {"OK", "YesNo", "SaveRetryEnd"};
    log.write({{"event", "message"},
               {"title", message.title},
               {"text", message.text},
               {"buttons", kButtons[int(message.buttons)]},
               {"answer", kAnswers[int(answer)]}});
    return answer;
  });
}

void logPrompts(Log& log) {
  platform::cad::Application::setPromptListener([&log](std::string_view text) {
    log.write({{"event", "prompt"}, {"text", std::string(text)}});
  });
}

void startSpreadsheet(const Options& options) {
  // Set before the workbook is opened, and also when there is none, so that code run later finds
  // it in the environment.
  if (options.driveRoot) ::setenv("ZENDAVO_DRIVE_ROOT", options.driveRoot->c_str(), 1);
  if (!options.workbook) return;
  const fs::path& file = *options.workbook;
  try {
    // The extension is compared exactly, so only a lower-case .cells file is built from cell text.
    // Every other file is treated as one the user has opened.
    if (file.extension() == ".cells") {
      platform::sheet::Application::install(platform::sheet::Workbook::fromCellsFile(file));
    } else {
      platform::sheet::Application::openedByTheUser(file);
    }
  } catch (...) {
    // A workbook that cannot be read is no fault of the command line.
    throw platform::Failure("the workbook " + file.string() +
                            " cannot be read: " + platform::currentFailure().what());
  }
}

// A release whose running instance the bound one does not attach to.
platform::cad::Release otherRelease() {
  // Compares the application interface rather than the release name: deliverables that share the
  // bound one's interface are passed over, and the first with a different one is taken.
  const auto& bound = links::cadRelease();
  for (const links::Deliverable& d : links::deliverables())
    if (d.applicationInterface != bound.applicationInterface)
      return {std::string(d.release), std::string(d.applicationClass),
              std::string(d.applicationInterface)};
  throw UsageError("there is no other release");
}

// The CAD installation holds the program's template, as at the engineer's desk.
void startCad(CadMode mode, bool withWindow) {
  using platform::cad::Application;
  using platform::cad::Document;
  Application::setDrawingTemplate(drawings::drawingTemplate());
  // A function rather than a ready document, so that the template is only read in the modes that
  // install a document made from it.
  const auto fromTemplate = [] { return Document::fromTemplate(Application::drawingTemplate()); };
  switch (mode) {
    case CadMode::Running:
      if (withWindow) {
        Application::startedByTheUser(links::cadRelease());
      } else {
        Application::install(links::cadRelease(), fromTemplate());
      }
      break;
    case CadMode::Bare:
      Application::install(links::cadRelease(), Document::bare());
      break;
    case CadMode::None:
      break;
    case CadMode::OtherRelease:
      Application::install(otherRelease(), fromTemplate());
      break;
  }
}

// Finds a control that a user could operate at this moment. An unknown name and a control that is
// hidden or disabled both become a UsageError that quotes the action as it was written, so the run
// ends with status 2.
ui::Control& reachableControl(const Action& action) {
  ui::Control* control = nullptr;
  try {
    control = &ui::control(action.target);
  } catch (const platform::Failure& failure) {
    throw UsageError(action.written + ": " + failure.what());
  }
  if (!control->reachable())
    throw UsageError(action.written + ": the control is not shown and enabled");
  return *control;
}

// Follows the captions of the main window's menus, as the user opens them. A caption may
// itself hold a slash ("Av/s unit"): at each level the longest caption that the rest of the
// path starts with is taken.
ui::Control& menuItem(const Action& action) {
  // With File/column, the first pass matches File among the controls with an empty container and
  // leaves column. The second pass looks only inside the item just found, matches the whole rest
  // and ends the loop.
  ui::Window& main = ui::window("Form1");
  std::string_view container;
  ui::Control* item = nullptr;
  std::string_view rest = action.target;
  while (!rest.empty()) {
    item = nullptr;
    for (const auto& control : main.controls()) {
      if (control->kind() != ui::Kind::Menu || control->design().container != container ||
          !control->visible())
        continue;
      const std::string& caption = control->text();
      // The slash check keeps a caption from matching part of a longer word: Draw does not lead
      // Drawings/column, because the next character is i.
      const bool leads =
          rest == caption || (rest.starts_with(caption) && rest.size() > caption.size() &&
                              rest[caption.size()] == '/');
      // The comparison is strict, so of two visible items with the same caption the first in the
      // window's list is taken.
      if (leads && (!item || caption.size() > item->text().size())) item = control.get();
    }
    if (!item)
      throw UsageError(action.written + ": there is no menu item " +
                       std::string(rest.substr(0, rest.find('/'))));
    if (!item->enabled()) throw UsageError(action.written + ": the menu item is disabled");
    // Skips the caption and its slash. The minimum covers the last caption, which has no slash
    // after it: for column, 7 is cut to 6 and the rest becomes empty.
    rest = rest.substr(std::min(rest.size(), item->text().size() + 1));
    container = item->name();
  }
  return *item;
}

platform::cad::Window& shownCadWindow(const std::string& what) {
  auto* cad = platform::cad::Application::newest(links::cadRelease());
  platform::cad::Window* window = cad ? cad->window() : nullptr;
  if (!window || !window->isVisible())
    throw UsageError(what + ": no CAD application window is shown");
  return *window;
}

// Chooses an item of the CAD window's menus; a file dialog it opens is answered with the
// action's file.
void chooseCadMenuItem(const Action& action, Log& log) {
  platform::cad::Window& window = shownCadWindow(action.written);
  QAction* item = window.menuItem(QString::fromStdString(action.target));
  if (!item) throw UsageError(action.written + ": the CAD window has no such menu item");
  bool asked = false;
  // Installed just for this one item. It notes that a file was asked for, because only triggering
  // the item shows whether it opens a dialog.
  platform::cad::setFileChooser([&](const QString& title, const QString& offered, const QString&) {
    asked = true;
    logFileDialog(log, title.toStdString(), offered.toStdString(), action.text);
    return std::filesystem::path(action.text);
  });
  item->trigger();
  // Has to come off before returning, since the callback refers to local variables of this call.
  platform::cad::setFileChooser({});
  if (asked && action.text.empty())
    throw UsageError(action.written + ": the menu item asks for a file: give it after =");
}

void zoomCadWindow(const Action& action) {
  platform::cad::Window& window = shownCadWindow(action.written);
  std::istringstream numbers(action.target);
  platform::cad::Extents extents;
  char comma = 0;
  numbers >> extents.minX >> comma >> extents.minY >> comma >> extents.maxX >> comma >>
      extents.maxY;
  // A list that is too short fails in the stream: 0,0,10 stops at the missing third comma. Four
  // numbers that span no area the extents accept are refused as well.
  if (!numbers || extents.empty())
    throw UsageError(action.written + ": zoom takes XMIN,YMIN,XMAX,YMAX");
  window.view().zoomTo(extents);
}

// Lets the program's event loop run, as while the engineer thinks, until `done` holds, a
// signal ends the program or `seconds` have gone by.
void idle(
    double seconds, const std::function<bool()>& done = [] { return false; }) {
  // The single shot is tied to the loop as its receiver, so if the wait ends early the timer dies
  // with the loop. Seconds are rounded to whole milliseconds: 0.25 becomes 250.
  QEventLoop loop;
  QTimer::singleShot(std::chrono::milliseconds(std::llround(seconds * 1000)), &loop,
                     &QEventLoop::quit);
  QTimer look;
  // The condition is polled every 50 ms, so the wait can outlast the moment it becomes true by
  // about that much. The first look comes after one interval, not at once.
  QObject::connect(&look, &QTimer::timeout, [&loop, &done] {
    if (ui::programEnded() || done()) loop.quit();
  });
  look.start(std::chrono::milliseconds(50));
  loop.exec();
}

// Idles until `file` exists: the sign of a test or of another program that the run may go on,
// which the log's event tells them to give. The bound only guards against a hang.
void idleUntilMade(const Action& action, Log& log) {
  constexpr double kHangSeconds = 600;
  const fs::path file = action.target;
  const auto made = [&file] {
    // With an error code, a path that cannot be examined counts as not there yet instead of
    // throwing out of a timer callback.
    std::error_code unknown;
    return fs::exists(file, unknown);
  };
  // Logged before the first look, so a watcher sees the event even when the file already exists.
  log.write({{"event", "waiting for"}, {"file", file.string()}});
  if (made()) return;
  idle(kHangSeconds, made);
  // Looks once more, so a file made between the last poll and the time limit still counts. A
  // program that ended while waiting is no failure; the action loop stops after this action.
  if (!made() && !ui::programEnded())
    throw platform::Failure(action.written + ": " + file.string() +
                            " did not come within ten minutes");
}

void perform(const Action& action, Log& log) {
  switch (action.kind) {
    case Action::Kind::Menu:
      menuItem(action).click();
      break;
    case Action::Kind::Click:
      reachableControl(action).click();
      break;
    case Action::Kind::Type: {
      ui::Control& box = reachableControl(action);
      if (box.kind() != ui::Kind::TextBox && box.kind() != ui::Kind::ComboBox)
        throw UsageError(action.written + ": the control takes no typing");
      box.type(action.text);
      break;
    }
    case Action::Kind::Cad:
      chooseCadMenuItem(action, log);
      break;
    case Action::Kind::Zoom:
      zoomCadWindow(action);
      break;
    case Action::Kind::Wait:
      idle(*waitSeconds(action.target));
      break;
    case Action::Kind::WaitFor:
      idleUntilMade(action, log);
      break;
    case Action::Kind::Close:
      if (!ui::isRegistered(action.target))
        throw UsageError(action.written + ": there is no such window");
      if (!ui::isLoaded(action.target) || !ui::window(action.target).visible())
        throw UsageError(action.written + ": the window is not shown");
      ui::window(action.target).closeBox();
      break;
  }
  // Qt delivers deferred deletions from a running event loop, and between actions none is running
  // here. Sending them now clears objects released by this action before the next one starts.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Json controlText(const ui::Control& control) {
  switch (control.kind()) {
    case ui::Kind::TextBox:
    case ui::Kind::Label:
    case ui::Kind::ComboBox:
    case ui::Kind::Button:
      return control.text();
    default:
      return Json::null();
  }
}

// A check box reports its value as it stands, an option button true for any value but zero. Other
// kinds give null, which sets them apart from an unticked box.
Json controlValue(const ui::Control& control) {
  switch (control.kind()) {
    case ui::Kind::CheckBox:
      return control.value();
    case ui::Kind::Option:
      return control.value() != 0;
    default:
      return Json::null();
  }
}

void dumpControls(Log& log, const std::string& form) {
  if (!ui::isRegistered(form)) throw UsageError("--controls: there is no window " + form);
  const ui::Window& window = ui::window(form);
  const ui::Control* focused = window.focused();
  for (const auto& control : window.controls())
    log.write({{"event", "control"},
               {"window", form},
               {"name", control->name()},
               {"text", controlText(*control)},
               {"value", controlValue(*control)},
               {"enabled", control->enabled()},
               {"visible", control->visible()},
               {"focused", control.get() == focused}});
}

void writeOutputs(const Options& options, Log& log) {
  // Comes first, so an unknown window name ends the run before any output file is written.
  for (const std::string& form : options.controls) dumpControls(log, form);
  if (options.journal) {
    std::ofstream out(*options.journal);
    platform::cad::Application::journal().writeJsonLines(out);
  }
  if (options.saveWorkbook) {
    if (auto* spreadsheet = platform::sheet::Application::running())
      spreadsheet->activeWorkbook().saveAs(*options.saveWorkbook);
    else
      std::cerr << "zendavo-drive: no workbook is open to save\n";
  }
  // A CAD window that is not shown throws a UsageError here, whereas a picture that cannot be
  // saved is only reported and leaves the status as it was.
  if (options.cadPicture && !shownCadWindow("--cad-picture")
                                 .grab()
                                 .save(QString::fromStdString(options.cadPicture->string())))
    std::cerr << "zendavo-drive: the picture of the CAD window could not be written\n";
  if (options.saveDrawing) {
    if (auto* cad = platform::cad::Application::running(links::cadRelease()))
      cad->activeDocument().writeDxf(*options.saveDrawing);
    else
      std::cerr << "zendavo-drive: no drawing is open to save\n";
  }
}

// Leaves no window and nothing that writes to the log once the run is over.
struct Session {
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // The callbacks hold references to the log and the answers, so they are taken off before the
  // windows are cleared. Closing windows then writes nothing, and the last line carries out
  // deletions that clearing has put off.
  ~Session() {
    ui::setEventSink({});
    ui::setMessageSink({});
    ui::setFileChooser({});
    platform::sheet::setSpeaker({});
    platform::cad::Application::setPromptListener({});
    ui::clearRegistry();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

int drive(const Options& options) {
  std::ofstream logFile;
  if (options.log) logFile.open(*options.log);
  Log log(options.log ? static_cast<std::ostream&>(logFile) : std::cout, options.logTimes);
  // A copy, because the options are constant and answers are removed as boxes use them up.
  std::deque<std::string> answers = options.answers;
  // Declared after the log and the answers so that it is destroyed before them, also when an
  // exception leaves this function.
  const Session session;

  try {
    // Comes before everything that asks for links::cadRelease(), such as starting CAD and finding
    // its window.
    links::bindRelease(options.release);
  } catch (const platform::Failure& failure) {
    throw UsageError(failure.what());
  }
  ui::setEventSink([&log](const ui::WindowEvent& event) { logWindowEvent(log, event); });
  recordMessages(log, answers);
  logPrompts(log);
  // The journal is kept only when it will be written out at the end.
  platform::cad::Application::journal().setKeeping(options.journal.has_value());
  app::speakForTheSpreadsheet();
  startSpreadsheet(options);
  if (options.cadWindow && options.cad != CadMode::Running)
    throw UsageError("--cad-window needs --cad running");
  startCad(options.cad, options.cadWindow);

  app::registerWindows();
  app::start();
  app::keepRecoveryCopies();
  int status = 0;
  for (const Action& action : options.actions) {
    // Tested before each action, the first included, because starting the program may already have
    // ended the session.
    if (app::sessionEnded()) break;
    perform(action, log);
    if (ui::programEnded()) break;
  }
  // Only a session or program that has ended goes through app::end, which then supplies the exit
  // status. A run that merely uses up its actions returns 0 and logs no ended event.
  if (app::sessionEnded() || ui::programEnded()) {
    status = app::end();
    for (const std::string& line : app::whereTheDrawingsAre())
      log.write({{"event", "drawing"}, {"text", line}});
    log.write({{"event", "ended"}, {"status", status}});
  }
  writeOutputs(options, log);
  return status;
}

}  // namespace

int run(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    const Options options = parseOptions(arguments);
    if (options.help) {
      std::cout << kUsage << "\n" << kHelp;
      return 0;
    }
    // Must be set before the application object is created, as Qt picks its platform plugin there.
    // A value already in the environment wins, so a run can be watched on a real screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::endWhenTheSessionEnds();
    return drive(options);
  } catch (const UsageError& error) {
    // By the time a handler runs, the session and the application object are gone. A usage error
    // gives status 2 with the usage text, and anything else gives 1.
    std::cerr << "zendavo-drive: " << error.what() << "\n" << kUsage;
    return 2;
  } catch (...) {
    std::cerr << "zendavo-drive: " << platform::currentFailure().what() << "\n";
    return 1;
  }
}

}  // namespace drive
