#include "prism_oracles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "prism_corner.h"
#include "prism_kernel.h"

namespace orvanta::prism::oracle {
namespace {

using Wide = long double;

// The attraction along axis `along` (0 x, 1 y, 2 z) in mGal of 1 kg/m^3: the potential is the
// same function of the three axes, so the vertical attraction's formula gives any component
// once that axis is passed as the depth.
Wide attraction(int along, const std::array<Wide, 3>& s, const Box& b) {
  const std::array<Wide, 3> lo{b.xa, b.ya, b.za}, hi{b.xb, b.yb, b.zb};
  const int u = (along + 1) % 3, v = (along + 2) % 3, w = along;
  return kScaleDesktop *
         prism_corner_sum<Wide>(s[u], s[v], s[w], lo[u], lo[v], lo[w], hi[u], hi[v], hi[w]);
}

// d g_i / d x_j in Eotvos: mGal per km is 1e-5 m s^-2 per 1e3 m, that is 1e-8 s^-2 = 10 E.
Wide attraction_derivative(int i, int j, const Station& st, const Box& b, Wide h) {
  const auto at = [&](Wide shift) {
    std::array<Wide, 3> s{st.x, st.y, st.z};
    s[std::size_t(j)] += shift;
    return attraction(i, s, b);
  };
  const Wide derivative = (-at(2 * h) + 8 * at(h) - 8 * at(-h) + at(-2 * h)) / (12 * h);
  return derivative * 10;
}

template <std::size_t N>
using Values = std::array<Wide, N>;

// 15-point Kronrod nodes on [-1, 1] (the positive half and 0) with their weights, and the
// 7-point Gauss weights of every second node (Piessens et al. 1983, QUADPACK).
constexpr Wide kKronrodNodes[8] = {
    0.991455371120812639206854697526329L, 0.949107912342758524526189684047851L,
    0.864864423359769072789712788640926L, 0.741531185599394439863864773280788L,
    0.586087235467691130294144845693013L, 0.405845151377397166906606412076961L,
    0.207784955007898467600689403773245L, 0.0L};
constexpr Wide kKronrodWeights[8] = {
    0.022935322010529224963732008058970L, 0.063092092629978553290700663189204L,
    0.104790010322250183839876322541518L, 0.140653259715525918745189590510238L,
    0.169004726639267902826583426598550L, 0.190350578064785409913256402421014L,
    0.204432940075298892414161999234649L, 0.209482141084727828012999174891714L};
constexpr Wide kGaussWeights[4] = {
    0.129484966168869693270611432679082L, 0.279705391489276667901467771423780L,
    0.381830050505118944950369775488975L, 0.417959183673469387755102040816327L};

// The integral of f over [a, b], halving the interval until the Kronrod and Gauss sums of each
// part differ by no more than `tolerance` in any component. The Kronrod sum is exact to twice
// the polynomial degree of the Gauss sum, so where they agree to 1e-9 it is far closer still.
template <std::size_t N, class F>
Values<N> integrate(const F& f, Wide a, Wide b, Wide tolerance, int depth = 40) {
  const Wide centre = (a + b) / 2, half = (b - a) / 2;
  Values<N> kronrod{}, gauss{};
  for (int n = 0; n < 8; ++n) {
    const int copies = n == 7 ? 1 : 2;
    for (int side = 0; side < copies; ++side) {
      const Values<N> v = f(centre + (side == 0 ? 1 : -1) * half * kKronrodNodes[n]);
      for (std::size_t c = 0; c < N; ++c) {
        kronrod[c] += kKronrodWeights[n] * v[c] * half;
        if (n % 2 == 1) gauss[c] += kGaussWeights[n / 2] * v[c] * half;
      }
    }
  }
  Wide difference = 0;
  for (std::size_t c = 0; c < N; ++c)
    difference = std::max(difference, std::abs(kronrod[c] - gauss[c]));
  if (difference <= tolerance || depth == 0) return kronrod;
  Values<N> sum = integrate<N>(f, a, centre, tolerance, depth - 1);
  const Values<N> right = integrate<N>(f, centre, b, tolerance, depth - 1);
  for (std::size_t c = 0; c < N; ++c) sum[c] += right[c];
  return sum;
}

// The integral over the prism of kernel(d), d = element - station, nested one axis at a time.
template <std::size_t N, class Kernel>
Values<N> integrate_volume(const Kernel& kernel, const Station& s, const Box& b, Wide tolerance) {
  return integrate<N>(
      [&](Wide x) {
        return integrate<N>(
            [&](Wide y) {
              return integrate<N>(
                  [&](Wide z) { return kernel(x - Wide(s.x), y - Wide(s.y), z - Wide(s.z)); }, b.za,
                  b.zb, tolerance);
            },
            b.ya, b.yb, tolerance);
      },
      b.xa, b.xb, tolerance);
}

// (3 d_i d_j - |d|^2 delta_ij) / |d|^5 for ij = xx, xy, xz, yy, yz, zz.
Values<6> point_mass_gradient(Wide x, Wide y, Wide z) {
  const Wide rr = x * x + y * y + z * z, r5 = rr * rr * std::sqrt(rr);
  return {(3 * x * x - rr) / r5, 3 * x * y / r5, 3 * x * z / r5,
          (3 * y * y - rr) / r5, 3 * y * z / r5, (3 * z * z - rr) / r5};
}

// The largest component of a coarse first pass, times 1e-10.
template <std::size_t N, class Kernel>
Wide tolerance_for(const Kernel& kernel, const Station& s, const Box& b) {
  const Values<N> coarse = integrate_volume<N>(kernel, s, b, 1e30L);
  Wide largest = 0;
  for (Wide v : coarse) largest = std::max(largest, std::abs(v));
  return 1e-10L * largest;
}

template <std::size_t N, class Kernel>
Values<N> integrate_volume(const Kernel& kernel, const Station& s, const Box& b) {
  return integrate_volume<N>(kernel, s, b, tolerance_for<N>(kernel, s, b));
}

}  // namespace

double distance_to_surface(const Station& s, const Box& b) {
  const double p[3] = {s.x, s.y, s.z}, lo[3] = {b.xa, b.ya, b.za}, hi[3] = {b.xb, b.yb, b.zb};
  double outside = 0, inside = INFINITY;
  for (int a = 0; a < 3; ++a) {
    const double beyond = std::max({lo[a] - p[a], 0.0, p[a] - hi[a]});
    outside += beyond * beyond;
    inside = std::min({inside, p[a] - lo[a], hi[a] - p[a]});
  }
  return outside > 0 ? std::sqrt(outside) : inside;
}

GradientTensor gradient_by_differences(const Station& s, const Box& b) {
  const Wide h = 1e-3L * distance_to_surface(s, b);
  const auto d = [&](int i, int j) {
    return static_cast<double>(attraction_derivative(i, j, s, b, h));
  };
  return {d(0, 0), d(0, 1), d(0, 2), d(1, 1), d(1, 2), d(2, 2)};
}

GradientTensor gradient_by_quadrature(const Station& s, const Box& b) {
  // G in m^3 kg^-1 s^-2; the integral is dimensionless, and 1 E is 1e-9 s^-2.
  constexpr Wide kNewton = 6.6742e-11L;
  const Values<6> v = integrate_volume<6>(point_mass_gradient, s, b);
  const auto e = [&](int c) { return static_cast<double>(kNewton * v[std::size_t(c)] * 1e9L); };
  return {e(0), e(1), e(2), e(3), e(4), e(5)};
}

Vector3 magnetic_field_by_quadrature(const Station& s, const Box& b, const Vector3& m) {
  // mu0 / (4 pi) in T m/A; the integral of |d|^-3 over a volume in km^3 is dimensionless.
  constexpr Wide kMu0Over4Pi = 4e-7L * std::numbers::pi_v<Wide> / (4 * std::numbers::pi_v<Wide>);
  const auto dipole = [&](Wide x, Wide y, Wide z) -> Values<3> {
    // e points from the element to the station, that is along -d.
    const Wide r = std::sqrt(x * x + y * y + z * z);
    const Wide ex = -x / r, ey = -y / r, ez = -z / r;
    const Wide me = m.x * ex + m.y * ey + m.z * ez, r3 = r * r * r;
    return {(3 * me * ex - m.x) / r3, (3 * me * ey - m.y) / r3, (3 * me * ez - m.z) / r3};
  };
  const Values<3> v = integrate_volume<3>(dipole, s, b);
  const auto nt = [&](int c) {
    return static_cast<double>(kMu0Over4Pi * v[std::size_t(c)] * 1e9L);
  };
  return {nt(0), nt(1), nt(2)};
}

}  // namespace orvanta::prism::oracle
