#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/failure.h"
#include "io/line_reader.h"
#include "io/number.h"

namespace {

using orvanta::io::Failure;
using orvanta::io::LineReader;
using orvanta::io::parse_field;
using orvanta::io::ReadFailure;
using orvanta::io::ReadRefusal;
using orvanta::io::split_delimited;
using testing::ElementsAre;
using testing::HasSubstr;

TEST(SplitDelimited, KeepsEmptyFieldsInTheirColumnsAndTrimsBlanks) {
  EXPECT_THAT(split_delimited("1,,3", ','), ElementsAre("1", "", "3"));
  EXPECT_THAT(split_delimited(" a b , c\t,\r", ','), ElementsAre("a b", "c", ""));
  EXPECT_THAT(split_delimited("", ','), ElementsAre(""));
  EXPECT_THAT(split_delimited("x;y", ';'), ElementsAre("x", "y"));
}

TEST(ParseField, NumbersAsParseNumberReadsThem) {
  EXPECT_DOUBLE_EQ(parse_field("-1.5D2", "f.txt", 3, "gz"), -150);
  EXPECT_DOUBLE_EQ(parse_field("+0.25", "f.txt", 3, "gz"), 0.25);
}

TEST(ParseField, FailureTellsTextFromNonFiniteValues) {
  const struct {
    const char* token;
    const char* part;
  } cases[] = {
      {"abc", "gz holds \"abc\" where a number belongs"},
      {"", "gz holds \"\" where a number belongs"},
      {"0x1p3", "where a number belongs"},
      {"NaN", "gz holds \"NaN\", which is not a finite number"},
      {"-Infinity", "which is not a finite number"},
      {"1e400", "which is not a finite number"},
  };
  for (const auto& c : cases) {
    try {
      parse_field(c.token, "f.txt", 7, "gz");
      ADD_FAILURE() << c.token << " read as a number";
    } catch (const Failure& e) {
      EXPECT_EQ(e.path(), "f.txt");
      EXPECT_EQ(e.line(), 7);
      EXPECT_THAT(e.problem(), HasSubstr(c.part)) << c.token;
    }
  }
}

// Input that never ends or cannot be read stops with the limit or the cause it ran into. The
// files under /proc have no size until read, so their bytes are counted as they come; every
// line of a memory map is longer than the 10 bytes allowed here, so the first line is refused.
TEST(LineReader, EndlessOrUnreadableInputIsRefused) {
  const struct {
    const char* path;
    std::size_t max_line;
    std::uintmax_t max_bytes;
    ReadRefusal refusal;
    long line;
  } cases[] = {
      {"/", 100, 1000, ReadRefusal::folder, 0},
      {"/nonexistent/file", 100, 1000, ReadRefusal::cannot_open, 0},
      {"/dev/zero", 100, 1000, ReadRefusal::line_too_long, 1},
      {"/proc/self/maps", 1000, 10, ReadRefusal::file_too_large, 1},
      {"/proc/self/mem", 100, 1000, ReadRefusal::read_error, 1},
  };
  for (const auto& c : cases) {
    try {
      LineReader reader(c.path, c.max_line, c.max_bytes);
      for (std::string line; reader.next(line);) {
      }
      ADD_FAILURE() << c.path << " read to its end";
    } catch (const ReadFailure& e) {
      EXPECT_EQ(e.refusal(), c.refusal) << c.path << ": " << e.what();
      EXPECT_EQ(e.line(), c.line) << c.path;
    }
  }
}

}  // namespace
