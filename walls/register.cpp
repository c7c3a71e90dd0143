#include "walls/walls.h"

namespace walls {

void registerWindows() {}

}  // namespace walls
