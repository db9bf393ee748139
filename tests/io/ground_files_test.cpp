// The ground from text files: the UBC-GIF topography file and tables of points, and how a
// ground file is told apart from another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/geographic_projection.h"
#include "io/ground_file.h"
#include "io/ground_points.h"
#include "io/ground_table.h"
#include "io/line_reader.h"
#include "io/number.h"
#include "io/ubc_topography.h"
#include "refusal_cases.h"
#include "scratch_folder.h"
#include "station_test_files.h"
#include "test_support.h"

namespace {

using orvanta::io::Failure;
using orvanta::model::GroundCover;
using orvanta::model::GroundPoint;
using orvanta::test::expect_refusals;
using orvanta::test::OwnTemporaryFile;
using orvanta::test::RefusalCase;
using orvanta::test::station_fixture;
using testing::HasSubstr;

// The plane of the topography fixture, in km: ELEV = 100 + 0.05 E - 0.02 N metres.
double fixture_plane(double x, double y) { return 0.1 + 0.05 * x - 0.02 * y; }

TEST(UbcTopography, DocumentedLayoutInKmTriangulated) {
  const auto path = station_fixture("ground_topography.txt");
  const auto points = orvanta::io::read_ubc_topography_points(path);
  ASSERT_EQ(points.size(), 6u);
  EXPECT_DOUBLE_EQ(points[1].x, 1.0);
  EXPECT_DOUBLE_EQ(points[1].elevation, 0.15);
  EXPECT_DOUBLE_EQ(points[2].y, 0.75);
  EXPECT_DOUBLE_EQ(points[2].elevation, 0.0975);

  const auto surface = orvanta::io::read_ubc_topography(path);
  for (const auto& [x, y] :
       std::vector<std::pair<double, double>>{{0.1, 0.9}, {0.5, 0.2}, {0.99, 0.6}})
    EXPECT_NEAR(surface.elevation(x, y), fixture_plane(x, y), 1e-15) << x << ", " << y;
  EXPECT_EQ(surface.at(1.01, 0.5).cover, GroundCover::beyond);
  EXPECT_THAT(surface.source(), HasSubstr("ground_topography.txt"));
}

TEST(UbcTopography, RoundTrip) {
  const std::vector<GroundPoint> written = {{512.3456789, 7012.25, 1.514},
                                            {513.1, 7012.0001, -0.018},
                                            {512.9, 7013.7, 0.0},
                                            {1e-7, 2.5e3, 1234.5678}};
  const OwnTemporaryFile file(".topo");
  orvanta::io::write_ubc_topography(file.path(), written);
  const auto read = orvanta::io::read_ubc_topography_points(file.path());
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    // km to metres and back: equal to a rounding.
    EXPECT_NEAR(read[i].x, written[i].x, 1e-15 * std::abs(written[i].x)) << i;
    EXPECT_NEAR(read[i].y, written[i].y, 1e-15 * std::abs(written[i].y)) << i;
    EXPECT_NEAR(read[i].elevation, written[i].elevation, 1e-15 * std::abs(written[i].elevation))
        << i;
  }
  // A comment, then the count alone on its line, then E N ELEV in metres.
  const auto lines = orvanta::test::lines_of(orvanta::test::file_text(file.path()));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].front(), '!');
  EXPECT_EQ(lines[1], "4");
  const auto fields = orvanta::io::split_fields(lines[2]);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_NEAR(*orvanta::io::parse_number(fields[0]), 512345.6789, 1e-9);
  EXPECT_NEAR(*orvanta::io::parse_number(fields[2]), 1514, 1e-12);

  const OwnTemporaryFile missing_folder(".folder");
  EXPECT_THROW(orvanta::io::write_ubc_topography(missing_folder.path() / "t.topo", written),
               Failure);
}

TEST(UbcTopography, BadInputNamesLineAndWhatIsWrong) {
  const RefusalCase cases[] = {
      {"fewer points than counted", "4\n0 0 1\n1 0 1\n0 1 1\n", 0, "ends after 3 of the 4 points"},
      {"more points than counted", "3\n0 0 1\n1 0 1\n0 1 1\n! c\n1 1 1\n", 6, "more points"},
      {"fraction as count", "2.5\n", 1, "where the number of points belongs"},
      {"count with company", "3 5\n", 1, "the number of points alone"},
      {"zero count", "0\n", 1, "holds no points"},
      {"comments alone", "! nothing\n", 0, "holds no points"},
      {"two fields", "3\n0 0 1\n1 0\n0 1 1\n", 3, "2 fields where E N ELEV belong"},
      {"a station line", "3\n0 0 1 0.5\n1 0 1\n0 1 1\n", 2, "4 fields where E N ELEV belong"},
      {"text for a number", "3\n0 0 1\n1 zero 1\n0 1 1\n", 3, "N holds \"zero\""},
      {"all on one line", "3\n0 0 1\n1 1 1\n2 2 1\n", 0, "on one line"},
      {"beyond the stations' limit", "3\n0 0 1\n1 0 1\n0 2e9 1\n", 4,
       "y, 2e+06 km, lies beyond the limit of 1e+06 km"},
      {"one place, two heights", "4\n0 0 1\n1 0 1\n0 1 1\n1 0 2\n", 5,
       "gives the position of line 3 another elevation"},
  };
  expect_refusals(cases, ".topo", [](const auto& path) { orvanta::io::read_ubc_topography(path); });
}

