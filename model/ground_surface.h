// The ground surface over a survey: its elevation at any x, y of the mesh's frame.
//
// Frame and units: x, y in km in the mesh's frame (the stations' frame); elevation in km,
// positive up, above the datum. The datum is the mesh's z = 0 and z is depth growing downward,
// so ground of elevation e lies at z = -e: a mountain top at 1.5 km is z = -1.5, a valley floor
// 20 m below the datum is z = 0.02. Station files in UBC-GIF's layout (our z = -ELEV / 1000)
// follow the same rule.
//
// A surface is known only over its data: within the points' convex hull, or between the nodes
// of a raster that hold a value. Elsewhere it says why it is not known rather than guess.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanta::model {

struct GroundPoint {
  double x = 0, y = 0;   // km
  double elevation = 0;  // km above the datum
};

enum class GroundCover {
  known,
  beyond,  // outside the data: beyond the points' hull or the raster's edge
  hole,    // within a raster cell one of whose nodes holds no value (no data)
};

struct GroundSample {
  double elevation = std::numeric_limits<double>::quiet_NaN();  // km; NaN unless known
  GroundCover cover = GroundCover::beyond;
};

// Raster nodes, row after row: node (column i, row j) at elevation[j * columns + i], km, NaN
// where the raster holds no value.
struct ElevationGrid {
  int columns = 0, rows = 0;
  std::vector<double> elevation;
};

// Where a point of the mesh's frame falls among the nodes of a raster: node (i, j) lies at
// (column i, row j); nothing when the point has no place in the raster's frame (a projection
// that cannot reach it).
struct GridPosition {
  double column = 0, row = 0;
};
using GridLocator = std::function<std::optional<GridPosition>(double x, double y)>;

// Points that make no surface: fewer than three distinct ones, all on one line, or one position
// given two elevations (then `first` and `second` are their indices, from 0).
class GroundPointsError : public std::invalid_argument {
 public:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  explicit GroundPointsError(const std::string& what, std::size_t first_point = kNone,
                             std::size_t second_point = kNone)
      : std::invalid_argument(what), first(first_point), second(second_point) {}
  std::size_t first, second;
};

class GroundSurface {
 public:
  // How a surface answers; immutable once made, so that copies of a surface share it.
  class Shape {
   public:
    virtual ~Shape() = default;
    virtual GroundSample at(double x, double y) const = 0;
  };

  // Level ground at one elevation, known everywhere.
  static GroundSurface flat(double elevation, std::string source);
  // Linear on each triangle of the points' Delaunay triangulation, as the UBC-GIF codes and
  // SimPEG interpolate scattered topography; known within the points' convex hull. Exact
  // repeats of a point are one point. Throws GroundPointsError.
  static GroundSurface triangulated(std::vector<GroundPoint> points, std::string source);
  // Bilinear between the four raster nodes around the point, which `locate` finds; a hole
  // where one of them that has weight there holds no value. At least 2 x 2 nodes
  // (std::invalid_argument otherwise). `locate` must allow calls from several threads at once.
  static GroundSurface gridded(ElevationGrid grid, GridLocator locate, std::string source);

  GroundSample at(double x, double y) const { return shape_->at(x, y); }
  // km above the datum; NaN where the surface is not known.
  double elevation(double x, double y) const { return at(x, y).elevation; }
  // What the surface was made from, in words for a summary: "raster dem.tif (EPSG:32735)".
  const std::string& source() const { return source_; }

 private:
  GroundSurface(std::shared_ptr<const Shape> shape, std::string source)
      : shape_(std::move(shape)), source_(std::move(source)) {}
  std::shared_ptr<const Shape> shape_;
  std::string source_;
};

}  // namespace orvanta::model
