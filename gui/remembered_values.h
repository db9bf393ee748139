// What the desktop program keeps between runs, read back without the toolkit. Each stored text
// is checked as a typed value would be, so that a hand-edited or damaged preferences file gives
// the defaults, never a crash or a value the program would refuse.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "gui/regularised_form.h"

namespace orvanta::gui {

// A value's text as kept: the shortest one that reads back to the same double.
std::string stored_number(double value);

// The value of a control that takes numbers from `lo` to `hi` (whole ones when `whole`), from its
// stored text: no text, text that is no number, or a number the control would not take gives
// `fallback`.
double restored_number(const std::optional<std::string>& stored, double lo, double hi, bool whole,
                       double fallback);

// The folder in which the file chooser opens, from a stored or dropped one: an existing folder
// with a closing '/', otherwise `fallback`.
std::string existing_folder(const std::optional<std::string>& stored, const std::string& fallback);

// The entries under which the dialog's fields are kept.
const char* form_entry(FormField field);
inline constexpr const char* kDepthWeightingEntry = "depth_weighting";
inline constexpr const char* kPaddedMeshEntry = "padded_mesh";

// The entries of a stored form: its text fields and its check boxes ("1" or "0").
using StoredEntries = std::function<std::optional<std::string>(const char* entry)>;

// The dialog's fields from what was stored: each field's text when the field takes it on its
// own, otherwise its default; a check box from "1" or "0", otherwise its default. Fields that
// are wrong only together (a lower bound above the upper) stay, to be blamed when a run starts.
RegularisedForm restored_form(const StoredEntries& stored);

}  // namespace orvanta::gui
