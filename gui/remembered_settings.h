// The values the desktop program keeps between runs in the user's preferences file (the
// toolkit's, $HOME/.fltk/orvanta/orvanta_relax.prefs): the folder of the last opened file, the
// Grade, Rede and Vôo values, and the regularised inversion's dialog. Each is written when it
// changes or a run starts, so that a program that is killed keeps them.
#pragma once

#include "gui/regularised_form.h"

// Puts the kept folder, Grade, Rede and Vôo values into the window's controls; what is missing
// or would be refused when typed keeps the control's own default.
void restore_settings();
// Keeps directory_.
void remember_folder();
// Keeps the Grade, Rede and Vôo values as the controls hold them.
void remember_controls();
// Keeps the dialog's fields as typed and its check boxes.
void remember_form(const orvanta::gui::RegularisedForm& form);
// The dialog's kept fields; a field's default where none was kept or it would be refused.
orvanta::gui::RegularisedForm remembered_form();
