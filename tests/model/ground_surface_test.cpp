/*
 * Checks the ground surface in its three forms: triangulated from scattered points, interpolated
 * on a grid, and flat. A query gives an elevation together with a cover, which tells known ground
 * from a hole in the data and from places beyond it; without known ground the elevation is NaN.
 * Expected values come from sources independent of the surface, namely a brute-force search over
 * triangles and functions that the interpolation reproduces exactly. Input that spans no surface
 * must be refused with an exception.
 */
#include "model/ground_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using orvanta::model::ElevationGrid;
using orvanta::model::GridPosition;
using orvanta::model::GroundCover;
using orvanta::model::GroundPoint;
using orvanta::model::GroundPointsError;
using orvanta::model::GroundSurface;

// Draws n points in the square from 0 to 10 and takes their elevations from f. The fixed seed
// repeats the same points on every run, so a failure can be reproduced.
std::vector<GroundPoint> random_points(int n, unsigned seed, double (*f)(double, double)) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 10);
  std::vector<GroundPoint> points;
  for (int i = 0; i < n; ++i) {
    const double x = u(rng), y = u(rng);
    points.push_back({x, y, f(x, y)});
  }
  return points;
}

// A paraboloid, as the oracle below requires: the factor 0.01 only scales heights, up to 2 at the
// corner (10, 10), and leaves the choice of triangles unchanged.
double bowl(double x, double y) { return 0.01 * (x * x + y * y); }

// The Delaunay triangulation is the projection of the lower convex hull of the points lifted
// onto a paraboloid, so its linear interpolant of the paraboloid is, at every point of the
// hull, the smallest interpolant of any triangle of the points that holds it: an oracle of both
// the triangulation and the search for the triangle under a point.
double lower_hull_of_bowl(const std::vector<GroundPoint>& p, double x, double y) {
  // Stays infinite when no triangle holds the point, which is how the caller learns that it lies
  // outside the hull.
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < p.size(); ++i)
    for (std::size_t j = i + 1; j < p.size(); ++j)
      for (std::size_t k = j + 1; k < p.size(); ++k) {
        // Twice the signed area of the triangle. Dividing by it makes a, b and c the weights of
        // the corners i, j and k: at corner i itself a is 1 and b and c are 0.
        const double det =
            (p[j].y - p[k].y) * (p[i].x - p[k].x) + (p[k].x - p[j].x) * (p[i].y - p[k].y);
        const double a =
            ((p[j].y - p[k].y) * (x - p[k].x) + (p[k].x - p[j].x) * (y - p[k].y)) / det;
        const double b =
            ((p[k].y - p[i].y) * (x - p[k].x) + (p[i].x - p[k].x) * (y - p[k].y)) / det;
        const double c = 1 - a - b;
        // A negative weight means the point is outside this triangle. The small margin keeps
        // points on an edge, where rounding may leave a weight just below 0.
        if (a < -1e-12 || b < -1e-12 || c < -1e-12) continue;
        best = std::min(best, a * p[i].elevation + b * p[j].elevation + c * p[k].elevation);
      }
  return best;
}

TEST(TriangulatedGround, InterpolatesOnTheDelaunayTrianglesAndFindsTheRightOne) {
  // Forty points keep the oracle affordable: they form 9880 triangles, all of them tried for each
  // of the 300 queries.
  const auto points = random_points(40, 11, bowl);
  const GroundSurface surface = GroundSurface::triangulated(points, "test");
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 10);
  int inside = 0;
  for (int q = 0; q < 300; ++q) {
    const double x = u(rng), y = u(rng);
    const double expected = lower_hull_of_bowl(points, x, y);
    const auto sample = surface.at(x, y);
    if (std::isinf(expected)) {  // outside the hull
      EXPECT_EQ(sample.cover, GroundCover::beyond) << x << ", " << y;
      EXPECT_TRUE(std::isnan(sample.elevation));
      continue;
    }
    ++inside;
    ASSERT_EQ(sample.cover, GroundCover::known) << x << ", " << y;
    EXPECT_NEAR(sample.elevation, expected, 1e-12) << x << ", " << y;
  }
  // Guards against a test that passes because nearly all queries fell outside the hull and no
  // elevation was compared.
  EXPECT_GT(inside, 200);
  // At a data point the surface must return that point's own elevation, whichever of the triangles
  // meeting there is found.
  for (const auto& p : points) EXPECT_NEAR(surface.elevation(p.x, p.y), p.elevation, 1e-14);
}

TEST(TriangulatedGround, PlaneIsReproducedFarFromTheOriginAndAtAnyScale) {
  // UTM-like eastings and northings in km, and the same survey shrunk and blown up.
  for (const double scale : {1e-3, 1.0, 1e3}) {
    const double x0 = 500 * scale, y0 = 7000 * scale;
    // Dividing by the scale keeps the elevations between -0.2 and 0.5 at every scale, so one
    // tolerance serves all three and only the horizontal coordinates change in size.
    auto plane = [&](double x, double y) {
      return 0.3 + 0.02 * (x - x0) / scale - 0.05 * (y - y0) / scale;
    };
    std::vector<GroundPoint> points;
    // Only x and y of these points are used; the bowl's elevations are replaced by those of the
    // plane.
    for (const auto& p : random_points(200, 5, bowl))
      points.push_back(
          {x0 + p.x * scale, y0 + p.y * scale, plane(x0 + p.x * scale, y0 + p.y * scale)});
    const GroundSurface surface = GroundSurface::triangulated(points, "plane");
    for (double f : {0.3, 0.5, 0.7}) {
      // Places on a diagonal of the square, well within the hull. For f = 0.3 the offsets are 3
      // and 7 times the scale, and the plane gives 0.3 + 0.06 - 0.35 = 0.01.
      const double x = x0 + f * 10 * scale, y = y0 + (1 - f) * 10 * scale;
      EXPECT_NEAR(surface.elevation(x, y), plane(x, y), 1e-11) << scale;
    }
    // All points have x of at least x0, so a place one scale unit to the west is outside the hull.
    EXPECT_EQ(surface.at(x0 - scale, y0).cover, GroundCover::beyond);
  }
}

