/*
 * Copies the window's controls and the dialog's fields to and from groups of one preferences file,
 * which each public function opens anew. Stored texts are checked on the way in, with the
 * control's present value as the fallback, so restoring belongs before the user changes anything.
 * One visitor lists the whole-number controls for both directions, which keeps the names read and
 * the names written the same.
 */
#include "gui/remembered_settings.h"

#include <FL/Fl_Preferences.H>

#include <cstdlib>
#include <optional>
#include <string>

#include "gui/field_range.h"
#include "gui/remembered_values.h"
#include "io/number.h"
#include "orvanta_relax.h"

namespace {

using orvanta::gui::restored_number;
using orvanta::gui::stored_number;

Fl_Preferences settings() { return {Fl_Preferences::USER, "orvanta", "orvanta_relax"}; }

// Tells a missing entry (nullopt) from one stored as empty text. The toolkit allocates the text it
// hands out, so it is copied into a string before being freed.
std::optional<std::string> entry(Fl_Preferences& group, const char* name) {
  if (!group.entryExists(name)) return std::nullopt;
  char* text = nullptr;
  group.get(name, text, "");
  std::string value = text;
  std::free(text);
  return value;
}

template <class Control>
void restore_whole(Fl_Preferences& group, const char* name, Control* control) {
  // A stored number outside the control's range is dropped, not moved to the nearest limit: with a
  // minimum of 1, a stored "0" leaves the control as it was.
  control->value(restored_number(entry(group, name), control->minimum(), control->maximum(), true,
                                 control->value()));
}

template <class Control>
void keep_whole(Fl_Preferences& group, const char* name, const Control* control) {
  group.set(name, stored_number(orvanta::gui::value_in_range(*control)).c_str());
}

// The Grade's value inputs and the Rede's spinners under the groups and names they are kept by;
// each takes whole numbers within its range.
template <class Visit>
void each_whole_control(Fl_Preferences& root, Visit visit) {
  Fl_Preferences grade(root, "grade");
  visit(grade, "x", gx);
  visit(grade, "y", gy);
  visit(grade, "levels", lv);
  Fl_Preferences rede(root, "rede");
  visit(rede, "step", ps);
  visit(rede, "nx", dx);
  visit(rede, "ny", dy);
  visit(rede, "nz", dz);
  visit(rede, "iterations", ro);
}

}  // namespace

void restore_settings() {
  // Declared before its groups so that it is destroyed after them: they are nodes of the tree it
  // owns.
  Fl_Preferences root = settings();
  each_whole_control(root, [](Fl_Preferences& group, const char* name, auto* control) {
    restore_whole(group, name, control);
  });
  Fl_Preferences sensor(root, "sensor");
  // The height the inversions take: any finite one within the stations' coordinate limit.
  alt->value(restored_number(entry(sensor, "height"), -orvanta::io::kMaxStationCoordinate,
                             orvanta::io::kMaxStationCoordinate, false, alt->value()));
  Fl_Preferences open(root, "open");
  directory_ = orvanta::gui::existing_folder(entry(open, "folder"), directory_);
}

void remember_folder() {
  Fl_Preferences root = settings();
  // The temporary group writes into root's tree, so flushing root afterwards covers this entry
  // too.
  Fl_Preferences(root, "open").set("folder", directory_.c_str());
  root.flush();
}

void remember_controls() {
  Fl_Preferences root = settings();
  each_whole_control(root, [](Fl_Preferences& group, const char* name, const auto* control) {
    keep_whole(group, name, control);
  });
  Fl_Preferences(root, "sensor").set("height", stored_number(alt->value()).c_str());
  root.flush();
}

void remember_form(const orvanta::gui::RegularisedForm& form) {
  Fl_Preferences root = settings();
  Fl_Preferences dialog(root, "regularised");
  // Texts are stored unchecked, even those a run would refuse; remembered_form tests them when
  // they are read back.
  for (std::size_t f = 0; f < orvanta::gui::kFormFieldCount; ++f)
    dialog.set(orvanta::gui::form_entry(orvanta::gui::FormField(f)), form.text[f].c_str());
  dialog.set(orvanta::gui::kDepthWeightingEntry, form.depth_weighting ? "1" : "0");
  dialog.set(orvanta::gui::kPaddedMeshEntry, form.padded_mesh ? "1" : "0");
  root.flush();
}

orvanta::gui::RegularisedForm remembered_form() {
  Fl_Preferences root = settings();
  Fl_Preferences dialog(root, "regularised");
  // The lambda borrows dialog, which is enough because restored_form makes its calls before it
  // returns.
  return orvanta::gui::restored_form([&dialog](const char* name) { return entry(dialog, name); });
}
