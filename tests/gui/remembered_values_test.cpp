// Values read back from the preferences file are checked as typed ones: garbage, values out of
// range and folders that are gone give the defaults.
#include "gui/remembered_values.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "io/number.h"

namespace orvanta::gui {
namespace {

TEST(RememberedValues, ANumberReadBackIsTheStoredOneOnlyWhereTheControlTakesIt) {
  const struct {
    std::optional<std::string> stored;
    bool whole;
    double expected;
  } cases[] = {
      {std::nullopt, true, 100}, {"", true, 100},      {"abc", true, 100},  {"250", true, 250},
      {"10", true, 10},          {"500", true, 500},   {"501", true, 100},  {"9", true, 100},
      {"12.5", true, 100},       {"12.5", false, 12.5}, {"nan", false, 100}, {"1e999", false, 100},
      {"-1e999", false, 100},    {"2.5e1", true, 25},  {"25 x", true, 100},
  };
  for (const auto& c : cases)
    EXPECT_EQ(restored_number(c.stored, 10, 500, c.whole, 100), c.expected)
        << c.stored.value_or("(none)");
  for (double v : {0.0002, 0.1 + 0.2, -3.75, 1e-300})
    EXPECT_EQ(restored_number(stored_number(v), -10, 10, false, 7), v);
}

TEST(RememberedValues, AFolderReadBackMustStillExist) {
  const auto base = std::filesystem::path(testing::TempDir()) / "remembered_folder";
  std::filesystem::create_directories(base / "survey");
  std::ofstream(base / "file.xyz") << "1 2 3\n";
  const std::string survey = (base / "survey").string();
  EXPECT_EQ(existing_folder(survey, "./"), survey + "/");
  EXPECT_EQ(existing_folder(survey + "/", "./"), survey + "/");
  for (const std::optional<std::string>& gone :
       {std::optional<std::string>{}, std::optional<std::string>{""},
        std::optional<std::string>{(base / "missing").string()},
        std::optional<std::string>{(base / "file.xyz").string()}})
    EXPECT_EQ(existing_folder(gone, "./"), "./") << gone.value_or("(none)");
}

TEST(RememberedValues, TheDialogsFieldsReturnWhereEachTakesItsText) {
  const std::map<std::string, std::string> stored{
      {"floor", "0.1"},        {"fraction", "-1"},   {"lower", "500"},
      {"upper", "100"},        {"p_x", "2.5"},       {"p_z", " 1 "},
      {"max_iterations", "abc"}, {"factor", "1.5"},  {"depth_weighting", "0"},
      {"padded_mesh", "yes"},
  };
  const RegularisedForm form = restored_form([&stored](const char* entry) {
    const auto it = stored.find(entry);
    return it == stored.end() ? std::nullopt : std::optional(it->second);
  });
  const RegularisedForm defaults = RegularisedForm::defaults();
  EXPECT_EQ(form[FormField::floor], "0.1");
  EXPECT_EQ(form[FormField::fraction], defaults[FormField::fraction]);
  // Bounds wrong only together stay, to be blamed on their field when a run starts.
  EXPECT_EQ(form[FormField::lower], "500");
  EXPECT_EQ(form[FormField::upper], "100");
  EXPECT_EQ(form[FormField::p_x], defaults[FormField::p_x]);
  EXPECT_EQ(form[FormField::p_z], " 1 ");
  EXPECT_EQ(form[FormField::max_iterations], defaults[FormField::max_iterations]);
  EXPECT_EQ(form[FormField::factor], "1.5");
  EXPECT_EQ(form[FormField::alpha_s], defaults[FormField::alpha_s]);
  EXPECT_FALSE(form.depth_weighting);
  EXPECT_EQ(form.padded_mesh, defaults.padded_mesh);

  // Every field is kept under an entry of its own.
  std::map<std::string, int> entries;
  for (std::size_t f = 0; f < kFormFieldCount; ++f) ++entries[form_entry(FormField(f))];
  ++entries[kDepthWeightingEntry];
  ++entries[kPaddedMeshEntry];
  EXPECT_EQ(entries.size(), kFormFieldCount + 2);
}

}  // namespace
}  // namespace orvanta::gui
