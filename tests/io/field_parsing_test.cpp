#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/failure.h"
#include "io/line_reader.h"
#include "io/number.h"

namespace {

using orvanta::io::Failure;
using orvanta::io::parse_field;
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

}  // namespace
