// Bounds and shape errors end the process with status -1 (255 as the parent sees it) after
// their message on standard error; each runs in a child process.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fl_isomesh.h"
#include "tmatrix.h"

namespace {

// A regular expression that matches exactly `text`.
std::string exactly(const std::string& text) {
  std::string re = "^";
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
    re += c;
  }
  return re + "$";
}

struct FatalCase {
  const char* name;
  std::function<void()> run;
  std::string message;
};

TEST(FatalErrors, WriteTheirMessageAndExitWithMinusOne) {
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  const FatalCase cases[] = {
      {"vector index past the end", [] { TVector<double>(3)[3] = 1; },
       "Index out of range - 3 - EXIT Vector -1\n"},
      {"column index of an element", [] { TMatrix<double>(2, 2)[1][2] = 1; },
       "Index out of range - 2 - EXIT Vector -1\n"},
      {"negative row index", [] { TMatrix<double>(2, 2)[-1][0] = 1; },
       "Matrix index out of columns range 4294967295\n EXIT -1\n"},
      {"row index past the end", [] { (void)TMatrix<double>(2, 2)[2]; },
       "Matrix index out of columns range 2\n EXIT -1\n"},
      {"get_col without columns", [] { (void)TMatrix<double>(3, 0).get_col(0); },
       "Matrix index out of rows range - 0 - EXIT -1\n"},
      {"negative get_col", [] { (void)TMatrix<double>(3, 2).get_col(-1); },
       "Matrix index out of rows range - 4294967295 - EXIT -1\n"},
      {"product of incompatible shapes",
       [] { (void)(TMatrix<double>(2, 3) * TMatrix<double>(2, 3)); },
       " No compatibilizan los numeros de filas y columnas de las matrices \n EXIT -1\n"},
      {"contour input with one column", [] { fl_isomesh().set_input_data(TMatrix<double>(4, 1)); },
       "Matrix index out of columns range 1\n EXIT -1\n"},
  };
  for (const auto& c : cases)
    EXPECT_EXIT(c.run(), testing::ExitedWithCode(255), exactly(c.message)) << c.name;
}

}  // namespace
