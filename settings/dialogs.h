#pragma once

// The dialogs opened from the settings window and the two report windows beside them.
namespace settings {

// Registers the dialogs and binds the buttons of Form2 that open them.
void registerDialogs();

namespace dialogs {

void registerColumnOptions();
void registerBeamReinforcement();
void registerTextHeights();
void registerAvsReport();
void registerReferencePlan();

}  // namespace dialogs
}  // namespace settings
