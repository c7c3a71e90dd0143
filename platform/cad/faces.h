#pragma once

// The faces the CAD application draws its texts in, each taken from its font file so that
// what the window draws does not hang on which other fonts the machine has or prefers.

#include <QFont>
#include <string>

namespace platform::cad {

// The face of a text style's font file ("DejaVuSans.ttf") at 100 pixels; DejaVu Sans where
// the machine lacks the file. Characters the face lacks come from DejaVu Sans.
const QFont& styleFace(const std::string& file);

// The command line's face: DejaVu Sans Mono at the size of the platform's fixed-width font.
QFont commandLineFace();

}  // namespace platform::cad
