#include "io/csv_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/pending_file.h"
#include "io/failure.h"
#include "io/line_reader.h"
#include "io/number.h"

namespace orvanta::io {
namespace {

constexpr std::array<std::string_view, 7> kModelColumns = {
    "x_km", "y_km", "depth_km", "dx_km", "dy_km", "dz_km", "density_kg_m3"};
constexpr std::string_view kModelUnits =
    "# Density model, one row per cell, x fastest, then y, then depth. x_km, y_km: cell centre, "
    "km (x east, y north where the stations were projected); depth_km: cell centre, km below "
    "the ground (positive down); dx_km, dy_km, dz_km: cell size, km; density_kg_m3: kg/m^3, a "
    "positive density gives a positive gz (down).";
constexpr std::string_view kDataUnits =
    "# Stations, one row each. x_km, y_km: km (x east, y north where the stations were "
    "projected); height_km: km above the ground (positive up); observed, uncertainty, "
    "predicted, residual (observed - predicted): mGal, gz positive down; normalised_residual: "
    "residual / uncertainty.";
constexpr std::string_view kDataColumns =
    "x_km,y_km,height_km,observed_mGal,uncertainty_mGal,predicted_mGal,residual_mGal,"
    "normalised_residual";

struct ModelRow {
  std::array<double, 7> v;  // in kModelColumns order
  long line;
};

void write_row(std::ostream& out, std::initializer_list<double> values) {
  const char* separator = "";
  for (double v : values) {
    out << separator << shortest_text(v);
    separator = ",";
  }
  out << '\n';
}

void commit(common::PendingFile& file) {
  if (!file.written() || !file.commit()) throw Failure(file.target(), 0, "cannot be written");
}

std::vector<ModelRow> model_rows(const std::filesystem::path& path) {
  LineReader reader(path);
  std::vector<ModelRow> rows;
  bool header = false;
  for (std::string line; reader.next(line);) {
    const auto fields = split_fields(line);
    if (fields.empty() || fields.front().front() == '#') continue;
    if (!header) {
      if (!std::equal(fields.begin(), fields.end(), kModelColumns.begin(), kModelColumns.end()))
        throw Failure(path, reader.line_number(),
                      "the column names must be x_km,y_km,depth_km,dx_km,dy_km,dz_km,"
                      "density_kg_m3, not " +
                          quoted_excerpt(line));
      header = true;
      continue;
    }
    if (fields.size() != kModelColumns.size())
      throw Failure(path, reader.line_number(),
                    std::to_string(fields.size()) + " fields where a cell needs 7");
    ModelRow row{{}, reader.line_number()};
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const auto value = parse_number(fields[c]);
      if (!value)
        throw Failure(
            path, reader.line_number(),
            std::string(kModelColumns[c]) + " " + quoted_excerpt(fields[c]) + " is not a number");
      row.v[c] = *value;
    }
    // The cell sizes set the steps in which the rows are walked: they must be positive.
    for (std::size_t c = 3; c < 6; ++c)
      if (!(row.v[c] > 0))
        throw Failure(path, reader.line_number(),
                      std::string(kModelColumns[c]) + " " + shortest_text(row.v[c]) +
                          " is not a positive cell size");
    rows.push_back(row);
  }
  if (rows.empty()) throw Failure(path, 0, "holds no cell");
  return rows;
}

// How many rows, from the first at `stride` steps, share the first row's centre along the
// columns `same` (within half a cell): the count of cells along the axis that varies.
std::size_t run_length(const std::vector<ModelRow>& rows, std::size_t stride,
                       std::initializer_list<int> same) {
  std::size_t n = 0;
  for (std::size_t r = 0; r < rows.size(); r += stride, ++n)
    for (int c : same)
      if (std::abs(rows[r].v[c] - rows[0].v[c]) > 0.5 * rows[0].v[c + 3]) return n;
  return n;
}

}  // namespace

void write_model_csv(const std::filesystem::path& path, const model::CubeModel& model) {
  const auto& mesh = model.mesh;
  if (const std::string problem = model::mesh_problem(mesh); !problem.empty())
    throw Failure(path, 0, "not written: " + problem);
  if (model.density.size() != mesh.cell_count())
    throw std::invalid_argument("write_model_csv: one density per cell of the mesh");
  if (auto bad = std::find_if_not(model.density.begin(), model.density.end(),
                                  [](double d) { return std::isfinite(d); });
      bad != model.density.end())
    throw Failure(path, 0,
                  "not written: the density of cell " +
                      std::to_string(bad - model.density.begin() + 1) + " is not a finite number");

  const auto xc = mesh.x_centres(), yc = mesh.y_centres(), zc = mesh.z_centres();
  common::PendingFile file(path);
  auto& out = file.stream();
  out << kModelUnits << '\n';
  for (std::size_t c = 0; c < kModelColumns.size(); ++c) out << (c ? "," : "") << kModelColumns[c];
  out << '\n';
  for (int k = 0; k < mesh.nz(); ++k)
    for (int j = 0; j < mesh.ny(); ++j)
      for (int i = 0; i < mesh.nx(); ++i)
        write_row(out, {xc[i], yc[j], zc[k], mesh.dx[i], mesh.dy[j], mesh.dz[k],
                        model.density[mesh.cell_index(i, j, k)]});
  commit(file);
}

