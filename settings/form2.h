#pragma once

#include "workbook/design_workbook.h"

// The design settings window and the dialogs that it opens (inside the settings module).
namespace settings {

// Registers Form2 and its dialogs Form3 to Form7 and binds their handlers and openers.
void registerForm2();

// "ok" of Form2: checks the values and, when every test passes, writes them and hides it.
void saveForm2();

void registerStoreyDialogs();
void registerBeamStirrupDialog();
void registerXDirectionDialog();
void registerCoverTableWindow();

// Shows Form6 with whatever its controls hold.
void showXDirectionDialog();

// The cells that Form2 fills its controls from and its "ok" writes back, besides the shared
// ones of the design workbook.
namespace form2_cells {

using workbook::SharedCell;
constexpr int kSettings = workbook::DrawingSettingsSheet;

inline constexpr SharedCell columnTieDiameter{kSettings, "D13"};
inline constexpr SharedCell footingHeight{kSettings, "D14"};
inline constexpr SharedCell barLengthPastBend{kSettings, "D15"};
inline constexpr SharedCell middleZoneTieSpacing{kSettings, "D16"};
inline constexpr SharedCell specialZoneTieSpacing{kSettings, "I18"};
// 1: the tie spacings typed by hand, 0: the code minimum.
inline constexpr SharedCell tieSpacingsByHand{kSettings, "H13"};
inline constexpr SharedCell additionalBarDiameter{kSettings, "N12"};
inline constexpr SharedCell beamStirrupDiameter{kSettings, "N13"};
// Stored in cm, typed in mm.
inline constexpr SharedCell beamCover{kSettings, "N14"};
// Stored in m, typed in cm.
inline constexpr SharedCell cutOffExtension{kSettings, "N15"};
inline constexpr SharedCell anchorageLengthFactor{kSettings, "N16"};
inline constexpr SharedCell joistDrawingMagnification{kSettings, "N17"};
// 1: the mezzanine plans also name the storey above, 0: the level code only.
inline constexpr SharedCell mezzanineStoreyAboveNamed{kSettings, "S20"};
inline constexpr SharedCell sectionSpacingIncrease{kSettings, "S21"};
// 1: the beam sections' data below each beam, 0: left of it.
inline constexpr SharedCell beamDataBelow{kSettings, "S22"};

}  // namespace form2_cells

}  // namespace settings
