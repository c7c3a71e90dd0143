#include "wallsections/wallsections.h"

namespace wallsections {

void registerWindows() {}

}  // namespace wallsections
