/*
 * Supplies what the CAD tests share: scratch paths, a drawing template, and a fixture with one
 * running application and its open drawing. CadTest::open resets the application, installs a new
 * instance and keeps pointers to it and its document, which the short accessors then use. It
 * clears the journal last, so a test sees only the calls it makes itself.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/cad/cad.h"

// A file or folder of this test process in the temporary folder.
inline std::filesystem::path scratchPath(const std::string& name) {
  // The process number keeps test processes that run at the same time apart; within one process
  // the same name gives the same path.
  return std::filesystem::path(::testing::TempDir()) /
         ("zendavo-cad-" + std::to_string(getpid()) + "-" + name);
}

// `drawing` written as DXF into a scratch file named after `name`.
inline std::filesystem::path written(const platform::cad::Document& drawing,
                                     const std::string& name) {
  const std::filesystem::path file = scratchPath(name + ".dxf");
  drawing.writeDxf(file);
  return file;
}

// A template as an engineer's installation holds one: numbered layers and styles, in metres.
inline const platform::cad::DrawingTemplate kTemplate{
    .layers = {{"711", 7},
               {"715", 2},
               {"716", 6},
               {"717", 5},
               {"718", 30},
               {"719", 8},
               {"801", 8},
               {"803", 4},
               {"804", 7}},
    .textStyles = {{"411", "DejaVuSans-Bold.ttf"},
                   {"412", "DejaVuSans.ttf"},
                   {"413", "DejaVuSansCondensed.ttf"},
                   {"511", "DejaVuSerif.ttf"}},
    .dimensionStyles = {{"913", "413", 0.2, 0.12, 0.1, 0.1, 0.05, 2}},
};

// A running CAD application with one drawing open and an empty journal that keeps calls.
class CadTest : public ::testing::Test {
 protected:
  void SetUp() override { open(platform::cad::Document::fromTemplate(kTemplate)); }
  void TearDown() override {
    platform::cad::Application::reset();
    journal().setKeeping(false);
  }

  // Also called from within a test to change to another drawing. activeDocument is itself a
  // journalled call, so the journal is cleared after it.
  void open(std::unique_ptr<platform::cad::Document> drawing) {
    platform::cad::Application::reset();
    application_ = &platform::cad::Application::install(kRelease, std::move(drawing));
    document_ = &application_->activeDocument();
    journal().clear();
    journal().setKeeping(true);
  }

  platform::cad::Document& document() { return *document_; }
  platform::cad::ModelSpace& space() { return document_->modelSpace(); }
  static platform::cad::Journal& journal() { return platform::cad::Application::journal(); }

  // Takes x and y in turn: four numbers make two vertices.
  platform::cad::Polyline& polyline(std::vector<double> xy) {
    return space().addLightWeightPolyline(xy);
  }

  // One of each entity, set up as the drawings set theirs up.
  void drawEveryKind() {
    platform::cad::Polyline& outline = polyline({0, 0, 0.4, 0, 0.4, 0.6, 0, 0.6});
    outline.setClosed(true);
    outline.setLayer("711");
    outline.setWidth(0, 0.01, 0.02);
    outline.setBulge(1, 0.4);
    // Offset and mirror each add a polyline. They come after the layer is set, so all three are
    // found on 711.
    outline.offset(-0.03);
    outline.mirror({0.7, 0, 0}, {0.7, 1, 0});

    platform::cad::Text& bar = space().addText("4%%c20", {0.1, -0.2, 0}, 0.035);
    bar.setLayer("715");
    bar.setStyleName("413");
    // Scaling doubles the height from 0.035 to 0.07 before the mirrored copy is made, so both
    // texts have it.
    bar.scaleEntity({}, 2);
    bar.mirror({0.7, 0, 0}, {0.7, 1, 0});
    platform::cad::Text& title = space().addText("%%UC-1", {-0.5, 0, 0}, 0.25);
    title.setStyleName("411");
    title.setLayer("717");
    title.rotate({-0.5, 0, 0}, std::numbers::pi / 2);
    // The caret and the line break need escaping in DXF, and the Persian word tests text beyond
    // ASCII.
    space().addText("طبقه 1 a^b\nc", {2, 2, 0}, 0.18).setLayer("716");

    space().addCircle({0.2, 0.3, 0}, 0.05).setLayer("719");
    platform::cad::Dimension& grid = space().addDimAligned({0, -1, 0}, {4, -1, 0}, {2, -1.5, 0});
    grid.setLayer("803");
    grid.setStyleName("913");
    // Left on the default layer and style, in contrast to the dimension before it.
    space().addDimAligned({5, 0, 0}, {5, 3.25, 0}, {5.5, 1, 0});
    space().addBox({3, 3, 0}, 0.4, 0.6, 2).rotate({3, 3, 0}, 0.3);
  }

  static inline const platform::cad::Release kRelease{"acad2019-64", "{class-2019}",
                                                      "{interface-2019}"};

 private:
  // Not owned here; null until SetUp calls open, and set anew by each open.
  platform::cad::Application* application_ = nullptr;
  platform::cad::Document* document_ = nullptr;
};
