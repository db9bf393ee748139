#include "batch/batch_inversion.h"

#include <algorithm>
#include <cassert>

#include "inversion/cgls.h"
#include "prism/prism_kernel.h"
#include "prism/sensitivity.h"

namespace orvanta::batch {
namespace {

// Station rows hold the attraction of every unit-density cube; the np regularisation rows
// below them hold the weight times a first difference along the cube number (x fastest), the
// first of them the weight alone. The transpose covers all rows, so the regularisation enters
// the gradient as well as the residual.
inversion::CglsSystem build_system(std::span<const Observation> stations) {
  const std::size_t nd = stations.size(), np = kBatchGrid.cube_count();
  inversion::DenseMatrix<double> a(nd + np, np);
  std::fill(a.data(), a.data() + a.rows() * np, 0.0);
  std::vector<prism::Station> at_depth(nd);
  for (std::size_t i = 0; i < nd; ++i) at_depth[i] = {stations[i].x, stations[i].y, kStationDepth};
  prism::fill_sensitivity(kBatchGrid, at_depth, prism::kScaleBatch, {a.data(), nd * np}, np);
  for (std::size_t r = 0; r < np; ++r) {
    a(nd + r, r) = kRegularisationWeight;
    if (r > 0) a(nd + r, r - 1) = -kRegularisationWeight;
  }
  return inversion::CglsSystem(std::move(a));
}

}  // namespace

BatchResult invert_batch(std::span<const Observation> stations, const Progress& progress) {
  assert(!stations.empty());
  const inversion::CglsSystem system = build_system(stations);
  std::vector<double> observed(system.a.rows(), 0.0);  // the regularisation rows aim at zero
  for (std::size_t i = 0; i < stations.size(); ++i) observed[i] = stations[i].value;

  BatchResult result;
  result.mesh = model::mesh_of_grid(kBatchGrid);
  result.density.assign(system.a.cols(), kStartDensity);
  result.stop = inversion::cgls(system, observed, result.density, kIterations,
                                [&](const inversion::IterationReport& report) {
                                  progress(report.iteration, report.error);
                                  return true;
                                });
  std::vector<double> computed(system.a.rows());
  inversion::single_precision_product(system.a, result.density, computed);
  computed.resize(stations.size());
  result.field = std::move(computed);
  return result;
}

}  // namespace orvanta::batch