model::CubeModel read_model_csv(const std::filesystem::path& path) {
  const auto rows = model_rows(path);
  const std::size_t nx = run_length(rows, 1, {1, 2});
  const std::size_t ny = run_length(rows, nx, {2});
  if (rows.size() % (nx * ny) != 0)
    throw Failure(path, 0,
                  std::to_string(rows.size()) + " rows do not make whole layers of " +
                      std::to_string(nx) + " x " + std::to_string(ny) + " cells");
  const std::size_t nz = rows.size() / (nx * ny);

  model::CubeModel model;
  auto& mesh = model.mesh;
  for (std::size_t i = 0; i < nx; ++i) mesh.dx.push_back(rows[i].v[3]);
  for (std::size_t j = 0; j < ny; ++j) mesh.dy.push_back(rows[j * nx].v[4]);
  for (std::size_t k = 0; k < nz; ++k) mesh.dz.push_back(rows[k * nx * ny].v[5]);
  mesh.x0 = rows[0].v[0] - 0.5 * mesh.dx[0];
  mesh.y0 = rows[0].v[1] - 0.5 * mesh.dy[0];
  mesh.z0 = rows[0].v[2] - 0.5 * mesh.dz[0];
  if (const std::string problem = model::mesh_problem(mesh); !problem.empty())
    throw Failure(path, rows[0].line, problem);

  // Every row must lie on the mesh the first rows set up; a row out of place would otherwise
  // move its density to another cell unnoticed.
  const auto xc = mesh.x_centres(), yc = mesh.y_centres(), zc = mesh.z_centres();
  for (int k = 0; k < mesh.nz(); ++k)
    for (int j = 0; j < mesh.ny(); ++j)
      for (int i = 0; i < mesh.nx(); ++i) {
        const ModelRow& row = rows[mesh.cell_index(i, j, k)];
        const double expected[6] = {xc[i], yc[j], zc[k], mesh.dx[i], mesh.dy[j], mesh.dz[k]};
        // A millionth of the cell's size along the column's axis.
        for (int c = 0; c < 6; ++c)
          if (std::abs(row.v[c] - expected[c]) > 1e-6 * expected[3 + c % 3])
            throw Failure(path, row.line,
                          std::string(kModelColumns[c]) + " " + shortest_text(row.v[c]) +
                              " is not that of cell (" + std::to_string(i + 1) + ", " +
                              std::to_string(j + 1) + ", " + std::to_string(k + 1) +
                              "), x fastest, then y, then depth: " + shortest_text(expected[c]));
        model.density.push_back(row.v[6]);
      }
  return model;
}

void write_data_csv(const std::filesystem::path& path, const model::Survey& survey,
                    std::span<const double> predicted) {
  const auto& stations = survey.stations;
  if (predicted.size() != stations.size())
    throw std::invalid_argument("write_data_csv: one predicted value per station");
  for (std::size_t s = 0; s < stations.size(); ++s) {
    const model::Station& st = stations[s];
    const std::string which = "not written: station " + std::to_string(s + 1);
    if (!(st.sigma > 0) || !std::isfinite(st.sigma))
      throw Failure(path, 0, which + " has no positive uncertainty");
    for (double v : {st.x, st.y, st.z, st.value, predicted[s]})
      if (!std::isfinite(v)) throw Failure(path, 0, which + " has a value that is not finite");
  }

  common::PendingFile file(path);
  auto& out = file.stream();
  out << kDataUnits << '\n';
  if (!survey.projection.empty()) out << "# projection of x and y: " << survey.projection << '\n';
  out << kDataColumns << '\n';
  for (std::size_t s = 0; s < stations.size(); ++s) {
    const model::Station& st = stations[s];
    const double residual = st.value - predicted[s];
    // + 0.0 writes a station on the ground at height "0", not "-0".
    write_row(out, {st.x, st.y, -st.z + 0.0, st.value, st.sigma, predicted[s], residual,
                    residual / st.sigma});
  }
  commit(file);
}

}  // namespace orvanta::io
