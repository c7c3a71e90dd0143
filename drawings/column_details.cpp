#include "drawings/drawings.h"

namespace drawings {

void drawColumnDetails() {}

}  // namespace drawings
