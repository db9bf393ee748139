// An orthonormal 3-D Haar wavelet transform over the cells of a tensor mesh, of any number of
// cells along each axis. A sensitivity row is smooth over most of the mesh, so its transform
// has a few large coefficients and many small ones that can be dropped (Li & Oldenburg 2003).
//
// Along one axis, each level turns neighbouring pairs (a, b) into (a + b) / sqrt 2 and
// (a - b) / sqrt 2, scaling values first; an odd value left over at the end of a level passes
// unchanged to the next. Every step is a rotation or the identity, so the transform keeps dot
// products, (H u) . (H v) = u . v, and its inverse is its transpose. The axes are transformed one
// after another over all their levels.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace orvanta::inversion {

class WaveletTransform {
 public:
  // Cells numbered x fastest, then y, then z, as in model::TensorMesh.
  WaveletTransform(std::size_t nx, std::size_t ny, std::size_t nz);

  std::size_t size() const { return nx_ * ny_ * nz_; }
  // In place; `values` and `scratch` hold size() numbers each (the scratch is the caller's so
  // that a loop over many rows allocates nothing).
  void forward(std::span<double> values, std::span<double> scratch) const;
  void inverse(std::span<double> values, std::span<double> scratch) const;

 private:
  std::size_t nx_, ny_, nz_;
};

}  // namespace orvanta::inversion
