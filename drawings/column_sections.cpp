#include "drawings/drawings.h"

namespace drawings {

void drawColumnSections() {}

}  // namespace drawings
