// What "Arquivo/Exportar" writes, without the toolkit: the model in the io layer's formats and
// the stations with the fit, under the name the user chose.
#pragma once

#include <filesystem>
#include <vector>

#include "contour/tmatrix.h"
#include "model/cube_model.h"
#include "model/survey.h"

namespace orvanta::gui {

// The stations of d (x, y, value per row) at depth zs (km, minus the sensor height), each with
// the uncertainty floor + fraction * |value| (mGal).
model::Survey station_survey(const TMatrix<double>& d, double zs, double floor, double fraction);

// The relaxation states no uncertainty; its stations get the one the regularised dialog starts
// with, so that the normalised residuals of the two inversions read alike.
model::Survey relaxation_survey(const TMatrix<double>& d, double zs);

enum class ModelFormat { ubc, vtr, csv };

// The files an export to `chosen` writes: the name with the format's extension added when it
// lacks it; for UBC the mesh (.msh) and the densities (.den) beside one another, whichever of
// the two extensions the name carried.
std::vector<std::filesystem::path> model_export_paths(const std::filesystem::path& chosen,
                                                      ModelFormat format);
std::filesystem::path data_export_path(const std::filesystem::path& chosen);
std::filesystem::path picture_export_path(const std::filesystem::path& chosen);

// Writes the model to the paths of model_export_paths and returns them. UBC writes the
// densities first, so a model the writer refuses leaves the mesh file untouched. Throws
// io::Failure; each file that fails keeps its earlier contents.
std::vector<std::filesystem::path> export_model(const model::CubeModel& model, ModelFormat format,
                                                const std::filesystem::path& chosen);

// The stations with the field of the model at each (column 0 of `field`, mGal) and the
// residual. Throws io::Failure, writing nothing, when the field has not one row per station.
std::filesystem::path export_data(const model::Survey& survey, const TMatrix<double>& field,
                                  const std::filesystem::path& chosen);

}  // namespace orvanta::gui
