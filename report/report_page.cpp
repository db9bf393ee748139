/*
 * Builds the report's HTML from plain input: it checks the sizes, derives the values per station,
 * fills one PageSection each for the data, the fit, the model and the run's settings, and hands
 * them to html_page in that order. StationValues is computed once and read by both the data and
 * the fit section, so the maps and the histogram show the same residuals. The model section passes
 * one ModelLook to its slices and vertical sections, so that they share a colour scale.
 */
#include "report/report_page.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/format_text.h"
#include "report/colour_scale.h"
#include "report/convergence_figure.h"
#include "report/data_maps.h"
#include "report/histogram_figure.h"
#include "report/model_cuts.h"
#include "report/model_figures.h"
#include "report/residual_histogram.h"

namespace orvanta::report {
namespace {

using common::format_text;

// The share of |residual| that the residual maps' colours reach: a few stations far off do not
// wash out the pattern of the rest, and the bar's triangles say that they are there.
constexpr double kResidualShare = 0.98;
constexpr int kSlices = 6;

// Runs before anything else because the functions below index these spans by station or cell
// number without looking at their lengths. For 1000 cells, values must hold 1000 entries,
// reference 1 or 1000, and active 0 or 1000.
void check_sizes(const ReportInput& in) {
  const std::size_t stations = in.data.survey.stations.size();
  if (in.data.predicted.size() != stations)
    throw std::invalid_argument(
        format_text("%zu predicted values for %zu stations", in.data.predicted.size(), stations));
  const std::size_t cells = in.model.mesh.cell_count();
  // An empty mesh with empty values would pass the next test, so it is refused here.
  if (cells == 0) throw std::invalid_argument("the mesh has no cell");
  if (in.model.values.size() != cells)
    throw std::invalid_argument(
        format_text("%zu model values for %zu cells", in.model.values.size(), cells));
  if (in.model.reference.size() != 1 && in.model.reference.size() != cells)
    throw std::invalid_argument(
        format_text("%zu reference values for %zu cells", in.model.reference.size(), cells));
  if (!in.model.active.empty() && in.model.active.size() != cells)
    throw std::invalid_argument(
        format_text("%zu active flags for %zu cells", in.model.active.size(), cells));
}

std::string with_unit(const std::string& name, const std::string& unit) {
  return unit.empty() ? name : name + " (" + unit + ")";
}

// What the maps and the histogram show, per station.
struct StationValues {
  std::vector<double> x, y, observed, residual, normalised;
  double rms = 0;  // of the residuals
};

// Residuals are observed minus predicted: a positive one means that the model gives too little.
// The rms is taken over the raw residuals, in the data's unit; only `normalised` is divided by
// sigma. Residuals of 3 and -4 give sqrt(25 / 2), about 3.54.
StationValues station_values(const DataInput& in) {
  StationValues v;
  double squares = 0;
  for (std::size_t i = 0; i < in.survey.stations.size(); ++i) {
    const auto& s = in.survey.stations[i];
    v.x.push_back(s.x), v.y.push_back(s.y), v.observed.push_back(s.value);
    v.residual.push_back(s.value - in.predicted[i]);
    v.normalised.push_back(v.residual.back() / s.sigma);
    squares += v.residual.back() * v.residual.back();
  }
  // With no station the rms stays 0 instead of becoming 0 / 0.
  if (!v.x.empty()) v.rms = std::sqrt(squares / double(v.x.size()));
  return v;
}

PageSection data_section(const DataInput& in, const StationValues& v) {
  // One scale made from both sets of values gives a colour the same meaning on the two maps, so
  // they can be compared by eye.
  std::vector<double> both = v.observed;
  both.insert(both.end(), in.predicted.begin(), in.predicted.end());
  const ColourScale field = sequential_scale(both);
  // Computed once for the four maps, which differ only in their values, scale and titles.
  const StationLayout layout = station_layout(v.x, v.y);
  const std::string& unit = in.unit;

  PageSection section{"Data", {}, {}, {}};
  section.text =
      format_text("%zu stations; rms residual %.3g %s. ", v.observed.size(), v.rms, unit.c_str());
  section.text +=
      layout.triangles.empty()
          ? "The stations make no triangle, so each is drawn as a symbol in its value's colour."
          : "Maps filled by linear interpolation over the Delaunay triangulation of the "
            "stations (their convex hull; blank outside it); dots mark the stations.";
  section.text += format_text(
      " Observed and predicted share one colour scale; the residual maps' colours reach the "
      "%g %% quantile of |residual| about zero, and a triangle on a bar means values beyond "
      "it.",
      100 * kResidualShare);

  section.figures.push_back({data_map(layout, v.observed, field,
                                      {"Observed " + in.quantity, with_unit(in.quantity, unit)}),
                             "map of the observed " + in.quantity, ""});
  section.figures.push_back({data_map(layout, in.predicted, field,
                                      {"Predicted " + in.quantity, with_unit(in.quantity, unit)}),
                             "map of the " + in.quantity + " the model predicts", ""});
  section.figures.push_back(
      {data_map(layout, v.residual, diverging_scale(v.residual, 0, kResidualShare),
                {"Residual (observed − predicted)", with_unit("residual", unit)}),
       "map of the residuals", ""});
  // These values are in units of sigma, not in the data's unit, so they need a scale of their own.
  // Like the residuals' scale it is centred on zero, which lets the colour show the sign.
  section.figures.push_back(
      {data_map(layout, v.normalised, diverging_scale(v.normalised, 0, kResidualShare),
                {"Normalised residual", "residual / σ"}),
       "map of the residuals divided by their uncertainties", ""});
  return section;
}

PageSection fit_section(const StationValues& v, const ConvergenceInput& in) {
  PageSection section{"Fit and convergence", {}, {}, {}};
  const Histogram h = residual_histogram(v.normalised);
  std::string caption = format_text(
      "Bins %g wide. The curve is the unit normal density times the number of stations and the "
      "bin width: what the normalised residuals would follow if the uncertainties were right "
      "and the data fitted to them.",
      h.width);
  // One number serves for both ends because the bins run from -reach to +reach.
  if (h.below + h.above > 0)
    caption += format_text(" %d beyond ±%g not shown.", h.below + h.above, h.hi());
  section.figures.push_back({histogram_figure(h), "histogram of normalised residuals", caption});
  section.figures.push_back(
      {convergence_figure(in.history, in.chi2_target), "convergence of the inversion",
       "χ²/N: the data misfit per datum (dashed: the target); φₘ: the model objective; β: the "
       "trade-off parameter, on decades; and the cells held at a bound, per iteration."});
  return section;
}

double reference_of(const ModelInput& in, std::size_t cell) {
  return in.reference.size() == 1 ? in.reference[0] : in.reference[cell];
}

std::string cell_place(const model::TensorMesh& mesh, const Section& s) {
  return format_text("x %.3g, y %.3g km, depth %.3g km", mesh.x_centres()[std::size_t(s.column)],
                     mesh.y_centres()[std::size_t(s.row)], mesh.z_centres()[std::size_t(s.layer)]);
}

PageSection model_section(const ModelInput& in) {
  const model::TensorMesh& mesh = in.mesh;
  const MeshCore core = mesh_core(mesh);
  const bool per_cell = in.reference.size() != 1;
  // A single reference becomes the centre of the colour scale. With a reference per cell no one
  // value suits the whole model, so the colours are centred on zero, while the departures below
  // are still taken from each cell's own reference: 300 over a reference of 200 departs by 100.
  const double centre = per_cell ? 0 : in.reference[0];
  // Has an entry for each cell of the mesh, 0 where the cell is inactive, so that cell numbers
  // index it just as they index the values.
  std::vector<double> departure(mesh.cell_count(), 0.0), shown;
  for (std::size_t c = 0; c < departure.size(); ++c)
    if (in.active.empty() || in.active[c] != 0) departure[c] = in.values[c] - reference_of(in, c);
  // Only active cells of the core set the colour scale: the padding is not drawn, and its values
  // could stretch the scale over colours that no picture uses. `first` and `last` are both
  // inclusive.
  for (int k = core.z.first; k <= core.z.last; ++k)
    for (int j = core.y.first; j <= core.y.last; ++j)
      for (int i = core.x.first; i <= core.x.last; ++i) {
        const std::size_t c = mesh.cell_index(i, j, k);
        if (in.active.empty() || in.active[c] != 0) shown.push_back(in.values[c]);
      }
  // Holds the mesh by reference and the values and flags as spans, so the arrays behind `in` must
  // outlive it.
  const ModelLook look{
      mesh, in.values, in.active, model_scale(shown, centre), with_unit(in.quantity, in.unit),
      core};
  const std::vector<int> layers = slice_layers(mesh, kSlices);
  const std::array<Section, 2> sections = section_lines(mesh, departure);

  const auto xn = mesh.x_nodes(), yn = mesh.y_nodes(), zn = mesh.z_nodes();
  PageSection section{"Model", {}, {}, {}};
  // Cell i lies between nodes i and i + 1, hence the + 1 at each far end: a core of cells 3 to 6
  // reaches from node 3 to node 7.
  section.text = format_text(
      "The core of the mesh: x %.4g to %.4g km, y %.4g to %.4g km, depth %.4g to %.4g km (the "
      "padding cells around and below it are not drawn). ",
      xn[std::size_t(core.x.first)], xn[std::size_t(core.x.last) + 1],
      yn[std::size_t(core.y.first)], yn[std::size_t(core.y.last) + 1],
      // A mesh read from a file can start at a depth of -0 (an elevation of 0).
      zn[std::size_t(core.z.first)] + 0.0, zn[std::size_t(core.z.last) + 1]);
  const std::string about =
      per_cell ? "zero" : format_text("the reference, %g %s", centre, in.unit.c_str());
  // The wording follows the palette that the scale ended up with instead of testing the values
  // again, so that text and colours agree.
  section.text += look.scale.palette == Palette::diverging
                      ? "The model lies on both sides of " + about +
                            ", so its colours diverge about it (blue below, red above)."
                      : "The model lies on one side of " + about +
                            ", so its colours run from it to the farthest value.";
  section.figures.push_back({slices_figure(look, layers, sections),
                             "horizontal slices of the model",
                             "Slices at depths spread evenly over the core; dashed: the lines of "
                             "the sections below."});
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const Section& cut = sections[s];
    const std::size_t cell = mesh.cell_index(cut.column, cut.row, cut.layer);
    std::string caption;
    // A second section along the same axis is captioned with its own cell and value; one along the
    // other axis is described by how it crosses the first, which it refers to by name.
    if (s == 0 || cut.axis == sections[0].axis)
      caption = format_text("Through the %s cell at %s: %.4g %s.",
                            s == 0 ? "strongest" : "strongest of another feature,",
                            cell_place(mesh, cut).c_str(), in.values[cell], in.unit.c_str());
    else
      caption = "Across " + section_name(0) + "–" + section_name(0) +
                "′ at right angles, through the same cell: no other feature is a quarter as "
                "strong.";
    section.figures.push_back({section_figure(look, cut, section_name(s)),
                               "vertical section " + section_name(s) + " of the model", caption});
  }
  return section;
}

}  // namespace

std::string report_page(const ReportInput& in) {
  check_sizes(in);
  std::vector<PageSection> sections;
  const StationValues values = station_values(in.data);
  sections.push_back(data_section(in.data, values));
  sections.push_back(fit_section(values, in.convergence));
  sections.push_back(model_section(in.model));
  sections.push_back({"Run", {}, {}, in.settings});
  return html_page(in.title, in.subtitle, sections);
}

}  // namespace orvanta::report
