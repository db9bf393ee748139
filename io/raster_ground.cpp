#include "io/raster_ground.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <optional>

#include "common/format_text.h"
#include "io/failure.h"

namespace orvanta::io {
namespace {

using common::format_text;

// GDAL's messages go to this reader's failures, not to the error stream, while it reads.
class GdalMessages {
 public:
  GdalMessages() { CPLPushErrorHandlerEx(&keep, this); }
  ~GdalMessages() { CPLPopErrorHandler(); }
  GdalMessages(const GdalMessages&) = delete;
  GdalMessages& operator=(const GdalMessages&) = delete;
  // ": GDAL's last message", or nothing when it said nothing.
  std::string told() const { return last_.empty() ? "" : ": " + last_; }

 private:
  static void CPL_STDCALL keep(CPLErr, CPLErrorNum, const char* text) {
    auto* self = static_cast<GdalMessages*>(CPLGetErrorHandlerUserData());
    if (self && text) self->last_ = text;
  }
  std::string last_;
};

void register_drivers() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string crs_name(const OGRSpatialReference& crs) {
  const char* name = crs.GetName();
  const char* authority = crs.GetAuthorityName(nullptr);
  const char* code = crs.GetAuthorityCode(nullptr);
  if (authority && code) return std::string(authority) + ":" + code;
  return name ? name : "an unnamed CRS";
}

// A CRS file beside the raster that GDAL could not read leaves the raster without a CRS; the
// user meant one, so that is a failure rather than a raster in no frame.
void refuse_unread_crs_file(GDALDataset& dataset, const std::filesystem::path& path) {
  char** files = dataset.GetFileList();
  std::string unread;
  for (char** f = files; f && *f; ++f)
    if (lower(std::filesystem::path(*f).extension().string()) == ".prj") unread = *f;
  CSLDestroy(files);
  if (!unread.empty())
    throw Failure(path, 0,
                  "its CRS, in " + std::filesystem::path(unread).filename().string() +
                      ", is not one that GDAL and PROJ know");
}

// How points of the mesh's frame reach the raster's own coordinates.
struct FrameMap {
  double units_per_km = 1;  // of the CRS the points are first expressed in
  std::shared_ptr<OGRCoordinateTransformation> to_raster;  // none: that CRS is the raster's
  std::shared_ptr<std::mutex> transforming;  // an OGR transform takes one call at a time
  std::vector<std::string> notes;

