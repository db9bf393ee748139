/*
 * Picks the layers and sections worth drawing from cell widths and departures alone, without
 * drawing. core_cells finds the fine part of one axis, and the slices and sections are then sought
 * only inside it. section_lines scans the core twice, and the second scan depends on the cell that
 * the first one found.
 */
#include "report/model_cuts.h"

#include <algorithm>
#include <cmath>

namespace orvanta::report {
namespace {

// Cells within this share of the narrowest width belong to the core: a padded mesh's core cells
// are equal, and its first padding cell is 30 % wider.
constexpr double kCoreTolerance = 0.01;
// A second feature counts when it lies this share of the core's shorter side off the first
// section and departs at least this share of the strongest departure.
constexpr double kFeatureOffset = 0.25;
constexpr double kFeatureStrength = 0.25;

// A strength of 0 means that no cell was found.
struct Cell {
  int i = 0, j = 0, k = 0;
  double strength = 0;
};

// An axis has one node more than it has cells, so last + 1 is the far edge of the last cell.
double span_of(const std::vector<double>& nodes, const CellRange& r) {
  return nodes[std::size_t(r.last) + 1] - nodes[std::size_t(r.first)];
}

}  // namespace

CellRange core_cells(std::span<const double> widths) {
  const int n = int(widths.size());
  const double narrowest = *std::min_element(widths.begin(), widths.end());
  // Both ranges start empty, with a count of 0. As last is -1, a run that begins at cell 0 needs
  // no reset of its first cell.
  CellRange best{0, -1}, run{0, -1};
  for (int i = 0; i < n; ++i) {
    if (widths[std::size_t(i)] <= narrowest * (1 + kCoreTolerance)) {
      if (run.last != i - 1) run.first = i;
      run.last = i;
      // Strictly longer, so the first of equal runs stays. Widths 4, 2, 2, 2, 4, 8 give cells 1 to
      // 3.
      if (run.count() > best.count()) best = run;
    }
  }
  // An axis that grows from its first cell, such as 1, 1.3, 1.69, has a run of only one cell and
  // is used whole.
  if (best.count() < 3) return {0, n - 1};
  return best;
}

MeshCore mesh_core(const model::TensorMesh& mesh) {
  return {core_cells(mesh.dx), core_cells(mesh.dy), core_cells(mesh.dz)};
}

std::vector<int> slice_layers(const model::TensorMesh& mesh, int count) {
  const CellRange core = core_cells(mesh.dz);
  const std::vector<double> z = mesh.z_nodes();
  const double top = z[std::size_t(core.first)], thickness = span_of(z, core);
  std::vector<int> layers;
  for (int part = 0; part < count; ++part) {
    // A core from 0 to 10 km cut into 4 parts gives depths 1.25, 3.75, 6.25 and 8.75.
    const double depth = top + (part + 0.5) / count * thickness;
    int layer = core.first;
    while (layer < core.last && z[std::size_t(layer) + 1] <= depth) ++layer;
    // The depths only increase, so a repeated layer can only equal the last one stored.
    if (layers.empty() || layers.back() != layer) layers.push_back(layer);
  }
  return layers;
}

std::array<Section, 2> section_lines(const model::TensorMesh& mesh,
                                     std::span<const double> departure) {
  const MeshCore core = mesh_core(mesh);
  const std::vector<double> xc = mesh.x_centres(), yc = mesh.y_centres();
  const double width_x = span_of(mesh.x_nodes(), core.x), width_y = span_of(mesh.y_nodes(), core.y);
  const SectionAxis along = width_x >= width_y ? SectionAxis::along_x : SectionAxis::along_y;
  const SectionAxis across =
      along == SectionAxis::along_x ? SectionAxis::along_y : SectionAxis::along_x;
  // A core of 20 by 8 km needs an offset of at least 2 km.
  const double least_offset = kFeatureOffset * std::min(width_x, width_y);

  // Scans layer by layer from the core's first; the strict comparison keeps the first of equally
  // strong cells and passes over NaN.
  const auto strongest = [&](auto admits) {
    Cell best;
    for (int k = core.z.first; k <= core.z.last; ++k)
      for (int j = core.y.first; j <= core.y.last; ++j)
        for (int i = core.x.first; i <= core.x.last; ++i) {
          const double s = std::abs(departure[mesh.cell_index(i, j, k)]);
          if (s > best.strength && admits(i, j, s)) best = {i, j, k, s};
        }
    return best;
  };

  const Cell first = strongest([](int, int, double) { return true; });
  // Nothing departs from the reference. Integer division picks the lower of two middle cells.
  if (!(first.strength > 0)) {
    const int i = (core.x.first + core.x.last) / 2, j = (core.y.first + core.y.last) / 2;
    const int k = (core.z.first + core.z.last) / 2;
    return {Section{along, j, i, k}, Section{across, j, i, k}};
  }
  // The offset is measured across the first section, in y when it runs along x, so a distant cell
  // on the same line does not count.
  const Cell second = strongest([&](int i, int j, double s) {
    const double offset = along == SectionAxis::along_x
                              ? std::abs(yc[std::size_t(j)] - yc[std::size_t(first.j)])
                              : std::abs(xc[std::size_t(i)] - xc[std::size_t(first.i)]);
    return offset >= least_offset && s >= kFeatureStrength * first.strength;
  });
  const Section main{along, first.j, first.i, first.k};
  if (second.strength > 0) return {main, Section{along, second.j, second.i, second.k}};
  return {main, Section{across, first.j, first.i, first.k}};
}

}  // namespace orvanta::report
