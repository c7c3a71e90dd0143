#include "drawings/drawings.h"

namespace drawings {

void drawColumnPlan() {}

}  // namespace drawings
