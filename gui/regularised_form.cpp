/*
 * Turns the dialog's texts into a checked set of inversion settings and a mesh, or into one
 * problem with the field to mark. read_form draws every number through a FieldReader, which holds
 * the first failure and answers 0 from then on, so the fields can be read in a row and tested once
 * at the end. Only then are the station count, the mesh's size, the memory and the settings as a
 * whole checked. Labels, defaults and rules sit in two tables indexed by the FormField's number,
 * whose rows must keep the same order.
 */
#include "gui/regularised_form.h"

#include <cmath>

#include "common/format_text.h"
#include "gui/cube_model.h"
#include "inversion/sensitivity_build.h"
#include "io/number.h"
#include "prism/cube_grid.h"

namespace orvanta::gui {
namespace {

using common::format_text;

// Label, tooltip and default of each field, in FormField order. Defaults are texts because they
// pass through the same parsing as typed ones, so each must satisfy its row in kRules.
constexpr std::array<FieldDescription, kFormFieldCount> kFields{{
    {"Incerteza mínima (mGal)",
     "parte fixa da incerteza de cada estação, em mGal; maior que 0", "0.05"},
    {"Fração da incerteza",
     "parte da incerteza proporcional a |g| de cada estação (0.02 = 2 %); 0 ou mais", "0.02"},
    {"Densidade mínima (kg/m³)",
     "limite inferior do contraste de densidade de cada cubo, em kg/m³", "-1000"},
    {"Densidade máxima (kg/m³)",
     "limite superior do contraste de densidade de cada cubo, em kg/m³; acima do mínimo", "1000"},
    {"Expoente de profundidade",
     "b de (z + z0)^(-b/2): quanto a ponderação compensa a perda de sensibilidade com a "
     "profundidade (2 para gravimetria)", "2"},
    {"alfa s", "peso da proximidade ao modelo de referência (0)", "1"},
    {"alfa x", "peso da suavidade na direção x; sqrt(alfa x / alfa s) é o comprimento, em km, "
     "abaixo do qual a suavidade domina", "1"},
    {"alfa y", "peso da suavidade na direção y", "1"},
    {"alfa z", "peso da suavidade em profundidade", "1"},
    {"p s", "norma da proximidade, de 0 a 2: 2 é mínimos quadrados, menos dá modelos compactos",
     "2"},
    {"p x", "norma do gradiente em x, de 0 a 2: menos dá bordas nítidas", "2"},
    {"p y", "norma do gradiente em y, de 0 a 2", "2"},
    {"p z", "norma do gradiente em profundidade, de 0 a 2", "2"},
    {"Qui² alvo por dado",
     "ajuste procurado: a soma dos resíduos normalizados ao quadrado dividida pelo número de "
     "estações (1 ajusta os dados às suas incertezas)", "1"},
    {"Iterações máximas", "passos de Gauss-Newton no total, 1 ou mais", "40"},
    {"Célula (km)", "malha com bordas: lado das células do núcleo, em km", "5"},
    {"Profundidade (km)", "malha com bordas: profundidade do núcleo abaixo do terreno, em km",
     "10"},
    {"Células de borda", "malha com bordas: células que crescem em cada lado e abaixo", "5"},
    {"Fator de borda", "malha com bordas: cada célula de borda é este fator mais larga; 1 ou mais",
     "1.3"},
}};

// Drops blanks and tabs at both ends: for two blanks, a 5 and a tab, first and last are both 2 and
// one character is kept. Text of blanks alone gives an empty string, since there is no first
// position to cut from.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool positive(double v) { return v > 0; }
bool not_negative(double v) { return v >= 0; }
bool any_number(double) { return true; }
bool norm(double v) { return v >= 0 && v <= 2; }
bool exponent(double v) { return v >= 0 && v <= 10; }
// 40 equals its floor and passes, 2.5 does not. The upper limit keeps the value well inside the
// range of int, to which read_form converts it.
bool whole_positive(double v) { return v >= 1 && v == std::floor(v) && v <= 1e6; }
bool whole_not_negative(double v) { return v >= 0 && v == std::floor(v) && v <= 100; }
bool growth(double v) { return v >= 1 && v <= 10; }

// What each field takes on its own, in FormField order, and what its message adds otherwise;
// the bounds take any number and are then checked against each other.
struct FieldRule {
  // Must not be null, since field_problem calls it without a test.
  bool (*ok)(double);
  const char* rule;
};

// The array's size does not catch a missing row: the rows after it would shift up to the wrong
// fields and the last would hold a null ok. A new FormField needs a row here and in kFields at the
// same position.
constexpr std::array<FieldRule, kFormFieldCount> kRules{{
    {positive, "la incertidumbre debe ser mayor que 0"},
    {not_negative, "no puede ser negativa"},
    {any_number, ""},
    {any_number, ""},
    {exponent, "debe estar entre 0 y 10"},
    {not_negative, "no puede ser negativo"},
    {not_negative, "no puede ser negativo"},
    {not_negative, "no puede ser negativo"},
    {not_negative, "no puede ser negativo"},
    {norm, "debe estar entre 0 y 2"},
    {norm, "debe estar entre 0 y 2"},
    {norm, "debe estar entre 0 y 2"},
    {norm, "debe estar entre 0 y 2"},
    {positive, "debe ser mayor que 0"},
    {whole_positive, "debe ser un entero de 1 o mas"},
    {positive, "debe ser mayor que 0"},
    {positive, "debe ser mayor que 0"},
    {whole_not_negative, "debe ser un entero de 0 a 100"},
    {growth, "debe estar entre 1 y 10"},
}};

// Reads one field at a time; the first problem found is kept and later reads change nothing.
class FieldReader {
 public:
  explicit FieldReader(const RegularisedForm& form) : form_(form) {}