  std::optional<std::pair<double, double>> operator()(double x, double y) const {
    double u = x * units_per_km, v = y * units_per_km;
    if (to_raster) {
      const std::lock_guard lock(*transforming);
      CPLPushErrorHandler(CPLQuietErrorHandler);
      const bool done = to_raster->Transform(1, &u, &v) != FALSE;
      CPLPopErrorHandler();
      if (!done || !std::isfinite(u) || !std::isfinite(v)) return std::nullopt;
    }
    return std::pair(u, v);
  }
};

FrameMap frame_map(GDALDataset& dataset, const std::filesystem::path& path,
                   const std::string& projection, const GdalMessages& messages) {
  const OGRSpatialReference* raster = dataset.GetSpatialRef();
  if (raster && raster->IsEmpty()) raster = nullptr;
  if (!raster) refuse_unread_crs_file(dataset, path);
  FrameMap map;
  if (projection.empty()) {
    if (raster && raster->IsGeographic())
      throw Failure(path, 0,
                    "is in longitude and latitude (" + crs_name(*raster) +
                        ") but the stations are in km with no CRS: give the stations in "
                        "longitude and latitude, or the raster in a projected CRS");
    const char* unit = "metre";
    const double metres = raster ? raster->GetLinearUnits(&unit) : 1.0;
    map.units_per_km = 1000.0 / metres;
    map.notes.push_back(
        raster ? format_text("the stations have no CRS: the raster's coordinates (%s) are taken "
                             "in the stations' frame, in %s converted to km",
                             crs_name(*raster).c_str(), unit)
               : std::string("neither the raster nor the stations have a CRS: the raster's "
                             "coordinates are taken as metres in the stations' frame"));
    return map;
  }
  if (!raster)
    throw Failure(path, 0,
                  "has no CRS, and the stations are in longitude and latitude: give it one (a "
                  ".prj file beside it, or gdal_edit.py -a_srs EPSG:CODE)");
  OGRSpatialReference stations;
  if (stations.SetFromUserInput(projection.c_str()) != OGRERR_NONE)
    throw Failure(path, 0, "the stations' projection \"" + projection + "\" is unknown to GDAL");
  stations.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRSpatialReference target(*raster);
  target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  map.units_per_km = 1000.0 / stations.GetLinearUnits();
  map.to_raster.reset(OGRCreateCoordinateTransformation(&stations, &target));
  if (!map.to_raster)
    throw Failure(path, 0,
                  "PROJ finds no way from the stations' frame to the raster's CRS (" +
                      crs_name(*raster) + ")" + messages.told());
  map.transforming = std::make_shared<std::mutex>();
  return map;
}

double metres_per_unit(GDALRasterBand& band, const std::filesystem::path& path,
                       std::vector<std::string>& notes) {
  const std::string unit = lower(band.GetUnitType());
  if (unit.empty()) {
    notes.push_back("the raster states no unit of elevation: taken as metres");
    return 1;
  }
  if (unit == "m" || unit == "metre" || unit == "meter" || unit == "metres" || unit == "meters")
    return 1;
  if (unit == "ft" || unit == "foot" || unit == "feet") return 0.3048;
  if (unit == "us-ft" || unit == "us survey foot") return 1200.0 / 3937.0;
  if (unit == "km" || unit == "kilometre" || unit == "kilometer") return 1000;
  throw Failure(path, 0,
                "its elevations are in \"" + std::string(band.GetUnitType()) +
                    "\", a unit this reader does not know (m, ft or km)");
}

// The raster's nodes (pixel centres) that the area needs, as first and last column and row.
struct Window {
  int column0 = 0, row0 = 0, columns = 0, rows = 0;
};

Window window_under(const PlanarBox& area, const FrameMap& map, const double inverse[6],
                    GDALDataset& dataset, const std::filesystem::path& path) {
  // A lattice over the area, fine enough that a projection's curvature cannot hide a corner of
  // the window between its points; a node is the pixel centre, half a pixel in.
  constexpr int kSamples = 32;
  double lo_c = HUGE_VAL, hi_c = -HUGE_VAL, lo_r = HUGE_VAL, hi_r = -HUGE_VAL;
  for (int j = 0; j <= kSamples; ++j)
    for (int i = 0; i <= kSamples; ++i) {
      const auto p = map(area.xmin + (area.xmax - area.xmin) * i / kSamples,
                         area.ymin + (area.ymax - area.ymin) * j / kSamples);
      if (!p) continue;
      const double c = inverse[0] + inverse[1] * p->first + inverse[2] * p->second - 0.5;
      const double r = inverse[3] + inverse[4] * p->first + inverse[5] * p->second - 0.5;
      lo_c = std::min(lo_c, c), hi_c = std::max(hi_c, c);
      lo_r = std::min(lo_r, r), hi_r = std::max(hi_r, r);
    }
  // Nodes from one before the lowest sample to one after the highest, within the raster.
  const auto first = [](double lo, int size) {
    return int(std::clamp(std::floor(lo) - 1, 0.0, double(size - 1)));
  };
  const auto last = [](double hi, int size) {
    return int(std::clamp(std::ceil(hi) + 1, 0.0, double(size - 1)));
  };
  const int width = dataset.GetRasterXSize(), height = dataset.GetRasterYSize();
  Window w;
  w.column0 = first(lo_c, width);
  w.row0 = first(lo_r, height);
  w.columns = last(hi_c, width) - w.column0 + 1;
  w.rows = last(hi_r, height) - w.row0 + 1;
  if (!(lo_c <= hi_c) || w.columns < 2 || w.rows < 2)
    throw Failure(path, 0,
                  format_text("covers none of the area x %g to %g, y %g to %g km that the ground "
                              "is needed over",
                              area.xmin, area.xmax, area.ymin, area.ymax));
  if (std::size_t(w.columns) * std::size_t(w.rows) > kMaxRasterNodes)
    throw Failure(path, 0,
                  format_text("%d x %d pixels lie under the area, more than the %zu this reader "
                              "takes: resample the raster coarser (gdalwarp -tr)",
                              w.columns, w.rows, kMaxRasterNodes));
  return w;
}

model::ElevationGrid read_window(GDALRasterBand& band, const Window& w, double km_per_unit,
                                 const std::filesystem::path& path, const GdalMessages& messages) {
  const std::size_t n = std::size_t(w.columns) * std::size_t(w.rows);
  model::ElevationGrid grid{w.columns, w.rows, std::vector<double>(n)};
  std::vector<unsigned char> valid(n);
  GDALRasterBand* mask = band.GetMaskBand();
  if (band.RasterIO(GF_Read, w.column0, w.row0, w.columns, w.rows, grid.elevation.data(), w.columns,
                    w.rows, GDT_Float64, 0, 0) != CE_None ||
      !mask ||
      mask->RasterIO(GF_Read, w.column0, w.row0, w.columns, w.rows, valid.data(), w.columns, w.rows,
                     GDT_Byte, 0, 0) != CE_None)
    throw Failure(path, 0, "its pixels cannot be read" + messages.told());
  int has_scale = 0, has_offset = 0;
  const double scale = band.GetScale(&has_scale), offset = band.GetOffset(&has_offset);
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    const double v = grid.elevation[i] * (has_scale ? scale : 1) + (has_offset ? offset : 0);
    const bool known = valid[i] != 0 && std::isfinite(v);
    grid.elevation[i] = known ? v * km_per_unit : std::nan("");
    any = any || known;
  }
  if (!any) throw Failure(path, 0, "holds no value (only no-data pixels) under the area");
  return grid;
}

}  // namespace

