#include "settings/form2.h"
#include "settings/settings.h"

namespace settings {

void registerWindows() {
  registerForm2();
}

}  // namespace settings
