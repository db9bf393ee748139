#include "inversion/wavelet_transform.h"

#include <algorithm>

namespace orvanta::inversion {
namespace {

constexpr double kHalfRoot2 = 0.70710678118654752440;

// One axis seen as `lines` independent blocks of `count` x `width` values: element k of a line
// is the `width` contiguous values at k * width, so that the y and z axes are transformed whole
// rows and planes at a time, in the order memory holds them.
struct AxisView {
  std::size_t lines, count, width;
};

void forward_level(const double* in, double* out, std::size_t length, std::size_t width) {
  const std::size_t pairs = length / 2, scaling = (length + 1) / 2;
  for (std::size_t k = 0; k < pairs; ++k) {
    const double* a = in + 2 * k * width;
    const double* b = a + width;
    double* s = out + k * width;
    double* d = out + (scaling + k) * width;
    for (std::size_t w = 0; w < width; ++w) {
      s[w] = (a[w] + b[w]) * kHalfRoot2;
      d[w] = (a[w] - b[w]) * kHalfRoot2;
    }
  }
  if (length % 2) std::copy_n(in + (length - 1) * width, width, out + pairs * width);
}

void inverse_level(const double* in, double* out, std::size_t length, std::size_t width) {
  const std::size_t pairs = length / 2, scaling = (length + 1) / 2;
  for (std::size_t k = 0; k < pairs; ++k) {
    const double* s = in + k * width;
    const double* d = in + (scaling + k) * width;
    double* a = out + 2 * k * width;
    double* b = a + width;
    for (std::size_t w = 0; w < width; ++w) {
      a[w] = (s[w] + d[w]) * kHalfRoot2;
      b[w] = (s[w] - d[w]) * kHalfRoot2;
    }
  }
  if (length % 2) std::copy_n(in + pairs * width, width, out + (length - 1) * width);
}

// The level lengths along an axis of n values, finest first: n, ceil(n / 2), ... down to 2.
int level_lengths(std::size_t n, std::size_t (&lengths)[64]) {
  int levels = 0;
  for (std::size_t length = n; length > 1; length = (length + 1) / 2) lengths[levels++] = length;
  return levels;
}

void transform_axis(const AxisView& axis, double* values, double* scratch, bool inverse) {
  std::size_t lengths[64];
  const int levels = level_lengths(axis.count, lengths);
  const std::size_t line_size = axis.count * axis.width;
  for (std::size_t line = 0; line < axis.lines; ++line) {
    double* v = values + line * line_size;
    for (int i = 0; i < levels; ++i) {
      const std::size_t length = lengths[inverse ? levels - 1 - i : i];
      if (inverse)
        inverse_level(v, scratch, length, axis.width);
      else
        forward_level(v, scratch, length, axis.width);
      std::copy_n(scratch, length * axis.width, v);
    }
  }
}

}  // namespace

WaveletTransform::WaveletTransform(std::size_t nx, std::size_t ny, std::size_t nz)
    : nx_(nx), ny_(ny), nz_(nz) {}

void WaveletTransform::forward(std::span<double> values, std::span<double> scratch) const {
  transform_axis({ny_ * nz_, nx_, 1}, values.data(), scratch.data(), false);
  transform_axis({nz_, ny_, nx_}, values.data(), scratch.data(), false);
  transform_axis({1, nz_, nx_ * ny_}, values.data(), scratch.data(), false);
}

void WaveletTransform::inverse(std::span<double> values, std::span<double> scratch) const {
  transform_axis({1, nz_, nx_ * ny_}, values.data(), scratch.data(), true);
  transform_axis({nz_, ny_, nx_}, values.data(), scratch.data(), true);
  transform_axis({ny_ * nz_, nx_, 1}, values.data(), scratch.data(), true);
}

}  // namespace orvanta::inversion
