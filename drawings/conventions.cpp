/*
 * Turns the drawings' requests into CAD entities and supplies the table of layers and styles they
 * refer to. Each add call passes a small creation step to the shared add template, which looks up
 * the active document, runs the step under the regime and wraps the result for its set-up calls. A
 * failure therefore either ends the command or, once skipping is on, yields an empty wrapper that
 * ignores its set-up.
 */
#include "drawings/conventions.h"

#include "drawings/drawings.h"
#include "platform/runtime/failure.h"

namespace drawings {

namespace cad = platform::cad;

cad::Document& DrawingRun::activeDocument() {
  try {
    return cad_.activeDocument();
  } catch (const platform::Failure&) {
    // Recorded before rethrowing, because a skipping regime swallows the failure and this flag is
    // then the only trace of it. It is never cleared during the run.
    foundNoDrawing_ = true;
    throw;
  }
}

void DrawingRun::prompt(std::string_view text) {
  regime_.run([&] { activeDocument().utility().prompt(text); });
}

// With skipping off, a failing x ends the command before y is touched.
void DrawingRun::place(cad::Point& point, const Deferred<double>& x, const Deferred<double>& y) {
  regime_.assign(point.x, x);
  regime_.assign(point.y, y);
}

Added<cad::Polyline> DrawingRun::addPolyline(std::initializer_list<cad::Point> vertices) {
  std::vector<double> xy;
  for (const cad::Point& vertex : vertices) {
    // Vertices are flattened to x, y pairs and z is dropped: (0, 0) and (4, 3) become 0, 0, 4, 3.
    xy.push_back(vertex.x);
    xy.push_back(vertex.y);
  }
  return add([&](cad::ModelSpace & space) -> auto& { return space.addLightWeightPolyline(xy); });
}

Added<cad::Text> DrawingRun::addText(const Deferred<std::string>& text, const cad::Point& insertion,
                                     const Deferred<double>& height) {
  return add([&](cad::ModelSpace & space) -> auto& {
    // Text and height are evaluated here, inside the guarded step, so a failing conversion leaves
    // no entity. The document has been looked up by then, so a missing drawing is noted first.
    return space.addText(text(), insertion, height());
  });
}

Added<cad::Circle> DrawingRun::addCircle(const cad::Point& centre, const Deferred<double>& radius) {
  return add([&](cad::ModelSpace & space) -> auto& { return space.addCircle(centre, radius()); });
}

Added<cad::Dimension> DrawingRun::addDimAligned(const cad::Point& first, const cad::Point& second,
                                                const cad::Point& textPosition) {
  return add([&](cad::ModelSpace & space) -> auto& {
    return space.addDimAligned(first, second, textPosition);
  });
}

Added<cad::Box> DrawingRun::addBox(const cad::Point& origin, double length, double width,
                                   double height) {
  return add([&](cad::ModelSpace & space) -> auto& {
    return space.addBox(origin, length, width, height);
  });
}

// Each layer and style by one of the names the drawings give it.
cad::DrawingTemplate drawingTemplate() {
  const auto layer = [](Layer layer, int colour) {
    return cad::Layer{std::string(layer.name), colour};
  };
  const auto textStyle = [](TextStyle style, std::string_view font) {
    return cad::TextStyle{std::string(style.name), std::string(font)};
  };
  // Several constants share a number, so one entry serves them all: 803 is listed as
  // filledColumnLayer and also covers sectionDimensionLayer. The dimension style's text style,
  // 413, is the entry listed as detailTitleStyle. A constant with a new number needs its own
  // entry.
  return {
      .layers = {layer(detailOutlineLayer, 7), layer(detailBarLayer, 1), layer(detailMarkLayer, 3),
                 layer(detailTieLayer, 4), layer(detailSectionLayer, 2), layer(detailLevelLayer, 6),
                 layer(detailTitleLayer, 5), layer(sectionTieLayer, 30),
                 layer(sectionLeaderLayer, 8), layer(gridLineLayer, 8), layer(gridBubbleLayer, 3),
                 layer(filledColumnLayer, 4), layer(planScaleNoteLayer, 7)},
      .textStyles = {textStyle(detailSizeStyle, "DejaVuSans-Bold.ttf"),
                     textStyle(detailNoteStyle, "DejaVuSans.ttf"),
                     textStyle(detailTitleStyle, "DejaVuSansCondensed.ttf"),
                     textStyle(detailSectionStyle, "DejaVuSerif.ttf")},
      // name, text style, text height, arrow size, extension offset and overshoot, gap,
      // decimals
      .dimensionStyles = {{std::string(gridDimensionStyle.name), std::string(gridLabelStyle.name),
                           0.2, 0.12, 0.1, 0.1, 0.05, 2}},
  };
}

}  // namespace drawings
