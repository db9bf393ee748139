/*
 * Checks that gravity stations survive the way between a survey in memory and a UBC text file,
 * which starts with a station count and then has one station per line. In memory positions are in
 * km with z positive down, in the file in metres with elevation positive up, so both the factor of
 * 1000 and the change of sign are under test. Reading is tried on fixtures and on short broken
 * texts that must raise a Failure. Writing is checked by reading back and also on the raw fields,
 * because a round trip alone would miss an error made alike in both directions.
 */
#include "io/ubc_gravity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/failure.h"
#include "io/line_reader.h"
#include "io/number.h"
#include "io/station_file.h"
#include "station_test_files.h"
#include "test_support.h"

namespace {

using orvanta::io::Failure;
using orvanta::io::read_ubc_gravity;
using orvanta::io::write_ubc_gravity;
using orvanta::model::Station;
using orvanta::model::Survey;
using orvanta::test::OwnTemporaryFile;
using orvanta::test::station_fixture;
using testing::HasSubstr;

// The stations mix signs, a height of only 0.4 m (z -0.0004 km) and a value of 1e-7, so that lost
// digits or a lost sign show up. Each sigma is positive, which the writer needs to choose the
// layout with uncertainties; a test that wants the other layout sets one to 0.
Survey three_stations() {
  Survey survey;
  survey.stations = {{9.309, 23.117, -0.0004, 43.081454, 0.05},
                     {-5.765, 79.541, 0.0125, -0.360721, 0.1},
                     {1234.5678, -0.001, -2.5, 1e-7, 2.5}};
  return survey;
}

TEST(UbcGravityRead, DocumentedLayoutInKmWithElevationUpAndSignKept) {
  // Comment lines, a comment after the count, Fortran E numbers: the manual's example layout.
  const Survey survey = read_ubc_gravity(station_fixture("grv_documented_layout.grv"));
  // ASSERT stops the test here on a wrong count, before the fixed indices below could run past the
  // end of the vector.
  ASSERT_EQ(survey.stations.size(), 4u);
  const Station& first = survey.stations[0];
  EXPECT_DOUBLE_EQ(first.x, 0);
  EXPECT_DOUBLE_EQ(first.y, 0);
  EXPECT_DOUBLE_EQ(first.z, -0.001);  // 1 m above the datum
  EXPECT_DOUBLE_EQ(first.value, 17.4532);
  EXPECT_DOUBLE_EQ(first.sigma, 0.5);
  const Station& third = survey.stations[2];
  EXPECT_DOUBLE_EQ(third.x, 1.0);
  EXPECT_DOUBLE_EQ(third.y, 0.95);
  EXPECT_DOUBLE_EQ(third.z, 0.0025);  // 2.5 m below the datum
  EXPECT_DOUBLE_EQ(third.value, -1.09);
  EXPECT_DOUBLE_EQ(survey.stations[3].value, -3.975);
  EXPECT_EQ(survey.projection, "");
}

// A file without the uncertainty column still reads, and sigma 0 then stands for "none assigned".
// That cannot be confused with a value from a file, since the reader refuses a written uncertainty
// of 0.
TEST(UbcGravityRead, PredictedDataLayoutLeavesUncertaintiesUnassigned) {
  const Survey survey = read_ubc_gravity(station_fixture("grv_predicted.grv"));
  ASSERT_EQ(survey.stations.size(), 2u);
  EXPECT_DOUBLE_EQ(survey.stations[1].x, 0.3);
  EXPECT_DOUBLE_EQ(survey.stations[1].value, -0.5);
  EXPECT_EQ(survey.stations[0].sigma, 0);
  EXPECT_EQ(survey.stations[1].sigma, 0);
}

TEST(UbcGravityRead, StationFileReaderTakesItToo) {
  const Survey survey =
      orvanta::io::read_station_file(station_fixture("grv_documented_layout.grv"));
  EXPECT_EQ(survey.stations.size(), 4u);
  // The same file that has just been read must be refused once the caller asks for geographic
  // coordinates, because this layout holds positions in metres.
  orvanta::io::StationReadOptions geographic;
  geographic.geographic = true;
  EXPECT_THROW(
      orvanta::io::read_station_file(station_fixture("grv_documented_layout.grv"), geographic),
      Failure);
}

TEST(UbcGravityRead, BadInputNamesLineAndWhatIsWrong) {
  const struct {
    const char* what;
    std::string text;
    long line;
    const char* part;
  } cases[] = {
      {"fewer stations than counted", "3\n0 0 0 1 0.1\n", 0, "ends after 1 of the 3 stations"},
      {"count beyond memory", "9999999999\n0 0 0 1 0.1\n", 0, "ends after 1 of the 9999999999"},
      {"count beyond long", "1e300\n", 1, "where the number of stations belongs"},
      {"more stations than counted", "1\n0 0 0 1 0.1\n! c\n0 0 0 2 0.1\n", 4, "more stations"},
      {"zero uncertainty", "1\n0 0 0 1 0\n", 2, "Err holds \"0\": an uncertainty must be positive"},
      {"survey file without data", "1\n0 0 0\n", 2, "without a gravity value"},
      {"fraction as count", "2.5\n", 1, "where the number of stations belongs"},
      {"count with company", "2 5\n", 1, "the number of stations alone"},
      {"text as count", "stations\n", 1, "the count line holds \"stations\""},
      {"lost column", "2\n0 0 0 1 0.1\n0 0 0 1\n", 3, "4 fields where the stations above have 5"},
      {"text for a number", "1\n0 0 0 abc 0.1\n", 2, "Grav holds \"abc\""},
      {"NaN", "1\n0 nan 0 1 0.1\n", 2, "N holds \"nan\", which is not a finite number"},
      {"zero count", "0\n", 1, "holds no station"},
      {"comments alone", "! nothing\n", 0, "holds no station"},
      // Beyond the limits every station reader holds values to, where the misfit would overflow.
      {"value beyond the limit", "1\n0 0 0 -1e308 0.1\n", 2,
       "the value -1e+308 mGal lies beyond the limit of ±10000000 mGal"},
      {"value as a fuzzer wrote it", "1\n0 0 0 -3.4e203\n", 2, "the value -3.4e+203 mGal"},
      {"easting beyond the limit", "1\n5.227e12 0 0 1 0.1\n", 2,
       "x 5.227e+09 km lies beyond the limit of ±1000000 km"},
      {"elevation beyond the limit", "1\n0 0 2e12 1 0.1\n", 2, "the height 2e+09 km lies beyond"},
      {"uncertainty too fine", "1\n0 0 0 1 1e-200\n", 2, "finer than the finest allowed"},
  };
  for (const auto& c : cases) {
    // A fresh file for each case, so that no text can be mistaken for that of the case before.
    const OwnTemporaryFile file(c.text, ".grv");
    try {
      read_ubc_gravity(file.path());
      // ADD_FAILURE records the miss and lets the loop go on to the remaining cases. An exception
      // of another type, such as one from allocating 9999999999 stations up front, is not caught
      // below and fails the test.
      ADD_FAILURE() << c.what << ": read without complaint";
    } catch (const Failure& e) {
      EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
      EXPECT_THAT(e.problem(), HasSubstr(c.part)) << c.what;
    }
  }
}

TEST(UbcGravityWrite, ObservationsRoundTrip) {
  const Survey written = three_stations();
  const OwnTemporaryFile file(".grv");
  write_ubc_gravity(file.path(), written);
  const Survey read = read_ubc_gravity(file.path());
  ASSERT_EQ(read.stations.size(), written.stations.size());
  for (std::size_t i = 0; i < written.stations.size(); ++i) {
    const Station &w = written.stations[i], &r = read.stations[i];
    // Positions to 0.1 mm, as written; values and uncertainties exactly.
    EXPECT_NEAR(r.x, w.x, 1e-7);
    EXPECT_NEAR(r.y, w.y, 1e-7);
    EXPECT_NEAR(r.z, w.z, 1e-7);
    // Exact equality asks the writer for enough digits to recover the same double; a fixed number
    // of decimals would lose the 1e-7 of the third station.
    EXPECT_EQ(r.value, w.value);
    EXPECT_EQ(r.sigma, w.sigma);
  }
}

TEST(UbcGravityWrite, DocumentedLayoutInMetresWithElevationUp) {
  const OwnTemporaryFile file(".grv");
  write_ubc_gravity(file.path(), three_stations());
  const auto lines = orvanta::test::lines_of(orvanta::test::file_text(file.path()));
  ASSERT_EQ(lines.size(), 4u);
  // The count first on its line, as GRAV3D and SimPEG read it; what follows is a "!" comment.
  const auto count_line = orvanta::io::split_fields(lines[0]);
  EXPECT_EQ(count_line.at(0), "3");
  EXPECT_EQ(count_line.at(1), "!");
  EXPECT_THAT(lines[0], HasSubstr("mGal"));
  // The stations of three_stations() as the file must show them: x, y and elevation in metres,
  // then value and uncertainty unchanged. For the second one, z 0.0125 km below the datum becomes
  // 0.0125 * -1000 = -12.5.
  const std::vector<std::vector<double>> expected = {{9309.0, 23117.0, 0.4, 43.081454, 0.05},
                                                     {-5765.0, 79541.0, -12.5, -0.360721, 0.1},
                                                     {1234567.8, -1.0, 2500.0, 1e-7, 2.5}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Station i follows the count line, so it is at index i + 1, which is line i + 2 of the file
    // in the failure message.
    const auto fields = orvanta::io::split_fields(lines[i + 1]);
    ASSERT_EQ(fields.size(), 5u) << lines[i + 1];
    for (std::size_t j = 0; j < 5; ++j)
      EXPECT_NEAR(*orvanta::io::parse_number(fields[j]), expected[i][j], 1e-9)
          << "line " << i + 2 << " field " << j + 1;
  }
}

TEST(UbcGravityWrite, PredictedValuesAndTheLayoutWithoutUncertainty) {
  Survey survey = three_stations();
  const std::vector<double> predicted = {1.5, -2.25, 0.125};
  const OwnTemporaryFile with_sigma(".obs.grv");
  write_ubc_gravity(with_sigma.path(), survey, predicted);
  const Survey read = read_ubc_gravity(with_sigma.path());
  // The prediction takes the place of the station's own value, -0.360721, while the uncertainty
  // beside it still comes from the survey.
  EXPECT_EQ(read.stations.at(1).value, -2.25);
  EXPECT_EQ(read.stations.at(1).sigma, 0.1);

  survey.stations[2].sigma = 0;  // not every station has one: the predicted-data layout
  const OwnTemporaryFile without_sigma(".pre.grv");
  write_ubc_gravity(without_sigma.path(), survey, predicted);
  const auto lines = orvanta::test::lines_of(orvanta::test::file_text(without_sigma.path()));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(orvanta::io::split_fields(lines[1]).size(), 4u);
  // Station 0 has a sigma of 0.05 in the survey, yet reads back as 0: one station without an
  // uncertainty drops the column for the whole file, as the reader wants the same number of fields
  // on every line.
  EXPECT_EQ(read_ubc_gravity(without_sigma.path()).stations.at(0).sigma, 0);

  // One prediction for three stations is a mistake of the caller and not of the file, hence
  // std::invalid_argument instead of Failure.
  EXPECT_THROW(write_ubc_gravity(without_sigma.path(), survey, std::vector<double>{1.0}),
               std::invalid_argument);
}

TEST(UbcGravityWrite, UnwritablePathIsAFailureAndLeavesNothing) {
  // Only the name is used, as a folder that does not exist, so opening a file inside it has to
  // fail.
  const OwnTemporaryFile missing_folder(".folder");
  const auto target = missing_folder.path() / "data.grv";
  try {
    write_ubc_gravity(target, three_stations());
    FAIL() << "written into a missing folder";
  } catch (const Failure& e) {
    EXPECT_EQ(e.path(), target);
    // No line of the file is at fault, so the line stays 0 as for other problems of a whole file.
    EXPECT_EQ(e.line(), 0);
    EXPECT_THAT(e.problem(), HasSubstr("cannot be written"));
  }
  // The writer must not create the missing folder on its way to failing.
  EXPECT_FALSE(std::filesystem::exists(missing_folder.path()));
}

}  // namespace
