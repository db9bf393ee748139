// Tables for spreadsheets and scripts: the model, one row per cell, and the data, one row per
// station. Each starts with a '#' line that states units and signs, then a line of column
// names that carry the unit; numbers are written in full, so that they read back exactly.
//
// model.csv: x_km, y_km, depth_km (cell centre; depth below the ground, positive down), dx_km,
//   dy_km, dz_km (cell size), density_kg_m3. Rows in TensorMesh::cell_index order.
// data.csv: x_km, y_km, height_km (above the ground, positive up), observed_mGal,
//   uncertainty_mGal, predicted_mGal, residual_mGal (observed - predicted), normalised_residual
//   (residual / uncertainty); gz positive down. Rows in the survey's order; a second '#' line
//   names the projection of x and y where there was one.
#pragma once

#include <filesystem>
#include <span>

#include "model/cube_model.h"
#include "model/survey.h"

namespace orvanta::io {

// Throws Failure, writing nothing, for a density that is not finite or a mesh that is not
// valid, and when the file cannot be written; an earlier file stays as it was.
void write_model_csv(const std::filesystem::path& path, const model::CubeModel& model);

// Reads a model table as write_model_csv writes it: '#' lines and blank lines skipped, the
// column names, then rows whose order (x fastest, then y, then depth) sets up the mesh. Throws
// Failure naming the file and line for other column names, a row without seven numbers, or a
// row whose cell does not lie where that order puts it.
model::CubeModel read_model_csv(const std::filesystem::path& path);

// One predicted value per station (mGal). Throws Failure, writing nothing, for a station
// without a positive uncertainty or with a value that is not finite, and when the file cannot
// be written; an earlier file stays as it was.
void write_data_csv(const std::filesystem::path& path, const model::Survey& survey,
                    std::span<const double> predicted);

}  // namespace orvanta::io
