#include "io/geographic_projection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "io/failure.h"
#include "io/station_file.h"
#include "station_test_files.h"

namespace {

using orvanta::io::geographic_centre;
using orvanta::io::GeographicProjection;
using orvanta::io::LonLat;
using orvanta::io::PlanarPoint;
using testing::HasSubstr;

// WGS84 (NIMA TR8350.2): semi-major axis in km and flattening.
constexpr double kA = 6378.137;
constexpr double kF = 1 / 298.257223563;
constexpr double kE2 = kF * (2 - kF);
constexpr double kDegree = std::numbers::pi / 180;

// Meridian arc from the equator to `latitude` (km) by Simpson's rule on its defining integral,
// the integral of the meridian radius of curvature a (1 - e^2) / (1 - e^2 sin^2 t)^(3/2).
double meridian_arc(double latitude_degrees) {
  const int n = 20000;
  const double h = latitude_degrees * kDegree / n;
  const auto radius = [](double t) {
    const double s = std::sin(t);
    return kA * (1 - kE2) / std::pow(1 - kE2 * s * s, 1.5);
  };
  double sum = radius(0) + radius(n * h);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * radius(i * h);
  return sum * h / 3;
}

// Transverse Mercator by the series of Snyder (1987, "Map Projections: A Working Manual",
// eqs. 8-9 and 8-10), good to well under a millimetre within a degree of the central meridian.
PlanarPoint snyder_transverse_mercator(LonLat p, LonLat origin, double k0) {
  const double phi = p.latitude * kDegree;
  const double ep2 = kE2 / (1 - kE2);
  const double n = kA / std::sqrt(1 - kE2 * std::sin(phi) * std::sin(phi));
  const double t = std::tan(phi) * std::tan(phi);
  const double c = ep2 * std::cos(phi) * std::cos(phi);
  const double a = (p.longitude - origin.longitude) * kDegree * std::cos(phi);
  const double x = k0 * n *
                   (a + (1 - t + c) * std::pow(a, 3) / 6 +
                    (5 - 18 * t + t * t + 72 * c - 58 * ep2) * std::pow(a, 5) / 120);
  const double y = k0 * (meridian_arc(p.latitude) - meridian_arc(origin.latitude) +
                         n * std::tan(phi) *
                             (a * a / 2 + (5 - t + 9 * c + 4 * c * c) * std::pow(a, 4) / 24 +
                              (61 - 58 * t + t * t + 600 * c - 330 * ep2) * std::pow(a, 6) / 720));
  return {x, y};
}

TEST(MeridianArcReference, OneDegreeOfLatitudeAsPublished) {
  // 110.574 km at the equator, 111.694 km at the poles (e.g. Torge & Mueller, Geodesy, 2012).
  EXPECT_NEAR(meridian_arc(0.5) - meridian_arc(-0.5), 110.574, 0.001);
  EXPECT_NEAR(meridian_arc(90) - meridian_arc(89), 111.694, 0.001);
}

TEST(TransverseMercator, LatitudeAlongTheCentralMeridianIsTheMeridianArc) {
  for (const double latitude : {0.0, -26.0, 45.0, 70.0}) {
    const auto tm = GeographicProjection::transverse_mercator({28.0, latitude});
    const PlanarPoint centre = tm.project({28.0, latitude});
    EXPECT_NEAR(centre.x, 0, 1e-9);
    EXPECT_NEAR(centre.y, 0, 1e-9);
    const PlanarPoint north = tm.project({28.0, latitude + 1});
    EXPECT_NEAR(north.x, 0, 1e-9) << latitude;
    EXPECT_NEAR(north.y, meridian_arc(latitude + 1) - meridian_arc(latitude), 1e-6) << latitude;
  }
}

TEST(TransverseMercator, PointsAroundTheCentreMatchThePublishedSeries) {
  const LonLat centre{-63.5, 51.25};
  const auto tm = GeographicProjection::transverse_mercator(centre);
  for (const double dlon : {-0.8, -0.05, 0.3, 1.0})
    for (const double dlat : {-0.6, 0.0, 0.45}) {
      const LonLat p{centre.longitude + dlon, centre.latitude + dlat};
      const PlanarPoint got = tm.project(p);
      const PlanarPoint want = snyder_transverse_mercator(p, centre, 1.0);
      EXPECT_NEAR(got.x, want.x, 1e-6) << dlon << " " << dlat;
      EXPECT_NEAR(got.y, want.y, 1e-6) << dlon << " " << dlat;
    }
}

TEST(TransverseMercator, DefinitionNamesTheCentreAndTheEllipsoid) {
  const auto tm = GeographicProjection::transverse_mercator({27.25, -25.5});
  EXPECT_THAT(tm.definition(), HasSubstr("+proj=tmerc"));
  EXPECT_THAT(tm.definition(), HasSubstr("+lat_0=-25.5"));
  EXPECT_THAT(tm.definition(), HasSubstr("+lon_0=27.25"));
  EXPECT_THAT(tm.definition(), HasSubstr("+k=1"));
  EXPECT_THAT(tm.definition(), HasSubstr("WGS84"));
}

TEST(NamedCrs, UtmZone35SouthGivesEastingAndNorthingInKm) {
  // EPSG:32735: central meridian 27 E, scale 0.9996, false easting 500 km, false northing
  // 10,000 km. On the central meridian the northing is 10,000 km less the scaled meridian arc.
  const auto utm = GeographicProjection::named("EPSG:32735");
  const PlanarPoint on_meridian = utm.project({27.0, -26.0});
  EXPECT_NEAR(on_meridian.x, 500.0, 1e-9);
  EXPECT_NEAR(on_meridian.y, 10000.0 - 0.9996 * meridian_arc(26.0), 1e-6);

  const LonLat pretoria{28.1881, -25.7461};
  const PlanarPoint got = utm.project(pretoria);
  const PlanarPoint series = snyder_transverse_mercator(pretoria, {27.0, 0.0}, 0.9996);
  EXPECT_NEAR(got.x, 500.0 + series.x, 1e-5);
  EXPECT_NEAR(got.y, 10000.0 + series.y, 1e-5);
  EXPECT_THAT(utm.definition(), HasSubstr("+zone=35 +south"));
}

TEST(NamedCrs, UnitsOtherThanMetresComeOutInKm) {
  // NAD83 / California zone 3: EPSG:2227 in US survey feet, EPSG:26943 the same in metres.
  // EPSG rounds the false origin in feet to 0.001 ft, so the two differ by 0.1 mm.
  const auto feet = GeographicProjection::named("EPSG:2227");
  const auto metres = GeographicProjection::named("EPSG:26943");
  const LonLat p{-121.9, 37.4};
  EXPECT_NEAR(feet.project(p).x, metres.project(p).x, 1e-6);
  EXPECT_NEAR(feet.project(p).y, metres.project(p).y, 1e-6);
  // A PROJ string without "+type=crs" is taken as the CRS it describes.
  const auto proj_string = GeographicProjection::named("+proj=utm +zone=35 +south +datum=WGS84");
  EXPECT_NEAR(proj_string.project({27.0, -26.0}).x, 500.0, 1e-9);
}

TEST(NamedCrs, GeographicOrUnknownCrsIsRefused) {
  const struct {
    const char* crs;
    const char* part;
  } cases[] = {
      {"EPSG:4326", "not a projected CRS"},
      {"EPSG:4979", "not a projected CRS"},
      {"EPSG:99999999", "PROJ does not know the CRS \"EPSG:99999999\""},
      {"not a crs", "PROJ does not know"},
  };
  for (const auto& c : cases) {
    try {
      GeographicProjection::named(c.crs);
      ADD_FAILURE() << c.crs << " accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.part)) << c.crs;
    }
  }
}

TEST(GeographicCentre, MeanLatitudeAndLongitudeAcrossTheAntimeridian) {
  const std::vector<LonLat> ordinary{{27, -25}, {29, -27}, {28, -26}};
  EXPECT_DOUBLE_EQ(geographic_centre(ordinary).longitude, 28);
  EXPECT_DOUBLE_EQ(geographic_centre(ordinary).latitude, -26);
  const std::vector<LonLat> straddling{{179.5, 10}, {-179.7, 12}, {179.9, 11}};
  EXPECT_NEAR(std::abs(geographic_centre(straddling).longitude), 179.9, 1e-9);
  EXPECT_DOUBLE_EQ(geographic_centre(straddling).latitude, 11);
}

TEST(GeographicStations, ProjectedAboutTheSurveyCentre) {
  orvanta::io::StationReadOptions options;
  options.geographic = true;
  const auto survey = orvanta::io::read_station_file(
      orvanta::test::station_fixture("station_geographic.csv"), options);
  ASSERT_EQ(survey.stations.size(), 3u);
  EXPECT_THAT(survey.projection, HasSubstr("+lon_0=28 "));
  EXPECT_THAT(survey.projection, HasSubstr("+lat_0=-26 "));
  const double expected_y[] = {0.0, meridian_arc(-25.5) - meridian_arc(-26.0),
                               meridian_arc(-26.5) - meridian_arc(-26.0)};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(survey.stations[i].x, 0, 1e-9);
    EXPECT_NEAR(survey.stations[i].y, expected_y[i], 1e-6);
  }
  EXPECT_NEAR(survey.stations[1].y, 55.4, 0.1);  // half a degree of latitude
}

