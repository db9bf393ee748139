/*
 * Turns stored texts back into numbers, a folder and a dialog form, replacing whatever fails its
 * check with a fallback. It reaches storage only through the lookup function passed to
 * restored_form, so it needs no preferences object.
 */
#include "gui/remembered_values.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "io/number.h"

namespace orvanta::gui {
namespace {

// Indexed by FormField, so the order must follow the enum; a changed name leaves values kept under
// the old one unread.
constexpr std::array<const char*, kFormFieldCount> kFormEntries{
    "floor",   "fraction", "lower",    "upper",       "depth_exponent", "alpha_s",    "alpha_x",
    "alpha_y", "alpha_z",  "p_s",      "p_x",         "p_y",            "p_z",        "chi2_target",
    "max_iterations",      "cell",     "depth",       "padding",        "factor"};

// An empty optional equals neither text, so a missing entry also gives the fallback.
bool restored_check(const std::optional<std::string>& stored, bool fallback) {
  if (stored == "1") return true;
  if (stored == "0") return false;
  return fallback;
}

}  // namespace

std::string stored_number(double value) { return io::shortest_text(value); }

double restored_number(const std::optional<std::string>& stored, double lo, double hi, bool whole,
                       double fallback) {
  if (!stored) return fallback;
  const auto value = io::parse_number(*stored);
  // Both limits are accepted. For whole numbers from 1 to 10, "10" passes, while "2.5" and "11"
  // give the fallback.
  if (!value || *value < lo || *value > hi || (whole && *value != std::floor(*value)))
    return fallback;
  return *value;
}

std::string existing_folder(const std::optional<std::string>& stored, const std::string& fallback) {
  std::error_code error;
  // The error_code overload reports a failed lookup as no folder instead of throwing; the empty
  // test also guards back() below.
  if (!stored || stored->empty() || !std::filesystem::is_directory(*stored, error))
    return fallback;
  return stored->back() == '/' ? *stored : *stored + '/';
}

const char* form_entry(FormField field) { return kFormEntries[std::size_t(field)]; }

RegularisedForm restored_form(const StoredEntries& stored) {
  RegularisedForm form = RegularisedForm::defaults();
  for (std::size_t f = 0; f < kFormFieldCount; ++f) {
    const auto text = stored(kFormEntries[f]);
    if (text && field_problem(FormField(f), *text).empty()) form.text[f] = *text;
  }
  form.depth_weighting = restored_check(stored(kDepthWeightingEntry), form.depth_weighting);
  form.padded_mesh = restored_check(stored(kPaddedMeshEntry), form.padded_mesh);
  return form;
}

}  // namespace orvanta::gui
