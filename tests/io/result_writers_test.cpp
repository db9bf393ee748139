// Every model and data writer replaces its file only once the new one is complete: a write that
// fails says which file, and leaves an earlier file as it was. The tests run as root, where
// permissions stop nothing, so a write is made to fail by a path that cannot be a file, or by
// a cap on the size of files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "io/csv_tables.h"
#include "io/failure.h"
#include "io/ubc_mesh.h"
#include "io/ubc_model.h"
#include "io/vtr_writer.h"
#include "model_files_fixture.h"
#include "test_support.h"

namespace orvanta::io {
namespace {

using Writer = std::function<void(const std::filesystem::path&)>;

// Each writer with a good input, and with an input it must refuse.
struct NamedWriter {
  const char* name;
  Writer write;
  Writer write_refused;
};

// ctest lists the case by its name rather than its bytes.
void PrintTo(const NamedWriter& c, std::ostream* out) { *out << c.name; }

model::CubeModel good_model() { return test::indexed_model(test::uneven_mesh()); }

model::CubeModel model_with_nan() {
  model::CubeModel model = good_model();
  model.density[5] = std::nan("");
  return model;
}

model::Survey one_station(double sigma) {
  model::Survey survey;
  survey.stations = {{0.1, 0.2, -0.001, 3.0, sigma}};
  return survey;
}

const NamedWriter kWriters[] = {
    {"UbcMesh", [](const auto& path) { write_ubc_mesh(path, test::uneven_mesh()); },
     [](const auto& path) {
       model::TensorMesh mesh = test::uneven_mesh();
       mesh.dz[1] = 0;
       write_ubc_mesh(path, mesh);
     }},
    {"UbcModel",
     [](const auto& path) { write_ubc_model(path, good_model().mesh, good_model().density); },
     [](const auto& path) { write_ubc_model(path, good_model().mesh, model_with_nan().density); }},
    {"UbcDensity", [](const auto& path) { write_ubc_density(path, good_model()); },
     [](const auto& path) { write_ubc_density(path, model_with_nan()); }},
    {"Vtr", [](const auto& path) { write_vtr(path, good_model()); },
     [](const auto& path) { write_vtr(path, model_with_nan()); }},
    {"ModelCsv", [](const auto& path) { write_model_csv(path, good_model()); },
     [](const auto& path) { write_model_csv(path, model_with_nan()); }},
    {"DataCsv", [](const auto& path) { write_data_csv(path, one_station(0.5), std::vector{2.0}); },
     [](const auto& path) { write_data_csv(path, one_station(0), std::vector{2.0}); }},
};

class ResultWriter : public ::testing::TestWithParam<NamedWriter> {
 protected:
  // Calls the writer and returns its failure, or fails the test when it wrote.
  static Failure failure_of(const Writer& write, const std::filesystem::path& path) {
    try {
      write(path);
    } catch (const Failure& failure) {
      return failure;
    }
    ADD_FAILURE() << "wrote " << path;
    return Failure(path, -1, "");
  }

  const test::ScratchFolder folder_;
};

TEST_P(ResultWriter, NamesTheFileItCannotWrite) {
  const auto regular_file = folder_.write("a_file", "not a folder");
  for (const auto& path : {regular_file / "result", folder_ / "missing_folder" / "result"}) {
    const Failure failure = failure_of(GetParam().write, path);
    EXPECT_EQ(failure.path(), path);
    EXPECT_EQ(failure.line(), 0);
    EXPECT_EQ(failure.problem(), "cannot be written");
  }
}

TEST_P(ResultWriter, FailedWriteLeavesTheEarlierFile) {
  const auto path = folder_.write("result", "earlier result\n");
  {
    // Files capped at 8 bytes: the write fails part-way, as on a full disk.
    const test::FileSizeLimit limit(8);
    EXPECT_EQ(failure_of(GetParam().write, path).problem(), "cannot be written");
  }
  EXPECT_EQ(test::file_text(path), "earlier result\n");

  // A model the writer refuses leaves it too, and no temporary file behind.
  EXPECT_NE(failure_of(GetParam().write_refused, path).problem().find("not written"),
            std::string::npos);
  EXPECT_EQ(test::file_text(path), "earlier result\n");

  GetParam().write(path);
  EXPECT_NE(test::file_text(path), "earlier result\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_ / ""),
                          std::filesystem::directory_iterator()),
            1);
}

INSTANTIATE_TEST_SUITE_P(AllWriters, ResultWriter, ::testing::ValuesIn(kWriters),
                         [](const auto& named) { return std::string(named.param.name); });

}  // namespace
}  // namespace orvanta::io
