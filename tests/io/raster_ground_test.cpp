// The ground from rasters: GeoTIFFs written here through GDAL, in longitude and latitude and in
// a projected CRS, and a committed ESRI ASCII grid without a CRS; read back through the reader
// and compared with the values written.
#include "io/raster_ground.h"

#include <gdal_priv.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/geographic_projection.h"
#include "io/ground_file.h"
#include "io/ground_points.h"
#include "scratch_folder.h"
#include "station_test_files.h"

namespace {

using orvanta::io::Failure;
using orvanta::io::GeographicProjection;
using orvanta::io::PlanarBox;
using orvanta::io::read_raster_ground;
using orvanta::model::GroundCover;
using orvanta::test::ScratchFolder;
using orvanta::test::station_fixture;
using testing::HasSubstr;

constexpr float kNoData = -9999;

struct Raster {
  int width = 0, height = 0;
  double transform[6] = {0, 1, 0, 0, 0, -1};  // GDAL's: origin, pixel size, north up
  bool georeferenced = true;
  std::string crs;                 // as GDAL takes it; empty: none
  std::vector<float> values = {};  // row after row from the top, kNoData where missing
  const char* unit = "m";
  double scale = 1, offset = 0;

  // Where the centre of pixel (column, row) lies in the raster's CRS.
  std::pair<double, double> centre(int column, int row) const {
    return {transform[0] + (column + 0.5) * transform[1],
            transform[3] + (row + 0.5) * transform[5]};
  }
  void write(const std::filesystem::path& path) const {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    ASSERT_NE(driver, nullptr);
    GDALDataset* d = driver->Create(path.c_str(), width, height, 1, GDT_Float32, nullptr);
    ASSERT_NE(d, nullptr);
    if (georeferenced) {
      double t[6];
      std::copy(std::begin(transform), std::end(transform), t);
      d->SetGeoTransform(t);
    }
    if (!crs.empty()) {
      OGRSpatialReference srs;
      ASSERT_EQ(srs.SetFromUserInput(crs.c_str()), OGRERR_NONE) << crs;
      d->SetSpatialRef(&srs);
    }
    GDALRasterBand* band = d->GetRasterBand(1);
    band->SetNoDataValue(kNoData);
    band->SetUnitType(unit);
    band->SetScale(scale);
    band->SetOffset(offset);
    std::vector<float> copy = values;
    EXPECT_EQ(band->RasterIO(GF_Write, 0, 0, width, height, copy.data(), width, height, GDT_Float32,
                             0, 0),
              CE_None);
    GDALClose(d);
  }
};

// 6 x 5 pixels of 0.01 degree from longitude 27.9, latitude -24.95 down, values of a bilinear
// function of the pixel, metres; pixel (4, 3) holds no value.
Raster lonlat_raster() {
  Raster r{6, 5, {27.9, 0.01, 0, -24.95, 0, -0.01}, true, "EPSG:4326"};
  for (int j = 0; j < r.height; ++j)
    for (int i = 0; i < r.width; ++i) r.values.push_back(float(500 + 37 * i - 23 * j + 3 * i * j));
  r.values[3 * 6 + 4] = kNoData;
  return r;
}

PlanarBox box_around(const std::vector<std::pair<double, double>>& points) {
  PlanarBox b{1e300, -1e300, 1e300, -1e300};
  for (const auto& [x, y] : points)
    b = {std::min(b.xmin, x), std::max(b.xmax, x), std::min(b.ymin, y), std::max(b.ymax, y)};
  return b;
}

TEST(RasterGround, LongitudeAndLatitudeWithGeographicStationsReadsBackTheValuesWritten) {
  const ScratchFolder folder;
  const Raster r = lonlat_raster();
  r.write(folder / "dem.tif");
  const auto projection = GeographicProjection::transverse_mercator({27.93, -24.975});
  const auto km = [&](double lon, double lat) {
    const auto p = projection.project({lon, lat});
    return std::pair(p.x, p.y);
  };
  const PlanarBox area = box_around({km(27.9, -24.95), km(27.96, -25.0)});
  const auto reading = read_raster_ground(folder / "dem.tif", projection.definition(), area);
  EXPECT_TRUE(reading.notes.empty());
  EXPECT_THAT(reading.surface.source(), HasSubstr("EPSG:4326"));

  for (int j = 0; j < r.height; ++j)
    for (int i = 0; i < r.width; ++i) {
      const auto [lon, lat] = r.centre(i, j);
      const auto [x, y] = km(lon, lat);
      const auto sample = reading.surface.at(x, y);
      if (r.values[std::size_t(j * r.width + i)] == kNoData) {
        EXPECT_EQ(sample.cover, GroundCover::hole);
        continue;
      }
      ASSERT_EQ(sample.cover, GroundCover::known) << i << ", " << j;
      // A micrometre: the projection there and back again.
      EXPECT_NEAR(sample.elevation, r.values[std::size_t(j * r.width + i)] / 1000.0, 1e-9)
          << i << ", " << j;
    }
  // Between four pixel centres, the mean of their values: bilinear in the raster's own frame.
  const auto [lon, lat] = r.centre(1, 1);
  const auto [x, y] = km(lon + 0.005, lat - 0.005);
  const double mean = (r.values[7] + r.values[8] + r.values[13] + r.values[14]) / 4000.0;
  EXPECT_NEAR(reading.surface.elevation(x, y), mean, 1e-9);
  // West of the first pixel centre: beyond the raster's data.
  const auto [wx, wy] = km(27.9, -24.97);
  EXPECT_EQ(reading.surface.at(wx, wy).cover, GroundCover::beyond);

  // A station over the pixel without a value is named.
  const auto [hx, hy] = km(r.centre(4, 3).first, r.centre(4, 3).second);
  const std::vector<orvanta::model::Station> stations = {{x, y, 0}, {hx, hy, 0}};
  try {
    orvanta::io::ground_under(reading.surface, folder / "dem.tif", stations);
    FAIL() << "a station over no data was given ground";
  } catch (const Failure& e) {
    EXPECT_THAT(e.problem(), HasSubstr("under station 2"));
    EXPECT_THAT(e.problem(), HasSubstr("no data"));
  }
}

TEST(RasterGround, ProjectedCrsUnitsScaleAndOffset) {
  // UTM zone 35 south in metres; the stations projected to the same CRS, in km. The band holds
  // feet after a scale of 0.5 and an offset of 10.
  const ScratchFolder folder;
  Raster r{4,
           3,
           {600000, 50, 0, 7200000, 0, -50},
           true,
           "EPSG:32735",
           {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100}};
  r.unit = "ft";
  r.scale = 0.5;
  r.offset = 10;
  r.write(folder / "utm.tif");
  const auto projection = GeographicProjection::named("EPSG:32735");
  const auto reading =
      read_raster_ground(folder / "utm.tif", projection.definition(), {600, 600.2, 7199.85, 7200});
  for (int j = 0; j < r.height; ++j)
    for (int i = 0; i < r.width; ++i) {
      const auto [e, n] = r.centre(i, j);
      const double feet = r.values[std::size_t(j * r.width + i)] * 0.5 + 10;
      EXPECT_NEAR(reading.surface.elevation(e / 1000, n / 1000), feet * 0.3048 / 1000, 1e-9)
          << i << ", " << j;
    }
}

TEST(RasterGround, NoCrsWithKmStationsTakesMetresAndSaysSo) {
  // The fixture: 4 x 3 pixels of 100 m from (1000, 2000) m, one without a value.
  const auto reading = read_raster_ground(station_fixture("ground_grid.asc"), "", {1, 1.4, 2, 2.3});
  ASSERT_EQ(reading.notes.size(), 2u);
  EXPECT_THAT(reading.notes[0], HasSubstr("taken as metres in the stations' frame"));
  EXPECT_THAT(reading.notes[1], HasSubstr("no unit of elevation: taken as metres"));
  const struct {
    double x, y;
    GroundCover cover;
    double elevation;
  } cases[] = {
      {1.05, 2.25, GroundCover::known, 0.010},  // the top left pixel centre
      {1.35, 2.05, GroundCover::known, 0.120},  // the bottom right one
      {1.10, 2.20, GroundCover::known, 0.035},  // between 10, 20, 50 and 60
      {1.15, 2.10, GroundCover::known, 0.080},  // between 60 and 100
      {1.30, 2.20, GroundCover::hole, NAN},     // next to the pixel without a value
      {1.25, 2.15, GroundCover::hole, NAN},
      {1.02, 2.10, GroundCover::beyond, NAN},  // west of the first centres
  };
  for (const auto& c : cases) {
    const auto sample = reading.surface.at(c.x, c.y);
    EXPECT_EQ(sample.cover, c.cover) << c.x << ", " << c.y;
    if (c.cover == GroundCover::known) {
      EXPECT_NEAR(sample.elevation, c.elevation, 1e-15);
    }
  }
}

TEST(RasterGround, RastersThatCannotServeAreRefusedWithTheReason) {
  const ScratchFolder folder;
  const auto geographic = GeographicProjection::transverse_mercator({27.93, -24.975});
  lonlat_raster().write(folder / "lonlat.tif");
  Raster local = lonlat_raster();
  local.crs = R"(LOCAL_CS["mine sheet",UNIT["metre",1]])";
  local.write(folder / "local.tif");
  Raster unplaced = lonlat_raster();
  unplaced.georeferenced = false;
  unplaced.crs.clear();
  unplaced.write(folder / "unplaced.tif");
  Raster furlongs = lonlat_raster();
  furlongs.unit = "furlong";
  furlongs.write(folder / "furlongs.tif");
  Raster empty = lonlat_raster();
  std::fill(empty.values.begin(), empty.values.end(), kNoData);
  empty.write(folder / "empty.tif");
  std::filesystem::copy_file(station_fixture("ground_grid.asc"), folder / "grid.asc");
  std::filesystem::copy_file(station_fixture("ground_grid.asc"), folder / "plain.asc");
  folder.write("grid.prj", "not a coordinate system\n");
  folder.write("table.csv", "x,y,elevation\n0,0,1\n");

  const auto [cx, cy] = geographic.project({27.93, -24.975});
  const PlanarBox near{cx - 1, cx + 1, cy - 1, cy + 1};
  const struct {
    const char* what;
    const char* file;
    std::string projection;
    PlanarBox area;
    const char* part;
  } cases[] = {
      {"degrees with km stations", "lonlat.tif", "", {0, 1, 0, 1}, "is in longitude and latitude"},
      {"a CRS file nobody knows",
       "grid.asc",
       "",
       {1, 1.4, 2, 2.3},
       "grid.prj, is not one that GDAL and PROJ know"},
      {"no way between the frames", "local.tif", geographic.definition(), near,
       "PROJ finds no way from the stations' frame"},
      {"no CRS with geographic stations", "plain.asc", geographic.definition(), near,
       "has no CRS, and the stations are in longitude and latitude"},
      {"no georeferencing", "unplaced.tif", "", {0, 1, 0, 1}, "has no georeferencing"},
      {"elsewhere",
       "lonlat.tif",
       geographic.definition(),
       {cx + 50, cx + 60, cy, cy + 10},
       "covers none of the area"},
      {"an unknown unit", "furlongs.tif", geographic.definition(), near, "\"furlong\""},
      {"only no data", "empty.tif", geographic.definition(), near, "holds no value"},
      {"not a raster", "table.csv", "", {0, 1, 0, 1}, "cannot be read as a raster"},
      {"no file", "missing.tif", "", {0, 1, 0, 1}, "cannot be opened"},
  };
  for (const auto& c : cases) {
    try {
      read_raster_ground(folder / c.file, c.projection, c.area);
      ADD_FAILURE() << c.what << ": read without complaint";
    } catch (const Failure& e) {
      EXPECT_EQ(e.path(), folder / c.file) << c.what;
      EXPECT_THAT(e.problem(), HasSubstr(c.part)) << c.what << ": " << e.what();
    }
  }
}

TEST(RasterGround, ReadAsAGroundFile) {
  const ScratchFolder folder;
  lonlat_raster().write(folder / "dem.tif");
  const auto projection = GeographicProjection::transverse_mercator({27.93, -24.975});
  const auto [x, y] = projection.project({27.925, -24.965});
  orvanta::io::GroundReadOptions options;
  options.table.projection = projection.definition();
  options.area = {x - 1, x + 1, y - 1, y + 1};
  EXPECT_EQ(orvanta::io::detect_ground_format(folder / "dem.tif"),
            orvanta::io::GroundFormat::raster);
  const auto reading = orvanta::io::read_ground_file(folder / "dem.tif", options);
  // The centre of pixel (2, 1): 500 + 74 - 23 + 6 metres.
  EXPECT_NEAR(reading.surface.elevation(x, y), 0.557, 1e-9);
}

}  // namespace
