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
// mesh and densities. Both are written to temporary files
// first and renamed over the old ones only when complete, so a failure leaves earlier results
// untouched. Returns an empty string, or a message naming the file that failed.
std::string write_results(const std::filesystem::path& folder,
                          std::span<const Observation> stations, const BatchResult& result);

}  // namespace orvanta::batch
