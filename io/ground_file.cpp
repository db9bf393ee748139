#include "io/ground_file.h"

#include <gdal.h>

#include <algorithm>
#include <mutex>

#include "io/failure.h"
#include "io/line_reader.h"
#include "io/number.h"
#include "io/ubc_topography.h"

namespace orvanta::io {
namespace {

bool raster_driver_knows(const std::filesystem::path& path) {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
  CPLPushErrorHandler(CPLQuietErrorHandler);
  GDALDriverH driver = GDALIdentifyDriverEx(path.c_str(), GDAL_OF_RASTER, nullptr, nullptr);
  CPLPopErrorHandler();
  return driver && std::string(GDALGetDescription(driver)) != "XYZ";
}

bool is_text(std::string_view line) {
  return std::none_of(line.begin(), line.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == 0x7f || (u < 0x20 && c != '\t');
  });
}

}  // namespace

GroundFormat detect_ground_format(const std::filesystem::path& path) {
  if (raster_driver_knows(path)) return GroundFormat::raster;
  LineReader reader(path);
  for (std::string line; reader.next(line);) {
    const std::string_view text = trim_blanks(line);
    if (text.empty() || text.front() == '!' || text.front() == '#') continue;
    if (!is_text(text))
      throw Failure(path, reader.line_number(),
                    "is neither a raster GDAL knows nor a text file of points");
    const auto fields = split_fields(text.substr(0, text.find('!')));
    return fields.size() == 1 && meant_as_number(fields[0]) ? GroundFormat::ubc_topography
                                                            : GroundFormat::table;
  }
  throw Failure(path, 0, "holds no ground: no raster, count line or header");
}

GroundReading read_ground_file(const std::filesystem::path& path,
                               const GroundReadOptions& options) {
  switch (detect_ground_format(path)) {
    case GroundFormat::raster:
      return read_raster_ground(path, options.table.projection, options.area);
    case GroundFormat::ubc_topography:
      return {read_ubc_topography(path), {}};
    case GroundFormat::table:
      break;
  }
  return {read_ground_table(path, options.table), {}};
}

}  // namespace orvanta::io
