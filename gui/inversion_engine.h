// The desktop program's inversion: a grid of equal cubes from the origin, the prism kernel at
// every station, regularised normal equations solved by over-relaxed Gauss-Seidel sweeps
// through the residual (inversion/residual_relaxation.h).
//
// Frame and units: x and y as in the station file (km, column 0 and column 1), z depth growing
// downward; the cubes lie at z >= 0, the stations at z = zs (minus the sensor height).
// Densities in kg/m^3, gravity in mGal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/system_memory.h"
#include "contour/tmatrix.h"
#include "gui/cube_model.h"
#include "inversion/dense_matrix.h"
#include "inversion/iteration.h"
#include "inversion/sensitivity_columns.h"
#include "inversion/sensitivity_matrix.h"
#include "model/cube_model.h"
#include "prism/cube_grid.h"

namespace orvanta::gui {

// G[s][c]: attraction in mGal at station s (column 0 x, column 1 y of the first g.rows() rows
// of d, at depth zs) of cube c of unit density, on all cores.
void fill_sensitivity_matrix(const TMatrix<double>& d, const prism::CubeGrid& grid, double zs,
                             inversion::DenseMatrix<double>& g);

// The same G stored by columns, for the first g.stations() rows of d; `progress` hears the
// stations done after each block of them, from whichever thread filled the block.
void fill_sensitivity_columns(const TMatrix<double>& d, const prism::CubeGrid& grid, double zs,
                              inversion::SensitivityColumns& g,
                              const inversion::BuildProgress& progress = {});

struct InversionRequest {
  int nd = 0;                  // stations: the first nd rows of the observations
  int nx = 0, ny = 0, nz = 0;  // cubes along x, along y and in depth
  int size = 0;                // cube edge, km
  int niter = 0;               // largest number of sweeps
  double zs = 0;               // station depth, km
};

// Bytes that a run of nd stations and nc cubes needs: G by columns, the blocks of rows it is
// filled from and the vectors, then the model records, the model file and the model view.
std::uint64_t inversion_memory_need(std::uint64_t nd, std::uint64_t nc);

// Memory the system can still hand out without swapping, in bytes.
using common::available_memory;

// Why the request cannot run, as one log line in the program's Spanish without its
// line-format codes; empty when it can: no stations, no grid, too few sweeps, a sensor height
// that is not finite or beyond io::kMaxStationCoordinate, a grid of more than `capacity` cubes
// or one whose run needs more than the free memory.
std::string inversion_refusal(const TMatrix<double>& d, const InversionRequest& request,
                              std::size_t capacity, std::uint64_t memory_available);

struct InversionOutcome {
  std::string refusal;  // as inversion_refusal; when set, nothing was computed or written
  float error = 0;      // error of the last sweep: normal-equation residual divided by nc
  bool cancelled = false;  // the observer stopped the sweeps; nothing was written
  model::CubeModel model{};  // the model found, in full precision, when the run completed
};

// invierte: the relaxation of inversion/residual_relaxation.h on the request's grid, of at most
// kModelCapacity cubes. Its cube model becomes the records Mod[0..nc-1], Mod growing to hold
// them (later records are left as they are); stores the cube count in nc and the model's field
// at the stations in Ggm (nd x 1). Writes " elementos=" on standard output and its progress
// lines on standard error; `progress` hears the building of G and `observer` sees every sweep, and returning false ends the run
// without touching the outputs. A refused request touches none of the outputs and writes nothing; a
// result that is not finite, or memory that runs out after all, is refused after the first
// lines and touches none of the outputs either.
InversionOutcome invierte(const TMatrix<double>& d, const InversionRequest& request,
                          std::vector<CubeCorners>& Mod, int& nc, TMatrix<double>& Ggm,
                          std::uint64_t memory_available = available_memory(),
                          const inversion::Observer& observer = {},
                          const inversion::BuildProgress& progress = {});

}  // namespace orvanta::gui
