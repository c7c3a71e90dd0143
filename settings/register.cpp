/*
 * Registers the settings windows, Form2 before the dialogs its buttons open.
 */
#include "settings/dialogs.h"
#include "settings/form2.h"
#include "settings/settings.h"

namespace settings {

void registerWindows() {
  registerForm2();
  registerDialogs();
}

}  // namespace settings
