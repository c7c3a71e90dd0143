/*
 * Shows Form7, a window headed as a table of minimum concrete cover, when Form2.Label12 is
 * clicked, and unloads it when its button is pressed. It reads and writes no worksheet cell. The
 * window also carries a set of invisible text boxes that serve as storage for other commands, so
 * it is more than a display, and registerCoverTableWindow has to run before those boxes can be
 * reached.
 */
#include "platform/ui/ui.h"
#include "settings/boxes.h"
#include "settings/form2.h"

namespace settings {

namespace ui = platform::ui;
using ui::Kind;

namespace {

// Hidden boxes that the shear-wall commands use as scratch (Text18 among them).
constexpr std::string_view kHiddenBoxes[] = {
    "Text1",  "Text2",  "Text3",  "Text4",  "Text5",  "Text6",  "Text7",     "Text8",  "Text9",
    "Text10", "Text11", "Text12", "Text13", "Text14", "Text15", "Text16",    "Text17", "Text18",
    "Text19", "Text20", "Text21", "Text22", "Text23", "Text24", "Foralldraw"};

ui::WindowDesign form7Design() {
  ui::WindowDesign design{
      .name = "Form7",
      .caption = "",
      .width = 8700,
      .height = 7110,
      .placement = ui::Placement::Designed,
      .left = 4830,
      .top = 1515,
      .border = ui::Border::FixedSingle,
      .font = ui::kTahoma,
      .pictureTexts = {{.place = {240, 240, 8220, 480},
                        .text = "Minimum concrete cover over the bars, in millimetres, by "
                                "member type and exposure class",
                        .font = {.points = 10, .bold = true},
                        .align = ui::Align::Centre}},
      // Below the client area, out of view; it alone takes the focus, so Enter presses it.
      .controls = {{.name = "Command1",
                    .kind = Kind::Button,
                    .place = {3795, 7155, 960, 405},
                    .caption = "ok",
                    .tabIndex = 0,
                    .isDefault = true}},
  };
  // All hidden boxes share one place, which does no harm since none is drawn. They are addressed
  // by name, so renaming or dropping an entry breaks the code that uses it.
  for (std::string_view name : kHiddenBoxes)
    design.controls.push_back({.name = std::string(name),
                               .kind = Kind::TextBox,
                               .place = {0, 0, 1215, 285},
                               .visible = false});
  return design;
}

}  // namespace

void registerCoverTableWindow() {
  ui::registerWindow(form7Design());
  ui::on("Form2.Label12", ui::Event::Click, [] { ui::window("Form7").show(); });
  ui::on("Form7.Command1", ui::Event::Click, [] { ui::window("Form7").unload(); });
}

}  // namespace settings
