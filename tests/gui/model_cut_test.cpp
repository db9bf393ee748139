// Slices and sections of a small model with unequal cell widths, and their place in a plot.
#include "gui/model_cut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvanta::gui {
namespace {

// 4 x 3 x 2 cells from (10, 20, 0): widths 1, 2, 3, 4 along x, 2, 1, 3 along y, 0.5 and 1.5 in
// depth. Every cell has its own density, 100 k + 10 j + i, but for one dense block of 300
// kg/m^3 at (2, 1, 1).
model::CubeModel known_model() {
  model::CubeModel m;
  m.mesh.x0 = 10, m.mesh.y0 = 20, m.mesh.z0 = 0;
  m.mesh.dx = {1, 2, 3, 4};
  m.mesh.dy = {2, 1, 3};
  m.mesh.dz = {0.5, 1.5};
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i) m.density.push_back(100.0 * k + 10 * j + i);
  m.density[m.mesh.cell_index(2, 1, 1)] = 300;
  return m;
}

// The density at a point of the model, found by walking the widths.
double density_at(const model::CubeModel& m, double x, double y, double z) {
  const auto index = [](double origin, const std::vector<double>& widths, double v) {
    for (std::size_t n = 0; n < widths.size(); origin += widths[n++])
      if (v >= origin && v < origin + widths[n]) return int(n);
    return -1;
  };
  const int i = index(10, {1, 2, 3, 4}, x), j = index(20, {2, 1, 3}, y),
            k = index(0, {0.5, 1.5}, z);
  if (i < 0 || j < 0 || k < 0) return std::numeric_limits<double>::quiet_NaN();
  return m.density[std::size_t((k * 3 + j) * 4 + i)];
}

struct CutCase {
  CutKind kind;
  int position;
  int cells;
  double at;  // the cut's place on the axis it crosses: a depth, a y or an x inside it
  std::array<double, 4> extent;
  std::array<double, 2> span;
};

TEST(ModelCut, CellsCarryTheDensityOfTheModelAtTheirPlace) {
  const model::CubeModel m = known_model();
  const CutCase cases[] = {
      {CutKind::horizontal, 1, 12, 1.0, {10, 20, 20, 26}, {0.5, 2}},
      {CutKind::along_x, 1, 8, 22.5, {10, 20, 0, 2}, {22, 23}},
      {CutKind::along_y, 2, 6, 14.5, {20, 26, 0, 2}, {13, 16}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(int(c.kind));
    const ModelCut cut = model_cut(m, c.kind, c.position);
    ASSERT_EQ(int(cut.cells.size()), c.cells);
    EXPECT_EQ((std::array<double, 4>{cut.u_lo, cut.u_hi, cut.v_lo, cut.v_hi}), c.extent);
    EXPECT_EQ(cut_span(m.mesh, c.kind, c.position), c.span);
    double area = 0;
    int dense = 0;
    for (const CutCell& cell : cut.cells) {
      const double u = (cell.u0 + cell.u1) / 2, v = (cell.v0 + cell.v1) / 2;
      const double want = c.kind == CutKind::horizontal ? density_at(m, u, v, c.at)
                          : c.kind == CutKind::along_x  ? density_at(m, u, c.at, v)
                                                        : density_at(m, c.at, u, v);
      EXPECT_EQ(cell.density, want) << u << ", " << v;
      area += (cell.u1 - cell.u0) * (cell.v1 - cell.v0);
      dense += cell.density == 300;
    }
    EXPECT_DOUBLE_EQ(area, (cut.u_hi - cut.u_lo) * (cut.v_hi - cut.v_lo));  // no gap, no overlap
    EXPECT_EQ(dense, 1);  // every cut here passes through the block
  }
  EXPECT_EQ(cut_count(m.mesh, CutKind::horizontal), 2);
  EXPECT_EQ(cut_count(m.mesh, CutKind::along_x), 3);
  EXPECT_EQ(cut_count(m.mesh, CutKind::along_y), 4);
}

TEST(ModelCut, PositionsOutsideTheMeshAreHeldToItsEdgeAndEmptyModelsGiveNoCells) {
  const model::CubeModel m = known_model();
  EXPECT_EQ(model_cut(m, CutKind::along_y, -3).cells[0].density, 0);
  EXPECT_EQ(model_cut(m, CutKind::along_y, 9).cells[0].density, 3);
  EXPECT_EQ(cut_span(m.mesh, CutKind::horizontal, 7), (std::array<double, 2>{0.5, 2}));
  EXPECT_TRUE(model_cut(model::CubeModel{}, CutKind::horizontal, 0).cells.empty());
  EXPECT_FALSE(density_limits(model::CubeModel{}));
  EXPECT_EQ(density_limits(m), (std::array<double, 2>{0, 300}));
}

TEST(ModelCut, SliceKeepsItsProportionsNorthUpAndSectionsFillTheRoomDepthDown) {
  const model::CubeModel m = known_model();
  // The slice is 10 km by 6: 40 pixels a km in a room of 400 x 300, centred.
  const ModelCut slice = model_cut(m, CutKind::horizontal, 1);
  const CutPlacement flat(slice, CutKind::horizontal, {50, 10, 400, 300});
  EXPECT_EQ(flat.area(), (PixelBox{50, 40, 400, 240}));
  // The dense block, x 13 .. 16 and y 22 .. 23: 40 px a km from x 10 and down from y 26.
  EXPECT_EQ(flat.cell_box({13, 16, 22, 23, 0}), (PixelBox{50 + 120, 40 + 120, 120, 40}));

  const ModelCut section = model_cut(m, CutKind::along_x, 1);
  const CutPlacement upright(section, CutKind::along_x, {50, 10, 400, 300});
  EXPECT_EQ(upright.area(), (PixelBox{50, 10, 400, 300}));
  // Depth 0.5 .. 2 of 2 km is the lower three quarters of the room; x 13 .. 16 of 10 km.
  EXPECT_EQ(upright.cell_box({13, 16, 0.5, 2, 0}), (PixelBox{50 + 120, 10 + 75, 120, 225}));

  // Neighbours share their edges: the cells tile the area exactly.
  for (const auto& [cut, place] : {std::pair{&slice, &flat}, std::pair{&section, &upright}}) {
    long covered = 0;
    for (const CutCell& c : cut->cells) {
      const PixelBox b = place->cell_box(c);
      covered += long(b.w) * b.h;
    }
    EXPECT_EQ(covered, long(place->area().w) * place->area().h);
  }
}

}  // namespace
}  // namespace orvanta::gui
