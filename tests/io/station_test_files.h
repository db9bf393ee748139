// Files for the station reader tests: the fixtures, and temporary files that are this test's
// own (ctest runs the tests of one program side by side) and are removed when it ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orvanta::test {

inline std::filesystem::path station_fixture(const std::string& name) {
  return std::filesystem::path(ORVANTA_FIXTURES) / "io" / name;
}

class OwnTemporaryFile {
 public:
  // `suffix` keeps apart two files of one test.
  explicit OwnTemporaryFile(const std::string& suffix = ".txt") {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() /
            ("orvanta_" + name + "_" + std::to_string(::getpid()) + suffix);
  }
  OwnTemporaryFile(const std::string& text, const std::string& suffix) : OwnTemporaryFile(suffix) {
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~OwnTemporaryFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  OwnTemporaryFile(const OwnTemporaryFile&) = delete;
  OwnTemporaryFile& operator=(const OwnTemporaryFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace orvanta::test
