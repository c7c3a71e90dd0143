#pragma once

#include "platform/cad/cad.h"

// The three column drawings, drawn into the CAD application's active drawing.
namespace drawings {

void drawColumnPlan();
// False when it returned at its missing-file notice or found no drawing open to draw into.
bool drawColumnSections();
void drawColumnDetails();

// What the engineer's drawings start from: every layer and style that the drawings name,
// with its colour, font and dimension settings (in metres). The CAD application is given it
// before it starts.
platform::cad::DrawingTemplate drawingTemplate();

}  // namespace drawings
