#include "settings/settings.h"

namespace settings {

void registerWindows() {}

}  // namespace settings