  // Gives the field's value, or 0 once anything has failed. Those zeros are placeholders that must
  // not be computed with; read_form returns the problem instead of the choice they were put in.
  double number(FormField f) {
    if (failed()) return 0;
    if (const std::string what = field_problem(f, form_[f]); !what.empty()) fail(f, what);
    return io::parse_number(trimmed(form_[f])).value_or(0);
  }

  // Records a problem unless there is one already, so the user sees the first in reading order.
  // With a field, its label goes in front of the message.
  void fail(std::optional<FormField> f, const std::string& what) {
    if (failed()) return;
    problem_.field = f;
    problem_.message = f ? format_text("%s: %s", describe(*f).label, what.c_str()) : what;
  }

  // The message itself is the flag, so a problem recorded without a field must have a text that is
  // not empty.
  bool failed() const { return !problem_.message.empty(); }
  const FormProblem& problem() const { return problem_; }

 private:
  // A reference, so the form must outlive the reader; read_form's argument does.
  const RegularisedForm& form_;
  FormProblem problem_;
};

// Builds the mesh of the chosen kind, recording a problem in the reader when its values cannot
// make one. The result counts only while the reader has not failed.
model::TensorMesh mesh_of(FieldReader& read, const RegularisedForm& form, const RedeGrid& rede,
                          const StationExtent& extent) {
  if (!form.padded_mesh) {
    if (rede.nx < 1 || rede.ny < 1 || rede.nz < 1 || !(rede.size > 0))
      read.fail(std::nullopt, "no hay grilla para modelo: revise los valores de Rede");
    // Also reached after a failure, so the counts are raised to at least 1 to describe a grid that
    // has cells; read_form then discards it.
    return model::mesh_of_grid(prism::CubeGrid{0, 0, 0, rede.size, rede.size, rede.size,
                                               std::max(rede.nx, 1), std::max(rede.ny, 1),
                                               std::max(rede.nz, 1)});
  }
  model::PaddedMeshLayout layout;
  layout.cell = read.number(FormField::cell);
  layout.depth = read.number(FormField::depth);
  layout.padding = int(read.number(FormField::padding));
  layout.factor = read.number(FormField::factor);
  // After a failure the cell side may be the placeholder 0, and the divisions below would have no
  // meaning.
  if (read.failed()) return {};
  // The longer side of the stations' rectangle decides. A span of 600 km with cells of 0.005 km
  // would need 120000 along one side and is refused; cells of 5 km need 120.
  const double span = std::max(extent.xmax - extent.xmin, extent.ymax - extent.ymin);
  // More core cells along one side than any grid of the controls would hold the model back
  // long before memory does, and would overflow the cell count's arithmetic.
  if (span / layout.cell > 1e5 || layout.depth / layout.cell > 1e5) {
    read.fail(FormField::cell, format_text("%g km: demasiadas celdas para una extension de %g km",
                                           layout.cell, span));
    return {};
  }
  return model::padded_mesh(extent.xmin, extent.xmax, extent.ymin, extent.ymax, layout);
}

// Only the "Rede" grid can miss the stations: the padded mesh is laid over their extent.
std::string coverage_notice(const model::TensorMesh& mesh, const StationExtent& extent) {
  const auto x = mesh.x_nodes(), y = mesh.y_nodes();
  // Stations exactly on the mesh's edge count as covered.
  if (extent.xmin >= x.front() && extent.xmax <= x.back() && extent.ymin >= y.front() &&
      extent.ymax <= y.back())
    return {};
  // A warning and not a refusal: read_form returns it beside the choice and the run goes on.
  return format_text("las estaciones (x %g a %g km, y %g a %g km) salen de la malla (x %g a %g "
                     "km, y %g a %g km): las de afuera se ajustaran mal; agrande nx, ny o passo, "
                     "o use la malla con bordas",
                     extent.xmin, extent.xmax, extent.ymin, extent.ymax, x.front(), x.back(),
                     y.front(), y.back());
}

}  // namespace

// The table lives as long as the program, so the dialog can give the label's pointer to an
// Fl_Input, which keeps it without copying.
const FieldDescription& describe(FormField field) { return kFields[std::size_t(field)]; }

// Judges one field without regard to the others; empty means that it is acceptable. A floor of 0
// parses but fails its rule and gives "0: la incertidumbre debe ser mayor que 0".
std::string field_problem(FormField field, const std::string& text) {
  const std::string number = trimmed(text);
  const auto value = io::parse_number(number);
  if (!value) return format_text("\"%s\" no es un numero", number.c_str());
  const FieldRule& rule = kRules[std::size_t(field)];
  if (!rule.ok(*value)) return format_text("%g: %s", *value, rule.rule);
  return {};
}

RegularisedForm RegularisedForm::defaults() {
  RegularisedForm form;
  for (std::size_t f = 0; f < kFormFieldCount; ++f) form.text[f] = kFields[f].default_text;
  return form;
}

// Estimates a run's memory in bytes before anything is allocated: the dense sensitivity, the
// working vectors and the records of the shown model. For 1000 stations and 100000 cells the
// vectors take 8 * 16 * 101000 = 12928000 bytes.
std::uint64_t regularised_memory_need(std::uint64_t stations, std::uint64_t cells) {
  // Besides the sensitivity: about a dozen vectors of cells (model, bounds, weights, gradient,
  // conjugate-gradient directions) and of stations.
  constexpr std::uint64_t kVectors = 16;
  const std::uint64_t g = inversion::sensitivity_bytes(stations, cells, inversion::Storage::dense_float);
  return g + sizeof(double) * kVectors * (cells + stations) + kModelBytesPerCube * cells;
}

// Checks in an order where each step relies on the one before: single fields, pairs of fields, the
// mesh, then its size against the capacity and the memory. Either choice is set, perhaps with a
// notice, or problem says why not.
FormReading read_form(const RegularisedForm& form, const RedeGrid& rede,
                      const StationExtent& extent, std::size_t stations,
                      std::size_t cell_capacity, std::uint64_t memory_available) {
  FieldReader read(form);
  RegularisedChoice c;
  auto& s = c.settings;
  c.floor = read.number(FormField::floor);
  c.fraction = read.number(FormField::fraction);
  s.lower = read.number(FormField::lower);
  s.upper = read.number(FormField::upper);
  // Equal bounds are refused too, as they leave the density no room to vary. The negated
  // comparison would also refuse a NaN.
  if (!read.failed() && !(s.lower < s.upper))
    read.fail(FormField::lower, format_text("%g no esta por debajo del maximo %g", s.lower, s.upper));
  s.weighting = form.depth_weighting ? inversion::Weighting::depth : inversion::Weighting::none;
  s.depth_exponent = read.number(FormField::depth_exponent);
  s.alpha_s = read.number(FormField::alpha_s);
  s.alpha_x = read.number(FormField::alpha_x);
  s.alpha_y = read.number(FormField::alpha_y);
  s.alpha_z = read.number(FormField::alpha_z);
  // The rules have made each weight 0 or more, so the sum is 0 only when all four are.
  if (!read.failed() && s.alpha_s + s.alpha_x + s.alpha_y + s.alpha_z == 0)
    read.fail(FormField::alpha_s, "al menos un alfa debe ser mayor que 0");
  s.p_s = read.number(FormField::p_s);
  s.p_x = read.number(FormField::p_x);
  s.p_y = read.number(FormField::p_y);
  s.p_z = read.number(FormField::p_z);
  s.chi2_target = read.number(FormField::chi2_target);
  s.max_iterations = int(read.number(FormField::max_iterations));
  c.mesh = mesh_of(read, form, rede, extent);
  // The one exit for everything recorded so far; past it, all the numbers and the mesh are real.
  if (read.failed()) return {std::nullopt, read.problem()};
  // Tested after the fields, so that a wrong entry is reported even before a file is open.
  if (stations == 0) {
    read.fail(std::nullopt, "no hay datos: abra antes un archivo de estaciones");
    return {std::nullopt, read.problem()};
  }
  const std::size_t cells = c.mesh.cell_count();
  // With the padded mesh a larger cell is the remedy, so that field is marked. The "Rede" controls
  // are outside the dialog, so there is nothing in it to mark for them.
  const auto mesh_field = form.padded_mesh ? std::optional(FormField::cell) : std::nullopt;
  if (cells > cell_capacity) {
    read.fail(mesh_field, format_text("malla de %zu celdas: el modelo admite como maximo %zu",
                                      cells, cell_capacity));
    return {std::nullopt, read.problem()};
  }
  // Computed only for a cell count already within the capacity.
  const std::uint64_t need = regularised_memory_need(stations, cells);
  if (need > memory_available) {
    read.fail(mesh_field, format_text("memoria insuficiente: %zu estaciones y %zu celdas "
                                      "necesitan %.1f MB, hay %.1f MB libres",
                                      stations, cells, double(need) / 1048576.0,
                                      double(memory_available) / 1048576.0));
    return {std::nullopt, read.problem()};
  }
  if (const std::string problem = inversion::settings_problem(s, cells); !problem.empty()) {
    read.fail(std::nullopt, problem);
    return {std::nullopt, read.problem()};
  }
  // Must come before the return, where moving c takes its mesh away.
  std::string notice = coverage_notice(c.mesh, extent);
  return {std::move(c), {}, std::move(notice)};
}

}  // namespace orvanta::gui
