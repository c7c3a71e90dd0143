/*
 * Gathers the registrations of five dialogs into one call that runs them in order.
 */
#include "settings/dialogs.h"

namespace settings {

void registerDialogs() {
  dialogs::registerColumnOptions();
  dialogs::registerBeamReinforcement();
  dialogs::registerTextHeights();
  dialogs::registerAvsReport();
  dialogs::registerReferencePlan();
}

}  // namespace settings
