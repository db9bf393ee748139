// The arithmetic of the block view of a cube model, kept apart from the toolkit so that it can
// be tested without a display: the model's extents and density range, the density class and
// colour of a cube, where its faces are drawn, the axis arrows, and the numbers and texts of
// the density legend.
//
// The model matrix is fl_isomesh::data_shifted of a matrix of cube corners: columns x, y, z
// (depth, positive downwards) and density, each less its smallest value, so the smallest
// density is 0 and the largest coordinates are the model's extents. Rows come in groups of 8
// per cube: the top face's four corners in polygon order, then the bottom face's four.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "contour_view.h"
#include "tmatrix.h"

namespace orvanta::contour {

inline constexpr int kDensityClasses = 11;
inline constexpr unsigned kCornersPerCube = 8;

using Rgb8 = std::array<std::uint8_t, 3>;
// Blue for the lowest densities through green and yellow to dark red for the highest.
extern const std::array<Rgb8, kDensityClasses> kDensityColours;

struct ModelFrame {
  double dens_min = 0, dens_max = 0;  // over the densities that are numbers; 0 without any
  double x_max = 0, y_max = 0, z_max = 0;
  double scale = 0;        // the longest extent; every length is divided by it
  double class_width = 0;  // (dens_max - dens_min) / 11

  // A model without extent (no rows, or every corner at one place) has nothing to draw and
  // nothing to divide its lengths by.
  bool drawable() const { return scale > 0; }
};

// Extents and density range of a model matrix of at least 4 columns. Values that are not
// numbers take no part.
ModelFrame model_frame(const TMatrix<double>& model);

// Class 0 .. 10 of density d: class k holds [dens_min + k c, dens_min + (k + 1) c), class 10
// [dens_min + 10 c, dens_max]. A density on a class limit belongs to the upper class; with
// all densities equal (c = 0) every cube is class 10. Empty for a density in no class, which
// only a value that is not a number can be.
std::optional<int> density_class(double d, const ModelFrame& f);
// The class of density d in a model whose densities span lo .. hi, as the block view finds it
// from densities measured from the smallest.
std::optional<int> density_class_between(double d, double lo, double hi);

// Where a corner (x, y, depth) of a cube face is drawn: lengths divided by the scale, depth
// times the exaggeration along -z of the scene, pulled 0.0001 towards the inside of the cube
// (down for a top face, up for a bottom face) so that touching faces of stacked cubes never
// share a plane. Empty when a coordinate is not a number.
std::optional<Vec3> model_vertex(double x, double y, double z, const ModelFrame& f,
                                 float exaggeration, bool top_face);

// One axis arrow beyond the far side of the model: its shaft and the two lines of its head.
struct AxisArrow {
  std::array<Vec3, 2> shaft;
  std::array<Vec3, 4> head;
};
// The x (east), y (north) and z (depth) arrows for extents xr, yr, zr already divided by the
// scale; the z arrow ignores the exaggeration.
std::array<AxisArrow, 3> axis_arrows(double xr, double yr, double zr);

// Density legend: swatch k (0 .. 10) spans x from 0.09 k - 0.5 over 0.09, y 0.55 .. 0.6.
inline constexpr double kSwatchWidth = 0.09, kSwatchLeft = -0.5;
inline constexpr double kSwatchBottom = 0.55, kSwatchTop = 0.6;
inline constexpr double kLegendTextY = 0.53;
double swatch_left(int k);

// Label text; it ends in a newline, which gl_draw shows as nothing.
std::string extent_label_text(double x_max, double y_max);  // "%3.1f, %3.1f, 0\n"

// Where the block view puts a model in its panel: a vertex q of the scene (as model_vertex and
// axis_arrows place it) is drawn at scale (q - centre), and then through the view's zoom,
// rotation and pan. The default leaves the scene as it is.
struct ModelFit {
  double scale = 1;
  Vec3 centre{};
};

// The eye coordinates of scene point p: pan + R_y(rot_y) R_x(-rot_x) zoom p, as the widget
// draws it.
Vec3 eye_point(const Vec3& p, const ViewPose& pose);

// The pixels of the widest and tallest label of the block view (axis names, origin, extents).
struct LabelBox {
  double width_px = 0, height_px = 0;
};

// The fit that shows the whole model - its block, the axis arrows and their labels - as large
// as a w x h panel allows at the given pose, centred, with a few pixels to spare at each edge
// and below the density legend at the top. A model without extent, or a panel too small for
// the labels, keeps the default.
ModelFit fit_model_to_panel(const ModelFrame& f, float exaggeration, const ViewPose& pose, int w,
                            int h, const LabelBox& labels);
inline constexpr double kFitMarginPx = 6;

}  // namespace orvanta::contour