TEST(GroundTable, ColumnsByNameUnitsAndSeparators) {
  const struct {
    const char* what;
    std::string text;
    orvanta::io::GroundTableOptions options;
  } cases[] = {
      {"usual names with units",
       "Easting (km),NORTHING,Elevation (m)\n0,0,100\n1,0,150\n0,1,80\n",
       {}},
      {"chosen names, km, blanks",
       "# a comment\nid e_km n_km topo_km\n1 0 0 0.1\n2 1 0 0.15\n\n3 0 1 0.08\n",
       {"e_km", "n_km", "topo_km", 1.0, ""}},
  };
  for (const auto& c : cases) {
    const OwnTemporaryFile file(c.text, ".csv");
    const auto surface = orvanta::io::read_ground_table(file.path(), c.options);
    EXPECT_NEAR(surface.elevation(0.25, 0.25), fixture_plane(0.25, 0.25), 1e-15) << c.what;
  }
}

TEST(GroundTable, LongitudeAndLatitudeProjectedAsTheStationsWere) {
  const auto projection = orvanta::io::GeographicProjection::transverse_mercator({27.5, -25.5});
  const OwnTemporaryFile file(
      "lon,lat,elevation\n27.4,-25.6,1200\n27.6,-25.6,1300\n27.4,-25.4,1250\n27.6,-25.4,1350\n",
      ".csv");
  orvanta::io::GroundTableOptions geographic;
  geographic.projection = projection.definition();
  const auto surface = orvanta::io::read_ground_table(file.path(), geographic);
  const auto corner = projection.project({27.6, -25.4});
  EXPECT_NEAR(surface.elevation(corner.x, corner.y), 1.35, 1e-12);
  const auto centre = projection.project({27.5, -25.5});
  EXPECT_NEAR(surface.elevation(centre.x, centre.y), 1.275, 0.002);  // nearly the bilinear mean

  const OwnTemporaryFile projected("x,y,elevation\n500,7000,1200\n501,7000,1300\n500,7001,1250\n",
                                   ".csv");
  try {
    orvanta::io::read_ground_table(projected.path(), geographic);
    FAIL() << "km taken for degrees";
  } catch (const Failure& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_THAT(e.problem(), HasSubstr("the table must be too"));
  }
}

TEST(GroundTable, BadInputNamesLineAndWhatIsWrong) {
  const RefusalCase cases[] = {
      {"no elevation column", "x,y,gz\n0,0,1\n", 1, "no column for elevation"},
      {"short row", "x,y,elevation\n0,0,1\n1,0\n", 3, "2 fields where the header names 3"},
      {"empty field", "x,y,elevation\n0,,1\n", 2, "column \"y\" is empty"},
      {"text", "x y elevation\n0 0 high\n", 2, "column \"elevation\" holds \"high\""},
      {"no point", "x,y,elevation\n# nothing\n", 0, "holds no point"},
      {"one place, two heights", "x,y,elevation\n0,0,1\n1,0,1\n0,1,1\n0,0,2\n", 5,
       "gives the position of line 2 another elevation"},
  };
  expect_refusals(cases, ".csv", [](const auto& path) { orvanta::io::read_ground_table(path); });

  const RefusalCase chosen[] = {
      {"chosen name absent", "x,y,elevation\n0,0,1\n", 1, "no column named \"topo\""}};
  orvanta::io::GroundTableOptions topo;
  topo.elevation = "topo";
  expect_refusals(chosen, ".csv",
                  [&](const auto& path) { orvanta::io::read_ground_table(path, topo); });
}

TEST(GroundFile, ToldApartByContent) {
  using orvanta::io::GroundFormat;
  const orvanta::test::ScratchFolder folder;
  EXPECT_EQ(orvanta::io::detect_ground_format(station_fixture("ground_topography.txt")),
            GroundFormat::ubc_topography);
  EXPECT_EQ(orvanta::io::detect_ground_format(station_fixture("ground_grid.asc")),
            GroundFormat::raster);
  const auto table = folder.write("points.xyz", "x y elevation\n0 0 100\n1 0 150\n0 1 80\n");
  EXPECT_EQ(orvanta::io::detect_ground_format(table), GroundFormat::table);
  const auto reading = orvanta::io::read_ground_file(table, {});
  EXPECT_NEAR(reading.surface.elevation(0.5, 0.25), fixture_plane(0.5, 0.25), 1e-15);
  EXPECT_TRUE(reading.notes.empty());

  const auto junk = folder.write("junk.bin", std::string("\x01\x02\x03 binary\n", 11));
  EXPECT_THROW(orvanta::io::detect_ground_format(junk), Failure);
  const auto empty = folder.write("empty.txt", "! only a comment\n");
  EXPECT_THROW(orvanta::io::detect_ground_format(empty), Failure);
}

TEST(GroundUnderStations, EveryStationOrTheFirstOneOutsideByNumber) {
  const auto surface = orvanta::io::read_ubc_topography(station_fixture("ground_topography.txt"));
  std::vector<orvanta::model::Station> stations = {{0.5, 0.5, -0.2}, {0.2, 0.3, -0.2}};
  const auto elevation = orvanta::io::ground_under(surface, "ground_topography.txt", stations);
  ASSERT_EQ(elevation.size(), 2u);
  EXPECT_NEAR(elevation[1], fixture_plane(0.2, 0.3), 1e-15);
  stations.push_back({1.5, 0.5, 0});
  try {
    orvanta::io::ground_under(surface, "ground_topography.txt", stations);
    FAIL() << "a station beyond the surface was given ground";
  } catch (const Failure& e) {
    EXPECT_EQ(e.path(), "ground_topography.txt");
    EXPECT_THAT(e.problem(), HasSubstr("under station 3 at x 1.5, y 0.5 km"));
    EXPECT_THAT(e.problem(), HasSubstr("beyond its data"));
  }
}

}  // namespace
