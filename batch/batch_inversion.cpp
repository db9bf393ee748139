#include "batch_inversion.h"

#include <cassert>

#include "cgls.h"
#include "prism_kernel.h"
#include "sensitivity.h"

namespace orvanta::batch {
namespace {

// Station rows hold the attraction of every unit-density cube; the np regularisation rows
// below them hold the weight times a first difference along the cube number (x fastest), the
// first of them the weight alone. The transpose covers all rows, so the regularisation enters
// the gradient as well as the residual.
DenseSystem build_system(std::span<const Observation> stations) {
  DenseSystem m;
  const std::size_t nd = stations.size(), np = kBatchGrid.cube_count();
  m.rows = nd + np;
  m.cols = np;
  m.a.assign(m.rows * np, 0.0);
  std::vector<prism::Station> at_depth(nd);
  for (std::size_t i = 0; i < nd; ++i) at_depth[i] = {stations[i].x, stations[i].y, kStationDepth};
  prism::fill_sensitivity(kBatchGrid, at_depth, prism::kScaleBatch, m.a, np);
  for (std::size_t r = 0; r < np; ++r) {
    m.a[(nd + r) * np + r] = kRegularisationWeight;
    if (r > 0) m.a[(nd + r) * np + r - 1] = -kRegularisationWeight;
  }
  m.set_transpose();
  return m;
}

}  // namespace

BatchResult invert_batch(std::span<const Observation> stations, const Progress& progress) {
  assert(!stations.empty());
  const DenseSystem system = build_system(stations);
  std::vector<double> observed(system.rows, 0.0);  // the regularisation rows aim at zero
  for (std::size_t i = 0; i < stations.size(); ++i) observed[i] = stations[i].value;

  BatchResult result;
  result.density.assign(system.cols, kStartDensity);
  CglsOutcome outcome = cgls(system, observed, result.density, kIterations, progress);
  result.iterations = outcome.iterations;
  outcome.computed.resize(stations.size());
  result.field = std::move(outcome.computed);
  return result;
}

}  // namespace orvanta::batch
