// Built without loop vectorisation (prism/CMakeLists.txt): the compiler must not turn the
// scalar calls below into vector ones, which round differently.
#include "corner_term_calls.h"

#include "four_lane_math.h"
#include "prism_corner.h"

namespace orvanta::prism {

void corner_terms_scalar(const NodeLayer& layer, double* terms, std::size_t stride) {
  for (std::size_t l = 0; l < layer.y.size(); ++l)
    for (std::size_t m = 0; m < layer.nodes; ++m)
      terms[l * stride + m] = corner_term(layer.x[m], layer.y[l], layer.z);
}

#if ORVANTA_VECTOR_MATH

bool four_lane_calls_available() { return __builtin_cpu_supports("avx2"); }

// Four lanes of corner_term, operation for operation, so that every lane keeps the bits of the
// compiler's vector loop over corner_term. Where corner_term computes two alternatives and
// keeps one, and the choice is the same in all four lanes, the other one, often a division, is
// left out.
namespace {

constexpr std::size_t kCacheLine = 64;

// The arguments of the three vector calls for four nodes.
struct CallArguments {
  __m256d atan, x_log, y_log;
};

// What every vector of one line shares.
struct LineConstants {
  __m256d y, yy, zz, yy_zz, z;
  bool y_ahead;
};

[[gnu::target("avx2")]] inline LineConstants line_constants(double y, double z) {
  return {_mm256_set1_pd(y),     _mm256_set1_pd(y * y),
          _mm256_set1_pd(z * z), _mm256_set1_pd(y * y + z * z),
          _mm256_set1_pd(z),     y >= 0};
}

[[gnu::target("avx2")]] inline CallArguments call_arguments(const LineConstants& c, __m256d x,
                                                            __m256d xx) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(xx, c.yy), c.zz));
  CallArguments a;
  a.atan = _mm256_div_pd(_mm256_mul_pd(x, c.y), _mm256_mul_pd(c.z, r));
  // coefficient_times_log(x, y, r, xx + zz): y is that of the whole line.
  a.x_log = c.y_ahead ? _mm256_add_pd(r, c.y)
                      : _mm256_div_pd(_mm256_add_pd(xx, c.zz), _mm256_sub_pd(r, c.y));
  // coefficient_times_log(y, x, r, yy + zz): nodes on one side of the station come in runs.
  const __m256d x_ahead = _mm256_cmp_pd(x, zero, _CMP_GE_OQ);
  const int ahead_lanes = _mm256_movemask_pd(x_ahead);
  if (ahead_lanes == 0xF) {
    a.y_log = _mm256_add_pd(r, x);
  } else {
    const __m256d behind = _mm256_div_pd(c.yy_zz, _mm256_sub_pd(r, x));
    a.y_log = ahead_lanes == 0 ? behind : _mm256_blendv_pd(behind, _mm256_add_pd(r, x), x_ahead);
  }
  return a;
}

// kNodePlanes: the station may lie in a plane of nodes (z == 0, y == 0 or x == 0), where
// corner_term replaces a product by its limit, zero.
template <bool kNodePlanes>
[[gnu::target("avx2")]] inline __m256d combine_calls(const LineConstants& c, __m256d x,
                                                     const CallArguments& a) {
  const __m256d zero = _mm256_setzero_pd();
  __m256d depth = _mm256_mul_pd(c.z, _ZGVdN4v_atan(a.atan));
  __m256d x_log = _mm256_mul_pd(x, _ZGVdN4v_log(a.x_log));
  __m256d y_log = _mm256_mul_pd(c.y, _ZGVdN4v_log(a.y_log));
  if (kNodePlanes) {
    depth = _mm256_andnot_pd(_mm256_cmp_pd(c.z, zero, _CMP_EQ_OQ), depth);
    x_log = _mm256_andnot_pd(_mm256_cmp_pd(x, zero, _CMP_EQ_OQ), x_log);
    y_log = _mm256_andnot_pd(_mm256_cmp_pd(c.y, zero, _CMP_EQ_OQ), y_log);
  }
  return _mm256_sub_pd(_mm256_sub_pd(depth, x_log), y_log);
}

// The arguments of the next four nodes are formed before the calls for the present four, so
// that the square root and divisions run while the calls do.
template <bool kNodePlanes>
[[gnu::target("avx2")]] void layer_terms(const NodeLayer& layer, double* terms,
                                         std::size_t stride) {
  const double* const x = layer.x;
  const double* const xx = layer.xx;
  const std::size_t lines = layer.y.size(), n = layer.nodes;
  const std::byte *warm = layer.written_next.data(), *const warm_end =
                                                         warm + layer.written_next.size();
  LineConstants now_line = line_constants(layer.y[0], layer.z);
  CallArguments next = call_arguments(now_line, _mm256_loadu_pd(x), _mm256_loadu_pd(xx));
  for (std::size_t l = 0; l < lines; ++l) {
    const LineConstants c = now_line;
    double* line_terms = terms + l * stride;
    for (std::size_t m = 0; m + 4 < n; m += 4) {
      if (warm < warm_end) {
        __builtin_prefetch(warm, 1);
        warm += kCacheLine;
      }
      const CallArguments now = next;
      next = call_arguments(c, _mm256_loadu_pd(x + m + 4), _mm256_loadu_pd(xx + m + 4));
      _mm256_storeu_pd(line_terms + m, combine_calls<kNodePlanes>(c, _mm256_loadu_pd(x + m), now));
    }
    const CallArguments last = next;
    if (l + 1 < lines) {
      now_line = line_constants(layer.y[l + 1], layer.z);
      next = call_arguments(now_line, _mm256_loadu_pd(x), _mm256_loadu_pd(xx));
    }
    _mm256_storeu_pd(line_terms + n - 4,
                     combine_calls<kNodePlanes>(c, _mm256_loadu_pd(x + n - 4), last));
  }
}

bool in_a_node_plane(const NodeLayer& layer) {
  if (layer.z == 0) return true;
  for (double y : layer.y)
    if (y == 0) return true;
  for (std::size_t m = 0; m < layer.nodes; ++m)
    if (layer.x[m] == 0) return true;
  return false;
}

}  // namespace

void corner_terms_four_lanes(const NodeLayer& layer, double* terms, std::size_t stride) {
  if (layer.nodes == 0 || layer.y.empty()) return;
  if (in_a_node_plane(layer))
    layer_terms<true>(layer, terms, stride);
  else
    layer_terms<false>(layer, terms, stride);
}

#else

bool four_lane_calls_available() { return false; }

// Never called: no processor offers the calls to this build.
void corner_terms_four_lanes(const NodeLayer&, double*, std::size_t) {}

#endif

}  // namespace orvanta::prism
