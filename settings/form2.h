#pragma once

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

}  // namespace settings
