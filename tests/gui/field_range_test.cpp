#include "gui/field_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using orvanta::gui::held_in_range;

TEST(FieldRange, TypedValuesAreHeldToTheRange) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    double typed, lo, hi, held;
  } cases[] = {
      {99999, 10, 500, 500}, {-5, 10, 500, 10},           {inf, 10, 500, 500},
      {-inf, 10, 500, 10},   {std::nan(""), 10, 500, 10}, {42, 10, 500, 42},
      {10, 10, 500, 10},     {0.7, 0.5, -0.55, 0.5},  // a roller's range runs from its larger end
  };
  for (const auto& c : cases)
    EXPECT_EQ(held_in_range(c.typed, c.lo, c.hi), c.held)
        << c.typed << " in " << c.lo << ".." << c.hi;
}

}  // namespace
