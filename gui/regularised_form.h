// The "Inversão regularizada..." dialog without the toolkit: its fields as typed text, their
// labels, tooltips and defaults, and what they become: the inversion library's settings, the
// stations' uncertainties and the mesh, or a message for the field that is wrong.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "inversion/regularised_inversion.h"
#include "model/tensor_mesh.h"

namespace orvanta::gui {

enum class FormField {
  floor, fraction, lower, upper, depth_exponent, alpha_s, alpha_x, alpha_y, alpha_z,
  p_s, p_x, p_y, p_z, chi2_target, max_iterations, cell, depth, padding, factor,
};
inline constexpr std::size_t kFormFieldCount = std::size_t(FormField::factor) + 1;

struct FieldDescription {
  const char* label;
  const char* tooltip;
  const char* default_text;
};

const FieldDescription& describe(FormField field);

// What is wrong with `text` in `field` on its own (not a number, or outside what the field
// takes), to follow the field's label; empty when the field takes it.
std::string field_problem(FormField field, const std::string& text);

struct RegularisedForm {
  std::array<std::string, kFormFieldCount> text;  // in FormField order
  bool depth_weighting = true;
  bool padded_mesh = false;  // otherwise the "Rede" grid of the main window

  // Every field at its default.
  static RegularisedForm defaults();
  std::string& operator[](FormField f) { return text[std::size_t(f)]; }
  const std::string& operator[](FormField f) const { return text[std::size_t(f)]; }
};

// The "Rede" grid of the main window: cubes of `size` km from the origin.
struct RedeGrid {
  int nx = 0, ny = 0, nz = 0;
  double size = 0;
};

// The horizontal extent of the stations, km.
struct StationExtent {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

struct RegularisedChoice {
  inversion::InversionSettings settings;
  double floor = 0, fraction = 0;  // mGal and share of |g| of each station's uncertainty
  model::TensorMesh mesh;
};

struct FormProblem {
  std::optional<FormField> field;  // the field to mark, when one is to blame
  std::string message;             // a log line in the program's Spanish
};

struct FormReading {
  std::optional<RegularisedChoice> choice;
  FormProblem problem;  // set when choice is empty
  // With a choice: a log line when stations lie beyond the mesh's horizontal extent, where no
  // cell can hold mass below them and the run may stall above its target; the run still goes.
  std::string notice{};
};

// Reads every field; the first wrong one is named. The mesh comes from `rede` or is padded
// around `extent`; meshes of more than `cell_capacity` cells, or whose run needs more than
// `memory_available` bytes for `stations` stations, are refused.
FormReading read_form(const RegularisedForm& form, const RedeGrid& rede,
                      const StationExtent& extent, std::size_t stations,
                      std::size_t cell_capacity, std::uint64_t memory_available);

// Bytes a regularised run of `stations` and `cells` needs: the sensitivity in single
// precision, the solver's vectors and what the program makes of the model.
std::uint64_t regularised_memory_need(std::uint64_t stations, std::uint64_t cells);

}  // namespace orvanta::gui