TEST(TriangulatedGround, PointsThatSpanNoSurfaceAreRefused) {
  const struct {
    const char* what;
    std::vector<GroundPoint> points;
    // Indices into the points given, so that a caller can name the culprits: both for two
    // elevations at one place, one for a value that is not finite, and kNone where no single point
    // is to blame. In the last case the x extent of 2e308 overflows a double although each
    // coordinate is finite.
    std::size_t first, second;
  } cases[] = {
      {"two points", {{0, 0, 1}, {1, 0, 1}}, GroundPointsError::kNone, GroundPointsError::kNone},
      {"a line",
       {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 2}},
       GroundPointsError::kNone,
       GroundPointsError::kNone},
      {"one place, two elevations", {{0, 0, 1}, {1, 0, 1}, {0, 1, 2}, {1, 0, 1.5}}, 1, 3},
      {"not finite", {{0, 0, 1}, {1, 0, NAN}, {0, 1, 2}}, 1, GroundPointsError::kNone},
      {"too far apart",
       {{-1e308, 0, 1}, {1e308, 0, 1}, {0, 1, 2}},
       GroundPointsError::kNone,
       GroundPointsError::kNone},
  };
  for (const auto& c : cases) {
    try {
      GroundSurface::triangulated(c.points, "bad");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const GroundPointsError& e) {
      EXPECT_EQ(e.first, c.first) << c.what;
      EXPECT_EQ(e.second, c.second) << c.what;
    }
  }
  // The same point twice is one point.
  const GroundSurface twice =
      GroundSurface::triangulated({{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 0, 2}}, "repeat");
  // The repeated point leaves one triangle, whose elevation rises by 1 along x and by 2 along y,
  // giving 1.75 here.
  EXPECT_NEAR(twice.elevation(0.25, 0.25), 1 + 0.25 * 1 + 0.25 * 2, 1e-15);
}

// Node (i, j) of the grid at (i, j) of the plane itself.
std::optional<GridPosition> identity(double x, double y) { return GridPosition{x, y}; }

TEST(GriddedGround, BilinearBetweenNodesHolesAroundMissingValuesAndNothingBeyond) {
  // 3 x 3 nodes of f = 1 + 2u + 3v + 4uv, exact under bilinear interpolation; the node (2, 2)
  // holds no value, which spoils the cell around it but not its neighbours (1, 1) and (2, 1).
  ElevationGrid grid{3, 3, {}};
  // Rows of constant j follow one another with i running fastest, so node (i, j) is at index 3 * j
  // + i and the node (2, 2) is at 8.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) grid.elevation.push_back(1 + 2 * i + 3 * j + 4 * i * j);
  grid.elevation[8] = NAN;
  const GroundSurface surface = GroundSurface::gridded(grid, identity, "grid");
  auto f = [](double u, double v) { return 1 + 2 * u + 3 * v + 4 * u * v; };
  // Node (2, 1) is a corner of the spoilt cell but has a value of its own, so it is known. Halfway
  // from it to (2, 2), at (2, 1.5), the missing value is needed and the result is a hole. A
  // position that is NaN counts as beyond, not as a hole.
  const struct {
    double u, v;
    GroundCover cover;
  } cases[] = {
      {0, 0, GroundCover::known},      {0.5, 0.5, GroundCover::known},
      {0.3, 1.7, GroundCover::known},  {1, 1, GroundCover::known},
      {2, 0, GroundCover::known},      {0, 2, GroundCover::known},
      {2, 1, GroundCover::known},      {1.5, 1.5, GroundCover::hole},
      {2, 1.5, GroundCover::hole},     {1.5, 2, GroundCover::hole},
      {-0.01, 1, GroundCover::beyond}, {1, 2.01, GroundCover::beyond},
      {NAN, 1, GroundCover::beyond},
  };
  for (const auto& c : cases) {
    const auto sample = surface.at(c.u, c.v);
    EXPECT_EQ(sample.cover, c.cover) << c.u << ", " << c.v;
    if (c.cover == GroundCover::known)
      EXPECT_NEAR(sample.elevation, f(c.u, c.v), 1e-14);
    else
      EXPECT_TRUE(std::isnan(sample.elevation));
  }
  // A mapping that finds no grid position for a place puts it beyond the surface, even at (1, 1),
  // where the grid has a value.
  const GroundSurface nowhere = GroundSurface::gridded(
      grid, [](double, double) -> std::optional<GridPosition> { return std::nullopt; }, "none");
  EXPECT_EQ(nowhere.at(1, 1).cover, GroundCover::beyond);
  // Bilinear interpolation needs two nodes each way, and a single column encloses no cell.
  EXPECT_THROW(GroundSurface::gridded({1, 3, {1, 2, 3}}, identity, "one column"),
               std::invalid_argument);
}

TEST(FlatGround, OneElevationEverywhere) {
  const GroundSurface flat = GroundSurface::flat(-0.02, "lowest station");
  // Compared exactly and a million km out, since the flat surface has no edge and interpolates
  // nothing.
  EXPECT_EQ(flat.elevation(1e6, -1e6), -0.02);
  EXPECT_EQ(flat.at(0, 0).cover, GroundCover::known);
  EXPECT_EQ(flat.source(), "lowest station");
}

}  // namespace
