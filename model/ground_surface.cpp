#include "model/ground_surface.h"

#include <algorithm>
#include <cmath>

namespace orvanta::model {
namespace {

class FlatGround final : public GroundSurface::Shape {
 public:
  explicit FlatGround(double elevation) : elevation_(elevation) {}
  GroundSample at(double, double) const override { return {elevation_, GroundCover::known}; }

 private:
  double elevation_;
};

// A point this close to a node line, in node spacings, is on it: the rounding of a projection
// there and back must not decide whether the raster covers it or a hole reaches it.
constexpr double kNodeTolerance = 1e-9;

class GriddedGround final : public GroundSurface::Shape {
 public:
  GriddedGround(ElevationGrid grid, GridLocator locate)
      : grid_(std::move(grid)), locate_(std::move(locate)) {}

  GroundSample at(double x, double y) const override {
    auto p = locate_(x, y);
    const double last_column = grid_.columns - 1, last_row = grid_.rows - 1;
    // Negated comparisons, so that a NaN position is beyond too.
    if (!p || !(p->column >= -kNodeTolerance && p->column <= last_column + kNodeTolerance &&
                p->row >= -kNodeTolerance && p->row <= last_row + kNodeTolerance))
      return {};
    p->column = std::clamp(p->column, 0.0, last_column);
    p->row = std::clamp(p->row, 0.0, last_row);
    // The cell whose lower-left node is (i, j); a point on the last node line takes the cell
    // before it.
    const int i = std::min(static_cast<int>(p->column), grid_.columns - 2);
    const int j = std::min(static_cast<int>(p->row), grid_.rows - 2);
    const auto snap = [](double t) {
      return t < kNodeTolerance ? 0 : t > 1 - kNodeTolerance ? 1 : t;
    };
    const double u = snap(p->column - i), v = snap(p->row - j);
    // A node without a value makes a hole only where it has weight: a point on a node or on the
    // edge between two nodes that hold values is known.
    const double weight[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
    const double z[4] = {node(i, j), node(i + 1, j), node(i, j + 1), node(i + 1, j + 1)};
    double e = 0;
    for (int n = 0; n < 4; ++n) {
      if (weight[n] == 0) continue;
      if (std::isnan(z[n])) return {std::nan(""), GroundCover::hole};
      e += weight[n] * z[n];
    }
    return {e, GroundCover::known};
  }

 private:
  double node(int i, int j) const {
    return grid_.elevation[std::size_t(j) * std::size_t(grid_.columns) + std::size_t(i)];
  }
  ElevationGrid grid_;
  GridLocator locate_;
};

}  // namespace

GroundSurface GroundSurface::flat(double elevation, std::string source) {
  return {std::make_shared<FlatGround>(elevation), std::move(source)};
}

GroundSurface GroundSurface::gridded(ElevationGrid grid, GridLocator locate, std::string source) {
  if (grid.columns < 2 || grid.rows < 2 ||
      grid.elevation.size() != std::size_t(grid.columns) * std::size_t(grid.rows))
    throw std::invalid_argument("a gridded surface needs at least 2 x 2 nodes, each with a slot");
  return {std::make_shared<GriddedGround>(std::move(grid), std::move(locate)), std::move(source)};
}

}  // namespace orvanta::model
