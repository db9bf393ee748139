// Text layouts of the batch program's console lines and result files, and their safe writing.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "batch/batch_inversion.h"

namespace orvanta::batch {

// A number in Fortran's fixed layout Fw.d: right-aligned in `width` columns with `decimals`
// decimals, or `width` asterisks when it does not fit.
std::string fixed_field(double value, int width, int decimals);

// One line of "cubos.xyz": parameter number (i5), then the cube centre and density (2x,f8.3 each).
std::string cube_line(int parameter, double x, double y, double depth, double density);

// Writes "sale_teorica.xyz" and "cubos.xyz" into `folder`, the cube lines from the result's
// mesh and densities. Both are written apart first and replace the earlier pair together only
// when both are complete, so a failure, or a run killed at any moment, leaves the earlier pair
// as it was. The folder is held (common::ResultsFolder) while they are written, and a run that
// finds it held by another writes nothing. A result that is not finite is refused before
// anything is written. Returns an empty string, or a message naming the file that failed or the
// folder that another run holds.
std::string write_results(const std::filesystem::path& folder,
                          std::span<const Observation> stations, const BatchResult& result);

// Puts back the earlier results where a run was killed while replacing them, and removes the
// files that killed runs left half-written in `folder` (unless another run holds the folder:
// that run did so when it took it).
void recover_abandoned_results(const std::filesystem::path& folder);

}  // namespace orvanta::batch
