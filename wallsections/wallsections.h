#pragma once

namespace platform::sheet {
class Worksheet;
}

namespace wallsections {

// Registers this part's windows and binds the handlers that open them.
void registerWindows();

// Fills the section designer's eight headers and eighty boxes from page `page` of the wall
// section table, each cell as text. Touches no cell.
void loadSectionPage(platform::sheet::Worksheet& wallSheet, double page);

// Writes the boxes of every designer column that shows a section's name, as texts, into the
// page that sectionPage names; writes nothing while sectionPage is blank.
void saveSectionPage(platform::sheet::Worksheet& wallSheet);

}  // namespace wallsections
