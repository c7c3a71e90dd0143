#pragma once

// The three column drawings, drawn into the CAD application's active drawing.
namespace drawings {

void drawColumnPlan();
// False when it returned at its missing-file notice or found no drawing open to draw into.
bool drawColumnSections();
void drawColumnDetails();

}  // namespace drawings
