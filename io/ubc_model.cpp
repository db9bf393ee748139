#include "io/ubc_model.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "common/pending_file.h"
#include "io/failure.h"
#include "io/line_reader.h"
#include "io/number.h"

namespace orvanta::io {
namespace {

constexpr double kKgPerM3PerGPerCm3 = 1000;

// The cell_index of the cell at position `position` of the file's order.
std::size_t cell_at_file_position(const model::TensorMesh& mesh, std::size_t position) {
  const std::size_t nz = mesh.dz.size(), nx = mesh.dx.size();
  const auto k = static_cast<int>(position % nz);
  const auto i = static_cast<int>(position / nz % nx);
  const auto j = static_cast<int>(position / (nz * nx));
  return mesh.cell_index(i, j, k);
}

}  // namespace

std::vector<double> read_ubc_model(const std::filesystem::path& path, const model::TensorMesh& mesh,
                                   double largest, const char* unit) {
  const std::size_t cells = mesh.cell_count();
  std::vector<double> values(cells);
  LineReader reader(path);
  std::size_t count = 0;
  for (std::string line; reader.next(line);)
    for (std::string_view token : split_fields(line)) {
      const auto value = parse_number(token);
      if (!value)
        throw Failure(path, reader.line_number(), quoted_excerpt(token) + " is not a number");
      if (std::abs(*value) > largest)
        throw Failure(
            path, reader.line_number(),
            quoted_excerpt(token) + " lies beyond the limit of ±" + shortest_text(largest) + unit);
      if (count == cells)
        throw Failure(path, reader.line_number(),
                      "more values than the mesh's " + std::to_string(cells) + " cells");
      values[cell_at_file_position(mesh, count++)] = *value;
    }
  if (count != cells)
    throw Failure(path, 0,
                  "holds " + std::to_string(count) + " values; the mesh has " +
                      std::to_string(cells) + " cells");
  return values;
}

void write_ubc_model(const std::filesystem::path& path, const model::TensorMesh& mesh,
                     std::span<const double> values) {
  if (values.size() != mesh.cell_count())
    throw std::invalid_argument("write_ubc_model: one value per cell of the mesh");
  for (std::size_t c = 0; c < values.size(); ++c)
    if (!std::isfinite(values[c]))
      throw Failure(
          path, 0,
          "not written: the value of cell " + std::to_string(c + 1) + " is not a finite number");
  common::PendingFile file(path);
  auto& out = file.stream();
  for (std::size_t position = 0; position < values.size(); ++position)
    out << shortest_text(values[cell_at_file_position(mesh, position)]) << '\n';
  if (!file.written() || !file.commit()) throw Failure(path, 0, "cannot be written");
}

model::CubeModel read_ubc_density(const std::filesystem::path& path,
                                  const model::TensorMesh& mesh) {
  model::CubeModel model{mesh,
                         read_ubc_model(path, mesh, kMaxDensity / kKgPerM3PerGPerCm3, " g/cm^3")};
  for (double& d : model.density) d *= kKgPerM3PerGPerCm3;
  return model;
}

void write_ubc_density(const std::filesystem::path& path, const model::CubeModel& model) {
  // Divided, not multiplied by 0.001, so that 300 kg/m^3 is written as 0.3 exactly.
  std::vector<double> contrast(model.density);
  for (double& d : contrast) d /= kKgPerM3PerGPerCm3;
  write_ubc_model(path, model.mesh, contrast);
}

}  // namespace orvanta::io
