/*
 * Describes the small windows that tell the user something: progress, completion, waiting, a wrong
 * workbook, the program itself and the Av/s unit. Each function returns one design as a plain
 * value, and `registerNoticeWindows` registers them all and then binds the three that have a
 * button. Fixed wording is mostly picture text, while what needs a name to be reached by is a
 * control. Form9 and Form14 have no button, so code has to take them away, as `reportFailure` does
 * after a failure.
 */
#include "app/pictures.h"
#include "app/windows.h"

namespace app {

namespace ui = platform::ui;
using ui::Kind;

namespace {

// Shared by the wait text and the first line of the workbook warning.
constexpr ui::Font kHeading{.points = 11, .bold = true};

// Form9's eight boxes and the stages that its picture lists beside them, top to bottom.
struct StageBox {
  std::string_view box;
  std::string_view stage;
  // The corner of the check box; the place of the stage's text is worked out from it in `form9`.
  int left, top;
};
// The tops lie at least 280 apart, which keeps the texts, 255 high, from overlapping. The last
// text ends at 2850 - 20 + 255 = 3085, just inside the window's height of 3180, so a ninth row
// needs a higher window.
constexpr StageBox kStageBoxes[] = {
    {"Check1", "column analysis", 6840, 720},
    {"Check2", "column layout plan", 6840, 1000},
    {"Check3", "column cross-sections", 6840, 1300},
    {"Check4", "column longitudinal sections", 6840, 1600},
    {"Check5", "beam analysis", 5880, 1920},
    {"Check6", "y-beam drawing", 5880, 2220},
    {"Check7", "x-beam analysis", 5880, 2550},
    {"Check8", "x-beam drawing", 5880, 2850},
};

// The window is disabled, so the boxes show progress and are not for the user to tick. Label2 and
// Label3 start without text, and their order on the window is not that of their numbers: Label3,
// at 1800, stands above Label2, at 2040.
ui::WindowDesign form9() {
  ui::WindowDesign design{
      .name = "Form9",
      .caption = "run",
      .width = 7725,
      .height = 3180,
      .enabled = false,
      .font = ui::kTahoma,
      .controls =
          {
              {.name = "Label1",
               .place = {480, 1560, 2175, 285},
               .caption = "running , plese wait ....",
               .background = ui::kWorkspace},
              {.name = "Label2", .place = {480, 2040, 2175, 255}},
              {.name = "Label3", .place = {480, 1800, 2175, 255}},
          },
  };
  for (const StageBox& stage : kStageBoxes) {
    // The text ends 100 to the left of its box, since it starts 3400 before it and is 3300 wide:
    // for a box at 6840 it runs from 3440 to 6740. Starting 20 higher brings the middle of its 255
    // close to that of the box's 200.
    design.pictureTexts.push_back({.place = {stage.left - 3400, stage.top - 20, 3300, 255},
                                   .text = stage.stage,
                                   .align = ui::Align::Right});
    design.controls.push_back({.name = std::string(stage.box),
                               .kind = Kind::CheckBox,
                               .place = {stage.left, stage.top, 200, 200}});
  }
  return design;
}

// `left` and `top` go with the `Designed` placement, which frmwarning uses too; the other notices
// give neither. The label has the window's own background, so that it does not stand out as a
// patch.
ui::WindowDesign form10() {
  return {
      .name = "Form10",
      .caption = "complete",
      .width = 3075,
      .height = 1425,
      .placement = ui::Placement::Designed,
      .left = 8415,
      .top = 5820,
      .border = ui::Border::FixedSingle,
      .background = ui::kHighlightText,
      .font = ui::kTahoma,
      .controls =
          {
              {.name = "Label1",
               .place = {600, 360, 1815, 375},
               .caption = "this drawing is complete",
               .background = ui::kHighlightText},
              {.name = "Command1",
               .kind = Kind::Button,
               .place = {960, 960, 1095, 375},
               .caption = "ok"},
          },
  };
}

// The text is 5775 wide and starts at 240, which leaves 240 on the right as well.
ui::WindowDesign form14() {
  return {
      .name = "Form14",
      .caption = "wait",
      .width = 6255,
      .height = 1185,
      .border = ui::Border::FixedSingle,
      .font = ui::kTahoma,
      .pictureTexts = {{.place = {240, 360, 5775, 480},
                        .text = "Please wait a moment ...",
                        .font = kHeading,
                        .align = ui::Align::Centre}},
  };
}

// Has no controls, so no handler is bound for it below. The three texts lie in separate places,
// the first ending at 840 and the second starting at 960; a longer wording needs a higher place
// and the ones below it moved down.
ui::WindowDesign frmwarning() {
  return {
      .name = "frmwarning",
      .caption = "warning",
      .width = 8460,
      .height = 2055,
      .placement = ui::Placement::Designed,
      .left = 5295,
      .top = 3075,
      .font = ui::kTahoma,
      .pictureTexts =
          {
              {.place = {360, 240, 7740, 600},
               .text = "The workbook open in the spreadsheet application does not belong to "
                       "this version of Zendavo.",
               .font = kHeading},
              {.place = {360, 960, 7740, 360},
               .text = "Open the Zendavo design workbook of version 9 or later."},
              {.place = {360, 1380, 7740, 360},
               .text = "Do not keep several spreadsheet applications open at once."},
          },
  };
}

// OK is both the default and the cancel button, so Enter and Escape close the window as a click
// does.
ui::WindowDesign frmAbout() {
  ui::WindowDesign design{
      .name = "frmAbout",
      .caption = "About MyApp",
      .width = 9525,
      .height = 9315,
      .border = ui::Border::FixedDialog,
      .taskbar = false,
      .font = ui::kTahoma,
      .pictureTexts =
          {
              {.place = {600, 480, 8325, 600},
               .text = "Zendavo",
               .font = {.points = 20, .bold = true},
               .align = ui::Align::Centre},
              {.place = {600, 1320, 8325, 1500},
               .text = "Zendavo reads the design workbook of a reinforced-concrete building, "
                       "keeps its design and drawing settings, and draws the column layout "
                       "plan, the column cross-sections and the column details into the CAD "
                       "drawing. It also edits the shear-wall reinforcement tables.",
               .align = ui::Align::Centre},
          },
      .controls = {{.name = "cmdOK",
                    .kind = Kind::Button,
                    .place = {3960, 6000, 1260, 345},
                    .caption = "OK",
                    .background = ui::Colour::fixed(0xe0e0e0),
                    .isDefault = true,
                    .isCancel = true}},
  };
  // The drawing keeps to the same left edge and width as the texts, 600 and 8325, which leaves 600
  // on each side of the 9525. Its 5700 stays 300 above the OK button at 6000.
  design.pictureLines = wireFrameCity(600, 5700, 8325, ui::Colour::fixed(0x3a6ea5));
  return design;
}

// A reminder and not a setting: the window has no control to choose the unit with, and its button
// just puts it away.
ui::WindowDesign frmVAhed() {
  return {
      .name = "frmVAhed",
      .caption = "vahed",
      .width = 5385,
      .height = 1560,
      .font = ui::kTahoma,
      .pictureTexts = {{.place = {240, 120, 4905, 840},
                        .text = "Choose the Av/s unit that matches the settings of the "
                                "structural analysis program: cm/m, or mm/m for its 2009 "
                                "version."}},
      .controls = {{.name = "Command1",
                    .kind = Kind::Button,
                    .place = {2160, 1080, 735, 375},
                    .caption = "ok"}},
  };
}

}  // namespace

void registerNoticeWindows() {
  // `design` is a copy on purpose: the elements of a braced list are const, so a reference to them
  // could not be moved from.
  for (auto design : {form9(), form10(), form14(), frmwarning(), frmAbout(), frmVAhed()})
    ui::registerWindow(std::move(design));
  // Bound once the windows that these names refer to are registered. The unit notice is hidden
  // where the other two are unloaded, so it stays loaded after ok.
  bindClicks({
      {"Form10.Command1", [] { ui::window("Form10").unload(); }},
      {"frmAbout.cmdOK", [] { ui::window("frmAbout").unload(); }},
      {"frmVAhed.Command1", [] { ui::window("frmVAhed").hide(); }},
  });
}

}  // namespace app
