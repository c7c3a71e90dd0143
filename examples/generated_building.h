#pragma once

#include <string>
#include <string_view>

// A large building grown from the sample building, for measuring and for comparing outputs
// across changes: `columns` columns on a grid twenty lines wide, over ten storeys, with as
// many cross-sections and one detail for each pair of columns. Every cell that the column
// plan, the column table and the section table do not hold is the sample's own.
std::string generatedBuilding(std::string_view sampleCells, int columns);