// The projection is the survey's own across the antimeridian too; where one transverse
// Mercator would stretch lengths, the refusals below say so.
TEST(GeographicStations, TransverseMercatorAboutTheSurveyAcrossTheAntimeridian) {
  orvanta::io::StationReadOptions options;
  options.geographic = true;
  const orvanta::test::OwnTemporaryFile across("lon,lat,gz\n179.5,10,1\n-179.5,10,2\n", ".csv");
  const auto survey = orvanta::io::read_station_file(across.path(), options);
  EXPECT_NEAR(survey.stations[0].x, -survey.stations[1].x, 1e-6);
  EXPECT_NEAR(survey.stations[1].x - survey.stations[0].x, 109.6, 0.1);  // 1 degree at 10 N
  // 10 degrees from the central meridian stretches lengths by 1.5 % on the equator, 0.4 % at 60.
  const orvanta::test::OwnTemporaryFile north("lon,lat,gz\n-10,60,1\n10,60,2\n", ".csv");
  EXPECT_NO_THROW(orvanta::io::read_station_file(north.path(), options));
  const std::vector<LonLat> around{{-170, 0}, {170, 0}, {10, 0}};
  EXPECT_DOUBLE_EQ(orvanta::io::longitude_span(around), 180);
}

TEST(GeographicStations, NamedCrsAndItsRefusals) {
  orvanta::io::StationReadOptions options;
  options.geographic = true;
  options.crs = "EPSG:32735";
  const auto utm = orvanta::io::read_station_file(
      orvanta::test::station_fixture("station_geographic.csv"), options);
  EXPECT_NEAR(utm.stations.at(0).x, 500 + snyder_transverse_mercator({28, -26}, {27, 0}, 0.9996).x,
              1e-5);
  EXPECT_THAT(utm.projection, HasSubstr("+proj=utm"));

  const struct {
    const char* what;
    std::string text;
    std::string crs;
    long line;
    const char* part;
  } cases[] = {
      {"latitude beyond the pole", "lon,lat,gz\n28,-26,1\n28,95,1\n", "", 3, "latitude 95"},
      {"projected metres as degrees", "lon,lat,gz\n512000,7123000,1\n", "", 2, "longitude 512000"},
      {"geographic target CRS", "lon,lat,gz\n28,-26,1\n", "EPSG:4326", 0, "not a projected CRS"},
      // Once projected about -180 when the stations spanned 340 degrees.
      {"around the globe", "lon,lat,gz\n-170,0,1\n-85,0,1\n0,0,1\n85,0,1\n170,0,1\n", "", 3,
       "(they span 275 degrees of longitude): a transverse Mercator about their centre stretches "
       "lengths there by 94.2 %"},
      {"twenty degrees on the equator", "lon,lat,gz\n-10,0,1\n0,0,1\n10,0,1\n", "", 2,
       "stretches lengths there by 1.5 %, more than the 1 % allowed"},
  };
  for (const auto& c : cases) {
    const orvanta::test::OwnTemporaryFile file(c.text, ".csv");
    options.crs = c.crs;
    try {
      orvanta::io::read_station_file(file.path(), options);
      ADD_FAILURE() << c.what << ": read without complaint";
    } catch (const orvanta::io::Failure& e) {
      EXPECT_EQ(e.line(), c.line) << c.what;
      EXPECT_THAT(e.problem(), HasSubstr(c.part)) << c.what;
    }
  }
}

}  // namespace
