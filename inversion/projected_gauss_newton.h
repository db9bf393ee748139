// Minimises phi = phi_d + beta phi_m over densities held between two bounds, by projected
// Gauss-Newton steps: the cells at a bound whose gradient pushes them outward are held, CG with
// a Jacobi preconditioner solves the Gauss-Newton system on the others, and a projected
// backtracking line search keeps every density within the bounds (the scheme of SimPEG's
// ProjectedGNCG, after Kelley 1999, ch. 5).
//
// phi_d = sum_i ((G m - d)_i / sigma_i)^2 with G in mGal per kg/m^3, d and sigma in mGal.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "inversion/model_objective.h"
#include "inversion/sensitivity.h"

namespace orvanta::inversion {

struct Bounds {
  double lower, upper;  // kg/m^3, either may be infinite
};

struct ConjugateGradientLimits {
  int iterations = 25;      // CG iterations per Gauss-Newton step
  double tolerance = 1e-3;  // stop once the preconditioned residual fell by this factor
};

// A model and what the objective says of it.
struct ModelState {
  std::vector<double> m;          // kg/m^3
  std::vector<double> predicted;  // G m, mGal
  double phi_d = 0, phi_m = 0;
  long at_bounds = 0;  // cells whose density equals a bound
};

class ProjectedGaussNewton {
 public:
  // Keeps references to every argument: they must outlive the solver. The objective may have
  // its IRLS weights changed between steps. `column_squares` is the diagonal of G^T W_d^2 G,
  // sum_i (G_ij / sigma_i)^2, from the exact rows.
  ProjectedGaussNewton(const Sensitivity& g, std::span<const double> observed,
                       std::span<const double> sigma, std::vector<double> column_squares,
                       const ModelObjective& objective, Bounds bounds);

  // The state of m, clipped to the bounds first.
  ModelState evaluate(std::vector<double> m) const;
  // phi_m of the state again, after the objective's weights changed.
  void refresh_model_objective(ModelState& state) const;
  // One step at beta; returns `state` unchanged when no step lowers phi.
  ModelState step(const ModelState& state, double beta,
                  const ConjugateGradientLimits& limits) const;

  // Largest eigenvalues, by a few power iterations from a seeded random vector: of
  // G^T W_d^2 G, and of half the Hessian of phi_m.
  double largest_data_eigenvalue(int iterations, std::uint32_t seed) const;
  double largest_model_eigenvalue(int iterations, std::uint32_t seed) const;

  // The diagonal of G^T W_d^2 G, whose fourth root is the sensitivity weight.
  const std::vector<double>& data_hessian_diagonal() const { return column_squares_; }

 private:
  const Sensitivity& g_;
  std::span<const double> observed_;
  std::vector<double> inverse_variance_;
  std::vector<double> column_squares_;
  const ModelObjective& objective_;
  Bounds bounds_;

  // out = G^T W_d^2 G v; `scratch` holds one value per datum.
  void data_hessian_product(std::span<const double> v, std::span<double> out,
                            std::vector<double>& scratch) const;
};

}  // namespace orvanta::inversion
