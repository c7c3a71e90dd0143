/*
 * Supplies the section tests with a worksheet, a settings window and ways to look at the result.
 * draw() turns a standard section plus a test's changes into cells, sets the hook option and runs
 * the drawing routine. The remaining methods read what that run left behind, either from the
 * journal of drawing calls, which keeps their order and arguments, or from the entities of the
 * active drawing.
 */
#include "tests/drawings/column_sections_fixture.h"

#include <variant>

#include "drawings/drawings.h"
#include "links/links.h"
#include "platform/ui/ui.h"
#include "tests/ui/qt_environment.h"

namespace cad = platform::cad;
namespace ui = platform::ui;

namespace {

// The settings window as far as the drawing reads it: the two options of its tie frame.
void registerSettingsWindow() {
  // The names matter here: tests address the options as "Form2.Option5" and "Form2.Option6". Both
  // sit in the same frame, which makes them one group of choices.
  ui::registerWindow({.name = "Form2",
                      .caption = "tools",
                      .width = 14445,
                      .height = 8550,
                      .controls = {
                          {.name = "Frame3",
                           .kind = ui::Kind::Frame,
                           .place = {120, 120, 4200, 900},
                           .caption = "Stirrup "},
                          {.name = "Option5",
                           .kind = ui::Kind::Option,
                           .place = {1320, 360, 375, 255},
                           .container = "Frame3"},
                          {.name = "Option6",
                           .kind = ui::Kind::Option,
                           .place = {3360, 360, 495, 255},
                           .container = "Frame3"},
                      }});
}

}  // namespace

void SectionsTest::SetUp() {
  DrawingTest::SetUp();
  registerSettingsWindow();
}

void SectionsTest::TearDown() {
  // The windows are cleared before the base class takes down its own state, the reverse of the
  // order in SetUp.
  resetUi();
  DrawingTest::TearDown();
}

std::string SectionsTest::sectionCells(const std::map<std::string, std::string>& changes) {
  // The standard section is 0.4 wide (D) and 0.5 high (C), with two 20 mm bars in each of two
  // rows, so it has corner bars only. Values are written as they appear in a cell, so text carries
  // its own quotes.
  std::map<std::string, std::string> cells = {
      {"6!S1", "1"},      {"6!U1", "0.01"},   {"6!D1", "3"},    {"14!H11", "50"},   {"14!D23", "1"},
      {"6!C2", "0.5"},    {"6!D2", "0.4"},    {"6!V2", "0.03"}, {"6!AA2", "\"3\""}, {"6!L2", "2"},
      {"6!M2", "2"},      {"6!P2", "20"},     {"6!Q2", "20"},   {"6!R2", "\"A\""},  {"6!X2", "4"},
      {"6!Y2", "\"50\""}, {"6!Z2", "\"40\""},
  };
  for (const auto& [cell, value] : changes) cells[cell] = value;
  std::string out;
  for (const auto& [cell, value] : cells) {
    // A value of "-" leaves the cell out altogether, which is how a test gets a cell that was
    // never written.
    if (value != "-") out += cell + " = " + value + "\n";
  }
  return out;
}

void SectionsTest::draw(const std::map<std::string, std::string>& changes, const char* hookOption) {
  install(sectionCells(changes));
  // Unloading comes before the option is set, so that a choice made for an earlier draw cannot
  // carry over and the new one is not thrown away.
  ui::unloadAll();
  if (hookOption) ui::control(hookOption).setValue(1);
  drawings::drawColumnSections();
}

std::vector<std::string> SectionsTest::entitySteps() const {
  std::vector<std::string> out;
  for (const cad::Call& call : cad::Application::journal().calls()) {
    // A call on the model space adds an entity and opens a new entry. Later calls are listed under
    // the latest entry, giving for example "Circle: Layer 719, ScaleEntity".
    if (call.object == "ModelSpace") {
      out.push_back(call.member.substr(3));  // "AddCircle" gives "Circle"
      if (out.back() == "LightWeightPolyline") out.back() = "Polyline";
      out.back() += ":";
      continue;
    }
    // Calls on the application or document belong to no entity, and a step before the first entity
    // has no entry to join.
    if (call.object == "Application" || call.object == "Document" || out.empty()) continue;
    std::string step = call.member;
    if (step == "Layer" || step == "StyleName")
      step += " " + std::get<std::string>(call.arguments[0]);
    out.back() += (out.back().ends_with(":") ? " " : ", ") + step;
  }
  return out;
}

std::vector<std::string> SectionsTest::unnumbered(std::vector<std::string> calls) {
  for (std::string& call : calls) {
    // Object numbers shift whenever an earlier entity is added or dropped, so both the result
    // number and the object before the dot are cut off. In a call without a dot, find gives npos,
    // npos + 1 wraps to 0 and nothing is erased.
    if (auto arrow = call.find(" -> #"); arrow != std::string::npos) call.erase(arrow);
    call.erase(0, call.find('.') + 1);
  }
  return calls;
}

std::vector<std::string> SectionsTest::unnumberedCalls() const {
  return unnumbered(entityCalls());
}

std::vector<std::string> SectionsTest::unnumberedFrom(std::string_view add, size_t count) const {
  // The caller gives the start of the call as it reads after stripping, so the object name has to
  // be put back for the search.
  return unnumbered(callsFrom("ModelSpace." + std::string(add), count));
}

// Matches come in drawing order, which the tests rely on when they index them. The pointers belong
// to the drawing and must not be kept beyond it.
std::vector<const cad::Polyline*> SectionsTest::polylines(std::string_view layer,
                                                          size_t vertexCount) const {
  std::vector<const cad::Polyline*> out;
  auto* drawing = cad::Application::activeDrawing(links::cadRelease());
  for (const auto& entity : drawing->entities()) {
    const auto* line = dynamic_cast<const cad::Polyline*>(entity.get());
    if (line && line->layer() == layer && line->vertices().size() == vertexCount) {
      out.push_back(line);
    }
  }
  return out;
}

std::vector<const cad::Text*> SectionsTest::texts(std::string_view layer) const {
  std::vector<const cad::Text*> out;
  auto* drawing = cad::Application::activeDrawing(links::cadRelease());
  for (const auto& entity : drawing->entities()) {
    const auto* text = dynamic_cast<const cad::Text*>(entity.get());
    if (text && text->layer() == layer) out.push_back(text);
  }
  return out;
}

std::vector<std::pair<double, double>> SectionsTest::tieBulges() const {
  std::vector<std::pair<double, double>> out;
  const auto& calls = cad::Application::journal().calls();
  // Writing i + 2 < size keeps the bound right for a journal of fewer than two calls, where size -
  // 2 would wrap round.
  for (size_t i = 0; i + 2 < calls.size(); ++i) {
    // A tie sets the bulges of vertices 1 and 3 and then makes its offset copy.
    if (calls[i].member == "SetBulge" && calls[i + 1].member == "SetBulge" &&
        calls[i + 2].member == "Offset") {
      // Argument 0 is the vertex and argument 1 the bulge. Rings set bulges too, but with a width
      // call in between and no offset after them, so they do not match.
      out.emplace_back(std::get<double>(calls[i].arguments[1]),
                       std::get<double>(calls[i + 1].arguments[1]));
    }
  }
  return out;
}
