#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/cad/cad.h"
#include "tests/drawings/drawing_fixture.h"

// A workbook with one plain section and a settings window with the two tie hook options, for
// the tests of the sheet of cross-sections.
//
// The plain section: 40 wide, 50 deep, 3 cm cover and 10 mm ties (so 4 cm to the bars),
// two bars of 20 mm on each face, at 1:50 (factor 2), its outline starting at the origin.
class SectionsTest : public DrawingTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The plain section's cells with `changes` ("6!L2" -> "5"); a value "-" leaves the cell out.
  static std::string sectionCells(const std::map<std::string, std::string>& changes = {});
  // Draws the sheet of the plain section changed by `changes`, into a drawing from the
  // template, with the settings window as designed but for `hookOption` ("Form2.Option6")
  // selected when given.
  void draw(const std::map<std::string, std::string>& changes = {},
            const char* hookOption = nullptr);

  // Every entity made by an Add call, with its set-up calls: "Polyline: Layer 712, SetWidth,
  // SetBulge, ScaleEntity" (layers and styles with their names).
  std::vector<std::string> entitySteps() const;
  static std::vector<std::string> unnumbered(std::vector<std::string> calls);
  // The journal without entity numbers: "AddText(...)", "Layer(\"711\")".
  std::vector<std::string> unnumberedCalls() const;
  // Those calls from the first Add call that begins with `add`, `count` of them.
  std::vector<std::string> unnumberedFrom(std::string_view add, size_t count) const;
  // The polylines on `layer` with `vertexCount` vertices, in drawing order.
  std::vector<const platform::cad::Polyline*> polylines(std::string_view layer,
                                                        size_t vertexCount) const;
  std::vector<const platform::cad::Text*> texts(std::string_view layer) const;
  // The bulges set on vertices 1 and 3 of each tie, in drawing order.
  std::vector<std::pair<double, double>> tieBulges() const;
};
