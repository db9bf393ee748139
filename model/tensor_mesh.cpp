/*
 * Turns cell widths into face and centre coordinates, builds meshes from a cube grid or from a
 * padded layout over an extent, and puts into words what keeps a mesh or a layout outside the
 * limits. padded_counts settles the cell numbers in doubles before any width is stored;
 * padded_mesh throws its message, while padded_mesh_problem returns it or, when there is none,
 * builds the mesh and hands it to mesh_problem to have the faces checked. An empty string means no
 * problem throughout, and nothing is kept between calls.
 */
#include "model/tensor_mesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "common/format_text.h"

namespace orvanta::model {
namespace {

// A running sum: origin 0 with widths 2, 1, 1 gives faces 0, 2, 3, 4, and no widths give the
// origin alone.
std::vector<double> faces(double origin, const std::vector<double>& widths) {
  std::vector<double> out(widths.size() + 1);
  out[0] = origin;
  for (std::size_t i = 0; i < widths.size(); ++i) out[i + 1] = out[i] + widths[i];
  return out;
}

std::vector<double> centres(double origin, const std::vector<double>& widths) {
  const auto f = faces(origin, widths);
  std::vector<double> out(widths.size());
  for (std::size_t i = 0; i < widths.size(); ++i) out[i] = 0.5 * (f[i] + f[i + 1]);
  return out;
}

// Padding widths growing outward from the core: the first is cell * factor.
std::vector<double> padding_widths(double cell, int count, double factor) {
  std::vector<double> out;
  double w = cell;
  // The width grows before it is stored, so the core's own width is not in the list: cell 1,
  // factor 1.3 and count 3 give 1.3, 1.69, 2.197.
  for (int i = 0; i < count; ++i) out.push_back(w *= factor);
  return out;
}

// Core cells over a span of `span` km, at least one: a double, so that a count beyond any
// integer is still told as a figure.
double core_count(double span, double cell) { return std::max(1.0, std::ceil(span / cell - 1e-9)); }

std::string count_text(double count) { return common::format_text("%.0f", count); }

// The cells along each axis of a padded mesh, or what is wrong with the layout.
struct PaddedCounts {
  // Whole numbers held as doubles, filled in axis by axis, so they can be relied on only while
  // problem is empty.
  double core[3] = {0, 0, 0}, total[3] = {0, 0, 0};
  std::string problem;
};

PaddedCounts padded_counts(double xmin, double xmax, double ymin, double ymax,
                           const PaddedMeshLayout& layout) {
  PaddedCounts c;
  const double cell = layout.cell, depth = layout.depth;
  if (!std::isfinite(xmin) || !std::isfinite(xmax) || !std::isfinite(ymin) ||
      !std::isfinite(ymax) || xmin > xmax || ymin > ymax)
    return {.problem = "the stations' extent is not an interval of finite numbers"};
  if (!std::isfinite(cell) || !(cell >= kMinCellWidth))
    return {.problem = common::format_text("the cell size %g km is not a number from %g km", cell,
                                           kMinCellWidth)};
  if (!std::isfinite(depth) || !(depth > 0))
    return {.problem = common::format_text("the depth %g km is not a positive number", depth)};
  if (!std::isfinite(layout.factor) || !(layout.factor >= 1))
    return {.problem =
                common::format_text("the padding factor %g is not a number from 1", layout.factor)};
  if (layout.padding < 0 || std::size_t(layout.padding) > kMaxCellsPerAxis)
    return {.problem = common::format_text("%d padding cells: from 0 to %zu", layout.padding,
                                           kMaxCellsPerAxis)};
  const double spans[3] = {xmax - xmin, ymax - ymin, depth};
  const char* axes[3] = {"x", "y", "depth"};
  for (int a = 0; a < 3; ++a) {
    // The 1e-9 in core_count absorbs the rounding of the division: a quotient of
    // 3.0000000000000004 gives 3 cells, 3.1 gives 4, and a zero extent gives 1.
    c.core[a] = core_count(spans[a], cell);
    // Padding lies on both sides along x and y but only below the core in depth: a core of 10 with
    // 5 padding cells totals 20 across and 15 down.
    c.total[a] = c.core[a] + (a < 2 ? 2.0 : 1.0) * layout.padding;
    // Two finite ends can still differ by more than a double holds; the infinite count that
    // follows is caught here, before padded_mesh casts it to an integer.
    if (c.total[a] > double(kMaxCellsPerAxis)) {
      c.problem = common::format_text(
          "%s cells along %s (%s of %g km over %g km%s), more than the %zu a mesh may have "
          "along one axis",
          count_text(c.total[a]).c_str(), axes[a], count_text(c.core[a]).c_str(), cell, spans[a],
          layout.padding > 0 ? ", and the padding" : "", kMaxCellsPerAxis);
      return c;
    }
  }
  const double cells = c.total[0] * c.total[1] * c.total[2];
  if (cells > double(kMaxCells))
    c.problem = common::format_text("%s x %s x %s = %s cells, more than the %s a mesh may hold",
                                    count_text(c.total[0]).c_str(), count_text(c.total[1]).c_str(),
                                    count_text(c.total[2]).c_str(), count_text(cells).c_str(),
                                    count_text(double(kMaxCells)).c_str());
  return c;
}

}  // namespace

std::vector<double> TensorMesh::x_nodes() const { return faces(x0, dx); }
std::vector<double> TensorMesh::y_nodes() const { return faces(y0, dy); }
std::vector<double> TensorMesh::z_nodes() const { return faces(z0, dz); }
std::vector<double> TensorMesh::x_centres() const { return centres(x0, dx); }
std::vector<double> TensorMesh::y_centres() const { return centres(y0, dy); }
std::vector<double> TensorMesh::z_centres() const { return centres(z0, dz); }

std::string mesh_problem(const TensorMesh& mesh) {
  if (!std::isfinite(mesh.x0) || !std::isfinite(mesh.y0) || !std::isfinite(mesh.z0))
    return "the mesh origin is not a finite number";
  struct Axis {
    const char* name;
    double origin;
    const std::vector<double>* widths;
  };
  const Axis axes[] = {
      {"x", mesh.x0, &mesh.dx}, {"y", mesh.y0, &mesh.dy}, {"z", mesh.z0, &mesh.dz}};
  for (const Axis& axis : axes) {
    if (axis.widths->empty()) return std::string("the mesh has no cell along ") + axis.name;
    if (axis.widths->size() > kMaxCellsPerAxis)
      return common::format_text("the mesh has %zu cells along %s, more than the %zu allowed",
                                 axis.widths->size(), axis.name, kMaxCellsPerAxis);
    double face = axis.origin;
    for (double w : *axis.widths) {
      // The negated comparison refuses NaN as well, since NaN > 0 is false.
      if (!(w > 0) || !std::isfinite(w))
        return std::string("a cell width along ") + axis.name + " is not a positive number";
      if (w < kMinCellWidth)
        return common::format_text(
            "a cell width along %s, %g km, is below the smallest allowed, %g km", axis.name, w,
            kMinCellWidth);
      face += w;
    }
    // The widths are positive by now, so the faces only grow and the two ends bound them all. The
    // sum runs in the same order as in faces(), so it equals the last node, and an infinite sum
    // fails the negated test too.
    for (double f : {axis.origin, face})
      if (!(std::abs(f) <= kMaxMeshCoordinate))
        return common::format_text("the mesh reaches %s = %g km, beyond the limit of ±%.0f km",
                                   axis.name, f, kMaxMeshCoordinate);
  }
  // Each count is at most a million, so the product cannot wrap.
  const std::uint64_t cells = std::uint64_t(mesh.dx.size()) * mesh.dy.size() * mesh.dz.size();
  if (cells > kMaxCells)
    return common::format_text(
        "the mesh has %zu x %zu x %zu = %llu cells, more than the %llu "
        "allowed",
        mesh.dx.size(), mesh.dy.size(), mesh.dz.size(), static_cast<unsigned long long>(cells),
        static_cast<unsigned long long>(kMaxCells));
  return {};
}

TensorMesh mesh_of_grid(const prism::CubeGrid& grid) {
  // The round brackets matter: they ask for nx copies of the one edge length, where braces would
  // list two elements.
  TensorMesh mesh{grid.x0,
                  grid.y0,
                  grid.z0,
                  std::vector<double>(std::size_t(grid.nx), grid.dx),
                  std::vector<double>(std::size_t(grid.ny), grid.dy),
                  std::vector<double>(std::size_t(grid.nz), grid.dz)};
  return mesh;
}

TensorMesh padded_mesh(double xmin, double xmax, double ymin, double ymax,
                       const PaddedMeshLayout& layout) {
  const PaddedCounts counts = padded_counts(xmin, xmax, ymin, ymax, layout);
  if (!counts.problem.empty()) throw std::invalid_argument(counts.problem);
  const auto pad = padding_widths(layout.cell, layout.padding, layout.factor);
  double pad_total = 0;
  for (double w : pad) pad_total += w;

  TensorMesh mesh;
  const auto core = [&](int a) { return std::size_t(counts.core[a]); };
  // The core is centred on the extent, so what rounding up adds is shared by both sides. With x
  // from 0 to 10, cell 3 and no padding, 4 cells span 12 km and x0 = 5 - 6 = -1; padding moves the
  // corner further out by its total width.
  mesh.x0 = 0.5 * (xmin + xmax) - 0.5 * double(core(0)) * layout.cell - pad_total;
  mesh.y0 = 0.5 * (ymin + ymax) - 0.5 * double(core(1)) * layout.cell - pad_total;
  mesh.z0 = 0;
  auto axis = [&](std::size_t cells, bool both_sides) {
    // The padding is reversed on the near side so that widths shrink towards the core; for depth
    // the range is empty. With cell 1, factor 2 and 2 padding cells, a core of 3 gives 4, 2, 1, 1,
    // 1, 2, 4 across and 1, 1, 1, 2, 4 down.
    std::vector<double> w(both_sides ? pad.rbegin() : pad.rend(), pad.rend());
    w.insert(w.end(), cells, layout.cell);
    w.insert(w.end(), pad.begin(), pad.end());
    return w;
  };
  mesh.dx = axis(core(0), true);
  mesh.dy = axis(core(1), true);
  mesh.dz = axis(core(2), false);
  return mesh;
}

std::string padded_mesh_problem(double xmin, double xmax, double ymin, double ymax,
                                const PaddedMeshLayout& layout) {
  const PaddedCounts counts = padded_counts(xmin, xmax, ymin, ymax, layout);
  // Returning here keeps padded_mesh below from throwing, as it repeats the same count on the same
  // arguments.
  if (!counts.problem.empty()) return counts.problem;
  // Within these counts the widths take at most a few megabytes: the faces are checked on
  // the mesh itself.
  return mesh_problem(padded_mesh(xmin, xmax, ymin, ymax, layout));
}

}  // namespace orvanta::model
