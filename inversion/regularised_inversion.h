// The regularised gravity inversion of Li & Oldenburg (1996, 1998): minimise
// phi = phi_d + beta phi_m over one density per cell of a tensor mesh, with density bounds held
// exactly, and beta chosen so that the data are fitted to their uncertainties.
//
// Units: stations in km (z depth, down), gravity and sigma in mGal (gz positive down), density
// in kg/m^3. phi_d = sum ((G m - d) / sigma)^2; phi_m is described in model_objective.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "inversion/iteration.h"
#include "inversion/row_share.h"
#include "inversion/sensitivity_build.h"
#include "model/cube_model.h"
#include "model/survey.h"
#include "model/tensor_mesh.h"

namespace orvanta::inversion {

enum class Weighting { depth, sensitivity, none };

// The most threads a run may ask for: more than any machine's cores, and few enough that the
// threading library's own records per thread stay small (2^31 asked for 480 GB of them).
inline constexpr int kMaxThreads = 1024;

struct InversionSettings {
  double lower = -std::numeric_limits<double>::infinity();  // kg/m^3
  double upper = std::numeric_limits<double>::infinity();   // kg/m^3
  double reference = 0;                 // kg/m^3, the reference model of the smallness...
  std::vector<double> reference_model;  // ...or one value per cell when not empty
  // Smallness and gradient weights. The gradient terms are integrals of squared gradients in
  // (kg/m^3 per km)^2 km^3 and the smallness of squared densities in km^3, so
  // sqrt(alpha_x / alpha_s) is the length (km) below which smoothness outweighs smallness;
  // by default 1 km on every axis.
  double alpha_s = 1, alpha_x = 1, alpha_y = 1, alpha_z = 1;
  Weighting weighting = Weighting::depth;
  double depth_exponent = 2;  // b of (z + z0)^(-b/2)
  // Norms of the smallness and of the gradients, 0 <= p <= 2; 2 everywhere is least squares,
  // anything smaller runs IRLS after the least-squares model reached the target.
  double p_s = 2, p_x = 2, p_y = 2, p_z = 2;
  double chi2_target = 1;  // phi_d per datum to reach
  std::optional<double> fixed_beta;
  int max_iterations = 40;  // Gauss-Newton steps over every stage together
  Storage storage = Storage::dense_float;
  double accuracy = kDefaultAccuracy;  // of compressed rows: their relative rms error
  // What the stored rows of one process may take; a compressed build that outgrows it stops.
  std::uint64_t byte_limit = std::numeric_limits<std::uint64_t>::max();
  int threads = 0;  // 0: all cores, else at most kMaxThreads
};

// What the sensitivity took, over every process.
struct StorageFigures {
  Storage storage = Storage::dense_float;
  std::uint64_t bytes = 0;
  std::uint64_t kept = 0, total = 0;  // coefficients kept of stations x cells (wavelet)
  // rms(G_compressed m - G m) / rms(G m) on the model found, with G m from the exact rows;
  // 0 for dense storage.
  double product_error = 0;
  double ratio() const { return kept > 0 ? double(total) / double(kept) : 1.0; }
};

struct InversionResult {
  model::CubeModel model;
  std::vector<double> predicted;  // mGal at each station
  SolveOutcome outcome;
  std::vector<IterationReport> history;
  double beta = 0;  // of the last step
  double sensitivity_seconds = 0, iteration_seconds = 0;
  StorageFigures storage;
};

// A run whose misfit, model objective, model or predicted data stopped being finite numbers.
class NonFiniteResult : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The survey's sigma must be assigned (positive) and the settings pass settings_problem;
// otherwise std::invalid_argument. A run never returns a result that is not finite: it throws
// NonFiniteResult instead. Each step reports beta, phi_d, chi2 = phi_d / N, phi_m, the
// cells held at a bound, and as its error phi_d + beta phi_m. Stops at the target misfit (chi2
// within 10% of chi2_target, after the IRLS weights settled when a norm is below 2), at
// convergence for a fixed beta, when the misfit stalls above the target, at the iteration
// limit, or when the observer cancels.
//
// With several processes (row_share.h), each holds its block of rows and every one returns the
// same result; `survey`, `mesh` and `settings` must be the same on all.
InversionResult invert(const model::Survey& survey, const model::TensorMesh& mesh,
                       const InversionSettings& settings, const Observer& observer,
                       const BuildProgress& progress, const RowShare& share = SingleProcess());

// What is wrong with the settings for a mesh of `cell_count` cells, or an empty string.
std::string settings_problem(const InversionSettings& settings, std::size_t cell_count);

}  // namespace orvanta::inversion
