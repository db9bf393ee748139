// The surface through scattered points: linear on the triangles of their Delaunay
// triangulation (the project's own, contour/delaunay.h), found through a grid of buckets so
// that a query costs a few triangle tests however many points there are.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "contour/delaunay.h"
#include "model/ground_surface.h"

namespace orvanta::model {
namespace {

// A point on a shared edge may come out a few roundings outside both triangles; within this
// many units of barycentric weight it is inside.
constexpr double kEdgeTolerance = 1e-10;

struct Weights {
  double a = -1, b = -1, c = -1;
  double smallest() const { return std::min({a, b, c}); }
};

class TriangulatedGround final : public GroundSurface::Shape {
 public:
  TriangulatedGround(std::vector<GroundPoint> points,
                     std::vector<std::array<unsigned, 3>> triangles)
      : points_(std::move(points)), triangles_(std::move(triangles)) {
    index_triangles();
  }

  GroundSample at(double x, double y) const override {
    if (!(x >= x0_ && x <= x1_ && y >= y0_ && y <= y1_)) return {};
    const std::size_t bucket = bucket_of(x, y);
    const unsigned* best = nullptr;
    Weights best_weights;
    for (std::size_t k = first_[bucket]; k < first_[bucket + 1]; ++k) {
      const auto& t = triangles_[members_[k]];
      const Weights w = weights(t, x, y);
      if (w.smallest() > best_weights.smallest()) best_weights = w, best = t.data();
    }
    if (!best || best_weights.smallest() < -kEdgeTolerance) return {};
    const double e = best_weights.a * points_[best[0]].elevation +
                     best_weights.b * points_[best[1]].elevation +
                     best_weights.c * points_[best[2]].elevation;
    return {e, GroundCover::known};
  }

 private:
  // Barycentric weights of (x, y), differences taken from one corner so that coordinates far
  // from the origin (UTM eastings in km) keep their digits.
  Weights weights(const std::array<unsigned, 3>& t, double x, double y) const {
    const GroundPoint &p = points_[t[0]], &q = points_[t[1]], &r = points_[t[2]];
    const double det = (q.y - r.y) * (p.x - r.x) + (r.x - q.x) * (p.y - r.y);
    const double a = ((q.y - r.y) * (x - r.x) + (r.x - q.x) * (y - r.y)) / det;
    const double b = ((r.y - p.y) * (x - r.x) + (p.x - r.x) * (y - r.y)) / det;
    return {a, b, 1 - a - b};
  }

  std::size_t column_of(double x) const {
    return std::min(std::size_t(std::max(0.0, (x - x0_) / bucket_width_)), columns_ - 1);
  }
  std::size_t row_of(double y) const {
    return std::min(std::size_t(std::max(0.0, (y - y0_) / bucket_height_)), rows_ - 1);
  }
  std::size_t bucket_of(double x, double y) const { return row_of(y) * columns_ + column_of(x); }

  // Every triangle goes into each bucket its bounding box touches; the same rounding places the
  // queries, so a point inside a triangle always finds it in its own bucket.
  void index_triangles() {
    x0_ = y0_ = std::numeric_limits<double>::max();
    x1_ = y1_ = std::numeric_limits<double>::lowest();
    for (const auto& p : points_) {
      x0_ = std::min(x0_, p.x), x1_ = std::max(x1_, p.x);
      y0_ = std::min(y0_, p.y), y1_ = std::max(y1_, p.y);
    }
    const double side = std::ceil(std::sqrt(double(triangles_.size())));
    columns_ = rows_ = std::size_t(std::max(1.0, side));
    bucket_width_ = std::max((x1_ - x0_) / double(columns_), std::numeric_limits<double>::min());
    bucket_height_ = std::max((y1_ - y0_) / double(rows_), std::numeric_limits<double>::min());

    std::vector<std::array<std::size_t, 4>> spans(triangles_.size());  // columns, rows
    std::vector<std::size_t> count(columns_ * rows_ + 1, 0);
    for (std::size_t t = 0; t < triangles_.size(); ++t) {
      const auto& tri = triangles_[t];
      const auto [xa, xb] = std::minmax({points_[tri[0]].x, points_[tri[1]].x, points_[tri[2]].x});
      const auto [ya, yb] = std::minmax({points_[tri[0]].y, points_[tri[1]].y, points_[tri[2]].y});
      spans[t] = {column_of(xa), column_of(xb), row_of(ya), row_of(yb)};
      for (std::size_t r = spans[t][2]; r <= spans[t][3]; ++r)
        for (std::size_t c = spans[t][0]; c <= spans[t][1]; ++c) ++count[r * columns_ + c + 1];
    }
    std::partial_sum(count.begin(), count.end(), count.begin());
    first_ = count;
    members_.resize(first_.back());
    for (std::size_t t = 0; t < triangles_.size(); ++t)
      for (std::size_t r = spans[t][2]; r <= spans[t][3]; ++r)
        for (std::size_t c = spans[t][0]; c <= spans[t][1]; ++c)
          members_[count[r * columns_ + c]++] = t;
  }

  std::vector<GroundPoint> points_;
  std::vector<std::array<unsigned, 3>> triangles_;
  double x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0, bucket_width_ = 1, bucket_height_ = 1;
  std::size_t columns_ = 1, rows_ = 1;
  std::vector<std::size_t> first_;    // bucket b holds members_[first_[b] .. first_[b + 1])
  std::vector<std::size_t> members_;  // triangle indices
};

// Two points at one position with different elevations are a contradiction in the data that no
// triangulation can honour; the same point twice is harmless.
void refuse_repeated_positions(const std::vector<GroundPoint>& points) {
  std::vector<std::size_t> order(points.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::pair(points[a].x, points[a].y) < std::pair(points[b].x, points[b].y);
  });
  for (std::size_t k = 1; k < order.size(); ++k) {
    const GroundPoint &p = points[order[k - 1]], &q = points[order[k]];
    if (p.x == q.x && p.y == q.y && p.elevation != q.elevation)
      throw GroundPointsError("two points at one position with different elevations", order[k - 1],
                              order[k]);
  }
}

}  // namespace

GroundSurface GroundSurface::triangulated(std::vector<GroundPoint> points, std::string source) {
  for (std::size_t i = 0; i < points.size(); ++i)
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) ||
        !std::isfinite(points[i].elevation))
      throw GroundPointsError("a point that is not finite", i);
  refuse_repeated_positions(points);
  // Beyond this the bucket grid's widths would overflow; no survey comes near it.
  const auto by_x = [](const GroundPoint& a, const GroundPoint& b) { return a.x < b.x; };
  const auto by_y = [](const GroundPoint& a, const GroundPoint& b) { return a.y < b.y; };
  const auto [x_low, x_high] = std::minmax_element(points.begin(), points.end(), by_x);
  const auto [y_low, y_high] = std::minmax_element(points.begin(), points.end(), by_y);
  if (!points.empty() &&
      !(std::isfinite(x_high->x - x_low->x) && std::isfinite(y_high->y - y_low->y)))
    throw GroundPointsError("the points spread beyond the range of numbers");
  std::vector<double> x(points.size()), y(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) x[i] = points[i].x, y[i] = points[i].y;
  auto triangulation = contour::delaunay_triangulate(x, y, 0);
  if (triangulation.collinear)
    throw GroundPointsError("every point lies on one line: they span no surface");
  if (triangulation.triangles.empty())
    throw GroundPointsError("fewer than three distinct points: they span no surface");
  return {
      std::make_shared<TriangulatedGround>(std::move(points), std::move(triangulation.triangles)),
      std::move(source)};
}

}  // namespace orvanta::model
