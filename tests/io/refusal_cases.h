// Tables of bad input for a reader: each case's text, read from a file of the test's own, must
// be refused with a Failure at the case's line whose problem holds the case's words.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "io/failure.h"
#include "station_test_files.h"

namespace orvanta::test {

struct RefusalCase {
  const char* what;
  std::string text;
  long line;  // 0: the file as a whole
  const char* part;
};

// `read(path)` reads the file as the reader under test does.
template <typename Read>
void expect_refusals(std::span<const RefusalCase> cases, const std::string& suffix, Read read) {
  for (const RefusalCase& c : cases) {
    const OwnTemporaryFile file(c.text, suffix);
    try {
      read(file.path());
      ADD_FAILURE() << c.what << ": read without complaint";
    } catch (const io::Failure& e) {
      EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
      EXPECT_THAT(e.problem(), testing::HasSubstr(c.part)) << c.what << ": " << e.what();
    }
  }
}

}  // namespace orvanta::test
