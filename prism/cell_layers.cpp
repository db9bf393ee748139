#include "cell_layers.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>
#include <cstring>
#endif

namespace orvanta::prism {
namespace {

inline double xy_difference(const double* lo, const double* hi, std::size_t m) {
  return (hi[m + 1] - hi[m]) - (lo[m + 1] - lo[m]);
}

template <typename T>
void stored_cell_rows(const double* terms, CellLayerShape s, double scale, double* xy, T* out) {
  for (std::size_t l = 0; l < s.ny; ++l, terms += s.stride, xy += s.nx, out += s.nx)
    for (std::size_t m = 0; m < s.nx; ++m) {
      const double d = xy_difference(terms, terms + s.stride, m);
      out[m] = static_cast<T>((d - xy[m]) * scale);
      xy[m] = d;
    }
}

#if defined(__x86_64__)

void stream(double* p, double v) {
  long long bits;
  std::memcpy(&bits, &v, sizeof bits);
  _mm_stream_si64(reinterpret_cast<long long*>(p), bits);
}

void stream(float* p, double v) {
  const float rounded = static_cast<float>(v);
  int bits;
  std::memcpy(&bits, &rounded, sizeof bits);
  _mm_stream_si32(reinterpret_cast<int*>(p), bits);
}

[[gnu::target("avx2")]] void stream(double* p, __m256d v) { _mm256_stream_pd(p, v); }

[[gnu::target("avx2")]] void stream(float* p, __m256d v) { _mm_stream_ps(p, _mm256_cvtpd_ps(v)); }

// Four cells at a time where their place in out is aligned for a vector store, one at a time
// before and after.
template <typename T>
[[gnu::target("avx2")]] void streamed_cell_rows(const double* terms, CellLayerShape s, double scale,
                                                double* xy, T* out) {
  constexpr std::uintptr_t kVectorBytes = 4 * sizeof(T);
  const __m256d vector_scale = _mm256_set1_pd(scale);
  for (std::size_t l = 0; l < s.ny; ++l, terms += s.stride, xy += s.nx, out += s.nx) {
    const double *lo = terms, *hi = terms + s.stride;
    auto one_cell = [&](std::size_t m) {
      const double d = xy_difference(lo, hi, m);
      stream(out + m, (d - xy[m]) * scale);
      xy[m] = d;
    };
    std::size_t m = 0;
    for (; m < s.nx && reinterpret_cast<std::uintptr_t>(out + m) % kVectorBytes != 0; ++m)
      one_cell(m);
    for (; m + 4 <= s.nx; m += 4) {
      const __m256d d =
          _mm256_sub_pd(_mm256_sub_pd(_mm256_loadu_pd(hi + m + 1), _mm256_loadu_pd(hi + m)),
                        _mm256_sub_pd(_mm256_loadu_pd(lo + m + 1), _mm256_loadu_pd(lo + m)));
      stream(out + m, _mm256_mul_pd(_mm256_sub_pd(d, _mm256_loadu_pd(xy + m)), vector_scale));
      _mm256_storeu_pd(xy + m, d);
    }
    for (; m < s.nx; ++m) one_cell(m);
  }
  // Streaming stores are not ordered with the others: whoever reads the row next sees it whole.
  _mm_sfence();
}

template <typename T>
void cell_rows(const double* terms, CellLayerShape shape, double scale, double* xy, T* out) {
  if (__builtin_cpu_supports("avx2"))
    streamed_cell_rows(terms, shape, scale, xy, out);
  else
    stored_cell_rows(terms, shape, scale, xy, out);
}

#else

template <typename T>
void cell_rows(const double* terms, CellLayerShape shape, double scale, double* xy, T* out) {
  stored_cell_rows(terms, shape, scale, xy, out);
}

#endif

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
