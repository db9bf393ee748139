/*
 * Runs the batch program in-process, with string streams for its input and output and a scratch
 * folder for its results, and checks exit status, messages and file layout. The BatchProgram tests
 * go through the fixture's run, except the one that needs a folder that does not exist; the
 * BatchOutput test calls the formatting functions directly. Many expected texts include their
 * blanks, so a shifted column fails.
 */
#include "batch_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch_output.h"
#include "scratch_folder.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using orvanta::batch::run_batch_program;
using orvanta::test::file_text;
using orvanta::test::lines_of;

const std::string kFixture = ORVANTA_FIXTURES "/batch/four_stations.xyz";

struct ProgramRun {
  int status;
  std::string out, err;
};

class BatchProgram : public testing::Test {
 protected:
  ProgramRun run(const std::vector<std::string>& args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_batch_program(args, in, out, err, folder_);
    return {status, out.str(), err.str()};
  }
  const orvanta::test::ScratchFolder scratch_;
  // Must stay below scratch_: members are initialised in order of declaration, and this one reads
  // the other's path.
  const fs::path folder_ = scratch_.path();
};

TEST_F(BatchProgram, AnswersQuestionAndWritesBothFilesInTheirLayout) {
  // The blanks after the name are not part of it: the program must still find the file.
  const ProgramRun r = run({}, kFixture + "   \n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto out = lines_of(r.out);
  // The question, the parameter count and one line for each of 40 iterations, which puts iteration
  // `it` at index it + 1.
  ASSERT_EQ(out.size(), 42u);
  EXPECT_EQ(out[0], " Nome do arquivo com dados grav. ?");
  EXPECT_EQ(out[1], " numero de parametros= 150 correto");
  for (int it = 1; it <= 40; ++it) {
    std::istringstream line(out[std::size_t(it) + 1]);
    std::string label, rest;
    int number = 0;
    double error = -1;
    line >> label >> number >> error;
    // Three fields and nothing more: reading a further word has to fail.
    EXPECT_TRUE(line && !(line >> rest)) << out[std::size_t(it) + 1];
    EXPECT_EQ(out[std::size_t(it) + 1].rfind(" erro=  ", 0), 0u);
    EXPECT_EQ(number, it);
    EXPECT_GE(error, 0.0);
  }

  // Stations in file order with the coordinates as read; the spread-out last station counts.
  const auto field = lines_of(file_text(folder_ / "sale_teorica.xyz"));
  ASSERT_EQ(field.size(), 4u);
  // rfind with position 0 tests for a prefix, which leaves the value after the coordinates open.
  EXPECT_EQ(field[0].rfind(" 12.5 30 ", 0), 0u) << field[0];
  EXPECT_EQ(field[1].rfind(" 20 60.5 ", 0), 0u) << field[1];
  EXPECT_EQ(field[3].rfind(" 35.5 5.25 ", 0), 0u) << field[3];

  const auto cubes = lines_of(file_text(folder_ / "cubos.xyz"));
  ASSERT_EQ(cubes.size(), 150u);
  // An index of 5 characters and four numbers of 10 make 45; the comparisons below stop at 35,
  // before the last number.
  for (const auto& line : cubes) EXPECT_EQ(line.size(), 45u) << line;
  // x runs fastest, then y, then z. With centres 8 apart there are 5 cubes along x, 10 along y and
  // 3 in depth, so cube 6 starts the second row, cube 51 the second layer, and cube 150 is the
  // last.
  EXPECT_EQ(cubes[0].substr(0, 35), "    1     4.000     4.000     4.000");
  EXPECT_EQ(cubes[4].substr(0, 35), "    5    36.000     4.000     4.000");
  EXPECT_EQ(cubes[5].substr(0, 35), "    6     4.000    12.000     4.000");
  EXPECT_EQ(cubes[50].substr(0, 35), "   51     4.000     4.000    12.000");
  EXPECT_EQ(cubes[149].substr(0, 35), "  150    36.000    76.000    20.000");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".orvanta-lock", "cubos.xyz", "sale_teorica.xyz"}))
      << "no temporary file is left behind";
}

