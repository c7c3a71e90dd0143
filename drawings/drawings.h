#pragma once

// The three column drawings, drawn into the CAD application's active drawing.
namespace drawings {

void drawColumnPlan();
void drawColumnSections();
void drawColumnDetails();

}  // namespace drawings
