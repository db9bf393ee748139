#include "io/station_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/failure.h"
#include "station_test_files.h"

namespace {

using orvanta::io::ColumnNames;
using orvanta::io::detect_station_format;
using orvanta::io::Failure;
using orvanta::io::HeightUnits;
using orvanta::io::parse_column_names;
using orvanta::io::parse_height_units;
using orvanta::io::read_station_file;
using orvanta::io::StationFormat;
using orvanta::io::StationReadOptions;
using orvanta::model::Station;
using orvanta::test::OwnTemporaryFile;
using orvanta::test::station_fixture;
using testing::HasSubstr;

struct Expected {
  double x, y, z, value, sigma;
};

void expect_stations(const orvanta::model::Survey& survey, const std::vector<Expected>& expected) {
  ASSERT_EQ(survey.stations.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Station& s = survey.stations[i];
    const Expected& e = expected[i];
    EXPECT_DOUBLE_EQ(s.x, e.x) << "station " << i;
    EXPECT_DOUBLE_EQ(s.y, e.y) << "station " << i;
    EXPECT_DOUBLE_EQ(s.z, e.z) << "station " << i;
    EXPECT_DOUBLE_EQ(s.value, e.value) << "station " << i;
    EXPECT_DOUBLE_EQ(s.sigma, e.sigma) << "station " << i;
  }
}

TEST(StationFormatDetection, FromTheFirstLineThatIsNotAComment) {
  const struct {
    const char* fixture;
    StationFormat format;
  } cases[] = {
      {"station_survey.xyz", StationFormat::xyz},
      {"station_table.csv", StationFormat::table},
      {"station_table.txt", StationFormat::table},
      {"grv_documented_layout.grv", StationFormat::ubc_gravity},
      {"grv_predicted.grv", StationFormat::ubc_gravity},
  };
  for (const auto& c : cases)
    EXPECT_EQ(detect_station_format(station_fixture(c.fixture)), c.format) << c.fixture;
}

TEST(StationFile, XyzSkipsCommentsAndExtraFieldsAndTakesTheDefaultHeight) {
  StationReadOptions options;
  options.default_height_km = 0.0004;
  const auto survey = read_station_file(station_fixture("station_survey.xyz"), options);
  expect_stations(survey, {{9.309, 23.117, -0.0004, 43.081454, 0},
                           {5.765, 79.541, -0.0004, -0.360721, 0},
                           {12.5, 0.25, -0.0004, 15, 0}});
  EXPECT_EQ(survey.projection, "");
  // The lines the stations came from, for the messages that name them.
  EXPECT_EQ(survey.stations[0].line, 2);
  EXPECT_EQ(survey.stations[2].line, 5);
}

TEST(StationFile, CsvTableByUsualNamesWithHeightsInMetres) {
  const auto survey = read_station_file(station_fixture("station_table.csv"));
  expect_stations(survey, {{10.0, 20.0, -0.0015, -12.25, 0.05},
                           {10.5, 20.0, 0, 3.5, 0.1},
                           {11.0, 21.25, -2.0, 0.0, 0.2}});
}

TEST(StationFile, WhitespaceTableByChosenNamesWithHeightsInKm) {
  StationReadOptions options;
  options.columns = parse_column_names("x=E_km, y=N_km,height=H_KM,value=anom_mgal");
  options.height_units = HeightUnits::kilometres;
  options.default_height_km = 5;  // not used: the file has heights
  const auto survey = read_station_file(station_fixture("station_table.txt"), options);
  expect_stations(survey, {{1.0, 2.0, -0.0012, 5.5, 0}, {1.5, 2.0, 0, -0.25, 0}});
}

TEST(StationFile, ChosenNameWinsOverTheUsualOne) {
  const OwnTemporaryFile file("x,y,gz,gz_terrain_corrected\n1,2,3,4\n", ".csv");
  StationReadOptions options;
  options.columns.value = "gz_terrain_corrected";
  EXPECT_DOUBLE_EQ(read_station_file(file.path(), options).stations.at(0).value, 4);
  EXPECT_DOUBLE_EQ(read_station_file(file.path()).stations.at(0).value, 3);
}

TEST(StationFile, ForcedFormatOverridesDetection) {
  StationReadOptions options;
  options.format = StationFormat::xyz;
  try {
    read_station_file(station_fixture("station_table.csv"), options);
    FAIL() << "a header read as numbers";
  } catch (const Failure& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_THAT(e.problem(), HasSubstr("\"Station\" where a number belongs"));
  }
}

TEST(StationFile, BadInputNamesFileLineAndWhatIsWrong) {
  const struct {
    const char* what;
    std::string text;
    const char* columns;  // as the user writes them
    long line;
    std::string part;
  } cases[] = {
      {"text for a number", "1 2 3\n4 abc 6\n", "", 2, "y holds \"abc\" where a number belongs"},
      {"NaN", "1 2 nan\n", "", 1, "\"nan\", which is not a finite number"},
      {"infinity in a table", "x y gz\n1 2 -inf\n", "", 2, "\"-inf\", which is not a finite"},
      {"overflow", "1 2 1e999\n", "", 1, "not a finite number"},
      {"xyz row too short", "1 2 3\n1 2\n", "", 2, "2 fields where x y value belong"},
      {"table row too short", "x,y,gz\n1,2\n", "", 2, "2 fields where the header names 3"},
      {"table row too long", "x y gz\n1 2 3 4\n", "", 2, "4 fields where the header names 3"},
      {"empty CSV field", "x,y,gz\n1,,3\n", "", 2, "column \"y\" is empty"},
      {"zero uncertainty", "x,y,gz,sigma\n1,2,3,0\n", "", 2, "uncertainty \"0\" is not positive"},
      {"negative uncertainty", "x,y,gz,err\n1,2,3,-0.1\n", "sigma=err", 2, "not positive"},
      {"no value column", "lon,lat,height\n1,2,3\n", "", 1,
       "no column for value (usual names: gz, value, gravity, bouguer, grav); the header "
       "names: lon, lat, height; choose one with value=NAME"},
      {"unknown chosen name", "x,y,gz\n1,2,3\n", "sigma=std_mgal", 1,
       "no column named \"std_mgal\" for sigma; the header names: x, y, gz"},
      {"fourth number on an .xyz line", "1 2 3 name\n4 5 6 7\n", "", 2,
       "4 numbers where an .xyz station holds three, x y value"},
      {"UBC-GIF file without its count line", "650000 7200000 1200.5 -12.5 0.05\n", "", 1,
       "E N ELEV Grav of a UBC-GIF observation file without its count line"},
      {"value beyond the limit", "1 2 -1e308\n", "", 1, "the value -1e+308 mGal lies beyond"},
      {"mistyped coordinate", "5227000 2 3\n", "", 1, "x 5227000 km lies beyond the limit"},
      {"height beyond the limit", "x y z gz\n1 2 2e12 3\n", "", 2,
       "the height 2e+09 km lies beyond"},
      {"uncertainty too fine", "x,y,gz,sigma\n1,2,3,1e-200\n", "", 2, "finer than the finest"},
      {"uncertainty too coarse", "x,y,gz,sigma\n1,2,3,1e30\n", "", 2, "coarser than the"},
      {"header alone", "# comment\nx,y,gz\n", "", 0, "holds no station"},
      {"comments alone", "# comment\n\n", "", 0, "holds no station"},
      {"empty file", "", "", 0, "holds no station"},
  };
  for (const auto& c : cases) {
    const OwnTemporaryFile file(c.text, ".dat");
    StationReadOptions options;
    options.columns = parse_column_names(c.columns);
    try {
      read_station_file(file.path(), options);
      ADD_FAILURE() << c.what << ": read without complaint";
    } catch (const Failure& e) {
      EXPECT_EQ(e.path(), file.path()) << c.what;
      EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
      EXPECT_THAT(e.problem(), HasSubstr(c.part)) << c.what;
    }
  }
}

TEST(StationFile, RealSurveyAsItsDescriptionGivesIt) {
  const auto path = std::filesystem::path(ORVANTA_SHARED_DATA) / "za_bushveld_sba.xyz";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no shared survey data at " << path;
  const auto survey = read_station_file(path);
  ASSERT_EQ(survey.stations.size(), 2260u);
  double min_x = 1e300, min_y = 1e300, min_value = 1e300, max_value = -1e300;
  for (const Station& s : survey.stations) {
    min_x = std::min(min_x, s.x), min_y = std::min(min_y, s.y);
    min_value = std::min(min_value, s.value), max_value = std::max(max_value, s.value);
    EXPECT_EQ(s.z, 0);
  }
  EXPECT_NEAR(min_x, 1.0, 1e-9);
  EXPECT_NEAR(min_y, 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(min_value, -170.16);
  EXPECT_DOUBLE_EQ(max_value, -26.94);
}

TEST(StationFile, FolderGivenAsFileIsRefused) {
  try {
    read_station_file(std::filesystem::temp_directory_path());
    FAIL() << "a folder was read";
  } catch (const Failure& e) {
    EXPECT_EQ(e.line(), 0);
    EXPECT_THAT(e.problem(), HasSubstr("folder"));
  }
}

TEST(ColumnNames, ParsedFromTheirTextForm) {
  const ColumnNames all = parse_column_names("x=E, y=N ,height=Elev (m),value=GZ,sigma=err");
  EXPECT_EQ(all.x, "E");
  EXPECT_EQ(all.y, "N");
  EXPECT_EQ(all.height, "Elev (m)");
  EXPECT_EQ(all.value, "GZ");
  EXPECT_EQ(all.sigma, "err");
  const ColumnNames some = parse_column_names("VALUE=bouguer_2670");
  EXPECT_EQ(some.value, "bouguer_2670");
  EXPECT_EQ(some.x, "");
  EXPECT_EQ(parse_column_names("").x, "");
}

TEST(ColumnNames, MistakesAreNamed) {
  const struct {
    const char* text;
    const char* part;
  } cases[] = {
      {"x=a,lon=b", "\"lon=b\" names no role"},
      {"x=a,y", "\"y\" is not ROLE=NAME"},
      {"x=", "\"x=\" names no column"},
      {"x=a,X=b", "x is given twice"},
  };
  for (const auto& c : cases) {
    try {
      parse_column_names(c.text);
      ADD_FAILURE() << c.text << " accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.part)) << c.text;
    }
  }
}

TEST(HeightUnits, MetresOrKilometres) {
  EXPECT_EQ(parse_height_units("m"), HeightUnits::metres);
  EXPECT_EQ(parse_height_units("KM"), HeightUnits::kilometres);
  EXPECT_THROW(parse_height_units("ft"), std::invalid_argument);
}

}  // namespace
