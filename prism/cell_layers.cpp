/*
 * Differences corner terms into cell values while storing only one depth of intermediate results:
 * first_xy_differences fills xy from the top depth, then cell_layer runs once per deeper depth, in
 * order and on the same xy.
 */
#include "cell_layers.h"

#include "vector_math.h"

namespace orvanta::prism {
namespace {

// Reads one node past m, so nx cells need nx + 1 nodes on a line, and ny rows need ny + 1 lines.
inline double xy_difference(const double* lo, const double* hi, std::size_t m) {
  return (hi[m + 1] - hi[m]) - (lo[m + 1] - lo[m]);
}

template <typename T>
ORVANTA_VECTOR_CLONES void cell_rows(const double* terms, CellLayerShape s, double scale,
                                     double* xy, T* out) {
  for (std::size_t l = 0; l < s.ny; ++l, terms += s.stride, xy += s.nx, out += s.nx)
    for (std::size_t m = 0; m < s.nx; ++m) {
      const double d = xy_difference(terms, terms + s.stride, m);
      // xy[m] must be read before d replaces it, or each cell would come out zero.
      out[m] = static_cast<T>((d - xy[m]) * scale);
      xy[m] = d;
    }
}

}  // namespace

void first_xy_differences(const double* terms, CellLayerShape s, double* xy) {
  for (std::size_t l = 0; l < s.ny; ++l, terms += s.stride, xy += s.nx)
    for (std::size_t m = 0; m < s.nx; ++m) xy[m] = xy_difference(terms, terms + s.stride, m);
}

void cell_layer(const double* terms, CellLayerShape shape, double scale, double* xy, double* out) {
  cell_rows(terms, shape, scale, xy, out);
}

void cell_layer(const double* terms, CellLayerShape shape, double scale, double* xy, float* out) {
  cell_rows(terms, shape, scale, xy, out);
}

}  // namespace orvanta::prism