GroundReading read_raster_ground(const std::filesystem::path& path, const std::string& projection,
                                 const PlanarBox& area) {
  register_drivers();
  const GdalMessages messages;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw Failure(path, 0, "cannot be opened");
  const GDALDatasetUniquePtr dataset(
      GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
  if (!dataset) throw Failure(path, 0, "cannot be read as a raster" + messages.told());
  if (dataset->GetRasterCount() < 1) throw Failure(path, 0, "holds no raster band");

  double transform[6], inverse[6];
  if (dataset->GetGeoTransform(transform) != CE_None || !GDALInvGeoTransform(transform, inverse))
    throw Failure(path, 0,
                  "has no georeferencing (no geotransform): where its pixels lie is unknown");
  FrameMap map = frame_map(*dataset, path, projection, messages);
  std::vector<std::string> notes = std::move(map.notes);
  if (dataset->GetRasterCount() > 1)
    notes.push_back(
        format_text("band 1 of its %d is taken as the elevation", dataset->GetRasterCount()));

  GDALRasterBand& band = *dataset->GetRasterBand(1);
  const double km_per_unit = metres_per_unit(band, path, notes) / 1000.0;
  const Window w = window_under(area, map, inverse, *dataset, path);
  model::ElevationGrid grid = read_window(band, w, km_per_unit, path, messages);

  const OGRSpatialReference* crs = dataset->GetSpatialRef();
  const std::string source =
      format_text("raster %s (%s, %s; %d x %d pixels read)", path.filename().c_str(),
                  dataset->GetDriver()->GetDescription(),
                  crs && !crs->IsEmpty() ? crs_name(*crs).c_str() : "no CRS", w.columns, w.rows);
  auto locate = [map = std::move(map), w, inv = std::vector<double>(inverse, inverse + 6)](
                    double x, double y) -> std::optional<model::GridPosition> {
    const auto p = map(x, y);
    if (!p) return std::nullopt;
    return model::GridPosition{inv[0] + inv[1] * p->first + inv[2] * p->second - 0.5 - w.column0,
                               inv[3] + inv[4] * p->first + inv[5] * p->second - 0.5 - w.row0};
  };
  return {model::GroundSurface::gridded(std::move(grid), std::move(locate), source),
          std::move(notes)};
}

}  // namespace orvanta::io