TEST_F(BatchProgram, FileNameOnCommandLineAsksNothing) {
  // The input is empty, so a program that still asked for a name would get none.
  const ProgramRun r = run({kFixture}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(r.out)[0], " numero de parametros= 150 correto");
  EXPECT_TRUE(fs::exists(folder_ / "cubos.xyz"));
}

TEST_F(BatchProgram, HelpPrintsUsage) {
  const ProgramRun r = run({"--help"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("uso: orvanta_batch"), std::string::npos);
}

// Every failure says what went wrong on the error stream, exits non-zero and leaves the
// results of an earlier run as they were.
TEST_F(BatchProgram, BadInputFailsAndKeepsEarlierResults) {
  // The unnamed stream closes at the end of the statement, so the text is written before the
  // program runs.
  std::ofstream(folder_ / "cubos.xyz") << "earlier cubes\n";
  std::ofstream(folder_ / "sale_teorica.xyz") << "earlier field\n";
  const fs::path header = folder_ / "header.xyz", empty = folder_ / "empty.xyz";
  std::ofstream(header) << "x y g\n1 2 3\n";
  std::ofstream(empty) << "\n";
  struct Case {
    std::string input, stdout_part, stderr_part;
  };
  // In turn: input that ends before a name, a path that does not exist, a header where numbers
  // belong, a file without stations, and a name of 10 MiB.
  const Case cases[] = {
      {"", "", "a entrada terminou antes do nome"},
      {"/nonexistent/dados.xyz\n", "", "/nonexistent/dados.xyz"},
      {header.string() + "\n", "", "header.xyz:1: \"x\" não é um número"},
      {empty.string() + "\n", " erro na formacao dos parametros", "nenhuma estação"},
      {std::string(10 << 20, 'a'), "", "nome de arquivo com mais de 4096 caracteres: \"aaa"},
  };
  for (const auto& c : cases) {
    const ProgramRun r = run({}, c.input);
    EXPECT_NE(r.status, 0) << c.input.substr(0, 100);
    EXPECT_LT(r.err.size(), 300u) << "the answer is quoted, not echoed whole";
    EXPECT_NE(r.out.find(c.stdout_part), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.stderr_part), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("numero de parametros="), std::string::npos) << "solver must not run";
  }
  EXPECT_EQ(file_text(folder_ / "cubos.xyz"), "earlier cubes\n");
  EXPECT_EQ(file_text(folder_ / "sale_teorica.xyz"), "earlier field\n");
}

TEST_F(BatchProgram, UnwritableOutputFolderIsReported) {
  std::istringstream in;
  std::ostringstream out, err;
  // Called directly because `run` passes the scratch folder itself.
  const int status =
      run_batch_program({kFixture}, in, out, err, folder_ / "no" / "such" / "folder");
  EXPECT_NE(status, 0);
  EXPECT_NE(err.str().find("sale_teorica.xyz"), std::string::npos) << err.str();
}

TEST(BatchOutput, FixedFieldRoundsOrFillsWithAsterisks) {
  using orvanta::batch::fixed_field;
  struct Case {
    double value;
    const char* text;
  };
  // Values close to the limit show that the width is tested after rounding: 9999.9996 becomes
  // 10000.000, nine characters for a field of eight, while 9999.9994 still fits as 9999.999. The
  // minus sign takes a place, so negative values run out near -1000.
  const Case cases[] = {
      {0.0, "   0.000"},       {4.0, "   4.000"},       {-3.9125, "  -3.913"},
      {9999.9994, "9999.999"}, {9999.9996, "********"}, {-999.9994, "-999.999"},
      {-999.9996, "********"}, {-1000.0, "********"},   {12345.0, "********"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed_field(c.value, 8, 3), c.text) << c.value;
  // Only the number that overflows turns to asterisks; the other columns keep their places.
  EXPECT_EQ(orvanta::batch::cube_line(150, 36, 76, 20, 1e6),
            "  150    36.000    76.000    20.000  ********");
}

}  // namespace
