// The model objective of Li & Oldenburg (1996, 1998) on a tensor mesh:
//
//   phi_m = alpha_s sum_j V_j w_j^2 r_j (m_j - m_ref,j)^2
//         + alpha_x sum_f V_f w_f^2 r_f ((m_hi - m_lo) / h_f)^2   (and likewise along y and z)
//
// V_j is the volume of cell j (km^3) and w_j its depth or sensitivity weight; f runs over the
// pairs of neighbouring cells along one axis, h_f is the distance between their centres, V_f
// = h_f times the area of their common face and w_f the mean of their two weights. Each sum
// approximates an integral over the volume, so refining the mesh leaves phi_m unchanged. r
// holds the IRLS weights of a sparse norm (Last & Kubik 1983), 1 for least squares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/tensor_mesh.h"

namespace orvanta::inversion {

// The four terms, in the order of their alphas and norms.
enum Term { smallness = 0, gradient_x = 1, gradient_y = 2, gradient_z = 3 };
inline constexpr int kTermCount = 4;

class ModelObjective {
 public:
  // `cell_weights` and `reference` hold one value per cell.
  ModelObjective(const model::TensorMesh& mesh, std::span<const double> cell_weights,
                 std::vector<double> reference, const std::array<double, kTermCount>& alphas);

  std::size_t cell_count() const { return reference_.size(); }
  // The quantity each term measures, one value per row: m - m_ref for the smallness, the
  // difference over the centre distance (kg/m^3 per km) for a gradient.
  std::vector<double> term_rows(int term, std::span<const double> m) const;
  // Replaces the IRLS weights of one term (one per row of term_rows).
  void set_irls_weights(int term, std::vector<double> r);

  double value(std::span<const double> m) const;
  double term_value(int term, std::span<const double> m) const;
  // out += factor * (half the gradient of phi_m at m).
  void add_half_gradient(std::span<const double> m, double factor, std::span<double> out) const;
  // out += factor * (half the Hessian of phi_m) v.
  void add_half_hessian_product(std::span<const double> v, double factor,
                                std::span<double> out) const;
  // The diagonal of half the Hessian of phi_m.
  std::vector<double> half_hessian_diagonal() const;

 private:
  // One row of a gradient term: cells lo and hi, 1 / h_f, and alpha V_f w_f^2.
  struct Difference {
    std::uint32_t lo, hi;
    double inverse_distance, weight;
  };
  std::vector<double> smallness_weight_;  // alpha_s V_j w_j^2
  std::vector<double> reference_;
  std::array<std::vector<Difference>, 3> differences_;
  std::array<std::vector<double>, kTermCount> irls_;  // empty: every weight 1

  double irls(int term, std::size_t row) const {
    return irls_[std::size_t(term)].empty() ? 1.0 : irls_[std::size_t(term)][row];
  }
};

// IRLS weights of an lp norm (Last & Kubik 1983) for the rows x of one term, scaled as in
// Fournier & Oldenburg (2019) so that the largest is 1: r = (1 + x^2 / epsilon^2)^(p/2 - 1).
// r x^2 approaches |x|^p as epsilon falls, up to the factor epsilon^(2 - p).
std::vector<double> sparse_norm_weights(std::span<const double> rows, double p, double epsilon);

}  // namespace orvanta::inversion
