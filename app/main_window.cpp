/*
 * Describes the main window, Form1, as data and ties its clicks to the program's commands. Small
 * helpers fill in what menus, picture buttons and window images have in common, `form1Design` puts
 * them together, and `form1Handlers` pairs control names with what they run. `registerMainWindow`
 * hands over the design first and the handlers after it. Design and handlers meet only through
 * names such as "Form1.section", so a control renamed in one must be renamed in the other.
 */
#include "app/windows.h"

#include "app/pictures.h"
#include "app/roads.h"
#include "platform/ui/ui.h"

namespace app {

namespace ui = platform::ui;
using ui::Kind;

namespace {

constexpr ui::Colour kNight = ui::Colour::fixed(0x0b2545);
constexpr ui::Colour kWire = ui::Colour::fixed(0x5fa8d3);
constexpr ui::Colour kWhite = ui::Colour::fixed(0xffffff);

// An entry without a container stands in the menu bar itself; otherwise `container` is the name of
// the menu that holds it, as "emerg" lies in "cmdadva", which lies in "cmdany". Caption and
// shortcut are passed on as views, so give text that outlives the design, as literals do.
ui::ControlDesign menu(std::string_view name, std::string_view caption,
                       std::string_view container = {}, std::string_view shortcut = {}) {
  return {.name = std::string(name),
          .kind = Kind::Menu,
          .caption = caption,
          .container = std::string(container),
          .shortcut = shortcut};
}

// The text goes into `face`, not into the caption that the menus and the plain buttons of the
// notice windows use.
ui::ControlDesign pictureButton(std::string_view name, ui::Rect place, std::string_view face) {
  return {.name = std::string(name),
          .kind = Kind::Button,
          .place = place,
          .face = face,
          .font = ui::kTahoma};
}

// Form1 has no border, so these images take the place of its minimise and close buttons. Places
// are left, top, width and height: "closei" runs from 13320 to 13815, inside the window's width of
// 13965.
ui::ControlDesign windowImage(std::string_view name, ui::Rect place, std::string_view face) {
  return {.name = std::string(name),
          .kind = Kind::Image,
          .place = place,
          .face = face,
          .foreground = kWhite,
          .font = {.points = 12, .bold = true}};
}

// Each menu is listed before the entries it contains. "analdraw" is designed invisible yet has a
// handler below, so removing either one affects the other.
ui::WindowDesign form1Design() {
  ui::WindowDesign design{
      .name = "Form1",
      .caption = "Zendavo   |   Zendavo",
      .width = 13965,
      .height = 7170,
      .border = ui::Border::None,
      .main = true,
      .background = kNight,
      .font = ui::kTahoma,
      .controls =
          {
              pictureButton("Command3", {2760, 5400, 3760, 660}, "Column drawings"),
              pictureButton("Command8", {7800, 4320, 3760, 660}, "Shear-wall details"),
              windowImage("mini", {12720, 0, 495, 495}, "_"),
              windowImage("closei", {13320, 0, 495, 495}, "X"),
              menu("cmdtools", "File"),
              menu("cmdclmn1", "column", "cmdtools"),
              menu("cmdbm", "beam", "cmdtools"),
              menu("section", "section", "cmdtools"),
              {.name = "analdraw",
               .kind = Kind::Menu,
               .caption = "all analyze and draw",
               .container = "cmdtools",
               .visible = false},
              menu("cmdexit", "exit", "cmdtools"),
              menu("cmdhlp", "help"),
              menu("cmdhelp", "help", "cmdhlp"),
              menu("cmdabt", "about", "cmdhlp"),
              menu("cmdany", "analyze"),
              menu("cmdall", "all analyze", "cmdany"),
              menu("cmdanycol", "column analyze", "cmdany"),
              menu("cmdnext", "column next analyze", "cmdany", "Ctrl+B"),
              menu("cmdbeam", "beam analyze", "cmdany", "Ctrl+C"),
              menu("cmdnextbeam", "beam next analyze", "cmdany", "Ctrl+D"),
              menu("cmdadva", "advance", "cmdany"),
              menu("emerg", "emergencia beam(Do not click)", "cmdadva"),
              menu("tools", "tools"),
              menu("colbeam", "column and beam", "tools"),
              menu("tiecheck", "column tie check", "tools"),
              menu("refplan", "reference plan levels", "tools"),
              menu("avsunit", "Av/s unit", "tools"),
          },
  };
  // The city spans the window: it starts at 0 and takes the design's width, 13965, and height,
  // 7170. Change these numbers together with the design's.
  design.pictureLines = wireFrameCity(0, 7170, 13965, kWire);
  return design;
}

// The main window's handlers; "beam", "help" and "emergencia beam(Do not click)" have none,
// and `colbeam` and `Command8` belong to the settings and shear-wall windows. The tie check
// report, the reference plan window and the Av/s unit notice have no opener of their own: the
// tools menu is theirs.
std::vector<Binding> form1Handlers() {
  // The closure keeps a span, which points at the passes and does not copy them. Hand it arrays
  // that live as long as the handlers do; a local array would be gone by the first click.
  auto analysis = [](std::span<const roads::AnalysisPass> passes) {
    return [passes] { roads::analysisCommand(passes); };
  };
  // A command reached in two ways is bound twice, as the column drawings are by button and by
  // menu. The windows to show are looked up at the click, not here, because frmAbout, for one, is
  // registered after Form1.
  return {
      {"Form1.Command3", roads::columnCommand},
      {"Form1.cmdclmn1", roads::columnCommand},
      {"Form1.section", roads::sectionCommand},
      {"Form1.analdraw", roads::allInOneCommand},
      {"Form1.cmdexit", ui::endProgram},
      {"Form1.closei", ui::endProgram},
      {"Form1.mini", [] { ui::window("Form1").minimize(); }},
      {"Form1.cmdabt", [] { ui::window("frmAbout").show(); }},
      {"Form1.tiecheck", [] { ui::window("Form8").show(); }},
      {"Form1.refplan", [] { ui::window("Form15").show(); }},
      {"Form1.avsunit", [] { ui::window("frmVAhed").show(); }},
      {"Form1.cmdall", analysis(roads::allAnalysis)},
      {"Form1.cmdanycol", analysis(roads::columnAnalysis)},
      {"Form1.cmdnext", analysis(roads::columnNextAnalysis)},
      {"Form1.cmdbeam", analysis(roads::beamAnalysis)},
      {"Form1.cmdnextbeam", analysis(roads::beamNextAnalysis)},
  };
}

}  // namespace

void registerMainWindow() {
  ui::registerWindow(form1Design());
  bindClicks(form1Handlers());
}

}  // namespace app
