// The regularised inversion's dialog without the toolkit: what its fields become, the field
// blamed for each bad value, and the mesh refused when it cannot fit.
#include "gui/regularised_form.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvanta::gui {
namespace {

// Ten by eight by two cells of 5 km, so 160 cells covering x 0 to 50 km and y 0 to 40 km. The
// memory and capacity checks below count on that 160.
constexpr RedeGrid kRede{10, 8, 2, 5};
// Lies inside kRede on both axes, so readings that use it give no notice about stations outside
// the mesh.
constexpr StationExtent kExtent{0, 40, 0, 30};
// The largest value the type holds, so that the memory limit cannot be what refuses a form unless
// a test passes its own.
constexpr std::uint64_t kPlenty = std::numeric_limits<std::uint64_t>::max();

// Fixes the grid, the extent and 300 stations, so a test varies only the form, the memory or the
// number of cells the model may hold.
FormReading read(const RegularisedForm& form, std::uint64_t memory = kPlenty,
                 std::size_t capacity = 1'000'000) {
  return read_form(form, kRede, kExtent, 300, capacity, memory);
}

TEST(RegularisedForm, DefaultsGiveTheLibrarysSettingsOnTheRedeGrid) {
  const FormReading r = read(RegularisedForm::defaults());
  ASSERT_TRUE(r.choice) << r.problem.message;
  const auto& c = *r.choice;
  EXPECT_EQ(c.floor, 0.05);
  EXPECT_EQ(c.fraction, 0.02);
  EXPECT_EQ(c.settings.lower, -1000);
  EXPECT_EQ(c.settings.upper, 1000);
  EXPECT_EQ(c.settings.weighting, inversion::Weighting::depth);
  EXPECT_EQ(c.settings.depth_exponent, 2);
  EXPECT_EQ(c.settings.chi2_target, 1);
  EXPECT_EQ(c.settings.max_iterations, 40);
  EXPECT_EQ(c.mesh.nx(), 10);
  EXPECT_EQ(c.mesh.ny(), 8);
  EXPECT_EQ(c.mesh.nz(), 2);
  EXPECT_EQ(c.mesh.dx[3], 5);
  EXPECT_EQ(c.mesh.x0, 0);
  // An empty string is the library's acceptance; this ties the dialog's defaults to the library's
  // own check for a mesh of this size.
  EXPECT_EQ(inversion::settings_problem(c.settings, c.mesh.cell_count()), "");
  // Casting the index relies on the enumerators running from 0 without gaps up to kFormFieldCount.
  // A field added without a label or tooltip fails here.
  for (std::size_t f = 0; f < kFormFieldCount; ++f) {
    EXPECT_STRNE(describe(FormField(f)).tooltip, "");
    EXPECT_STRNE(describe(FormField(f)).label, "");
  }
}

TEST(RegularisedForm, TheOptionsReachTheSettings) {
  RegularisedForm form = RegularisedForm::defaults();
  // Blanks around a number are accepted, and so is exponent notation: "2.5e1" below must arrive as
  // 25.
  form[FormField::p_x] = " 1 ";
  form[FormField::alpha_z] = "2.5e1";
  form[FormField::lower] = "-300";
  form.depth_weighting = false;
  form.padded_mesh = true;
  const FormReading r = read(form);
  ASSERT_TRUE(r.choice) << r.problem.message;
  EXPECT_EQ(r.choice->settings.p_x, 1);
  EXPECT_EQ(r.choice->settings.alpha_z, 25);
  EXPECT_EQ(r.choice->settings.lower, -300);
  EXPECT_EQ(r.choice->settings.weighting, inversion::Weighting::none);
  // 5 km cells over 40 x 30 km and 10 km down, five padding cells on each side and below.
  const auto expected = model::padded_mesh(0, 40, 0, 30, {5, 10, 5, 1.3});
  EXPECT_EQ(r.choice->mesh.dx, expected.dx);
  EXPECT_EQ(r.choice->mesh.dz, expected.dz);
  // The stations start at x = 0, so padding on the low side has to move the mesh's origin below
  // zero.
  EXPECT_LT(r.choice->mesh.x0, 0);
}

// A notice is not a refusal: each case must still give a choice. Stations exactly on the grid's
// edge count as inside, and a padded mesh gives no notice even for stations that leave the Rede
// grid.
TEST(RegularisedForm, StationsBeyondTheRedeGridAreNoticedAndStillRun) {
  // kRede covers x 0 to 50 km and y 0 to 40 km.
  RegularisedForm padded = RegularisedForm::defaults();
  padded.padded_mesh = true;
  const struct {
    StationExtent extent;
    bool padded;
    const char* notice;
  } cases[] = {
      {{0, 50, 0, 40}, false, ""},
      {{0.5, 60, 2, 30}, false,
       "las estaciones (x 0.5 a 60 km, y 2 a 30 km) salen de la malla (x 0 a 50 km, y 0 a 40 "
       "km): las de afuera se ajustaran mal; agrande nx, ny o passo, o use la malla con bordas"},
      {{1, 40, -3, 30}, false, "las estaciones (x 1 a 40 km, y -3 a 30 km) salen"},
      {{0, 40, 0, 79.5}, false, "las estaciones (x 0 a 40 km, y 0 a 79.5 km) salen"},
      {{0, 60, -3, 79.5}, true, ""},
  };
  for (const auto& c : cases) {
    const FormReading r = read_form(c.padded ? padded : RegularisedForm::defaults(), kRede,
                                    c.extent, 300, 1'000'000, kPlenty);
    ASSERT_TRUE(r.choice) << r.problem.message;
    // Only the beginning is compared, so the later rows can give a shortened text. An empty
    // expectation would match anything here, which is why the next check asks for emptiness
    // separately.
    EXPECT_EQ(r.notice.substr(0, std::string(c.notice).size()), c.notice);
    EXPECT_EQ(r.notice.empty(), *c.notice == '\0') << r.notice;
  }
}

TEST(RegularisedForm, BadValuesBlameTheirField) {
  struct Case {
    FormField field;
    const char* text;
    FormField blamed;
    const char* says;
  };
  // Each row spoils one field of otherwise default values. A lower bound of 2000 is a valid number
  // but exceeds the default upper bound of 1000, and the blame falls on the edited field. "1e999"
  // overflows a double and is refused as not a number.
  const Case cases[] = {
      {FormField::floor, "abc", FormField::floor, "no es un numero"},
      {FormField::floor, "-0.1", FormField::floor, "mayor que 0"},
      {FormField::floor, "", FormField::floor, "no es un numero"},
      {FormField::fraction, "-1", FormField::fraction, "negativa"},
      {FormField::lower, "2000", FormField::lower, "por debajo del maximo 1000"},
      {FormField::upper, "1e999", FormField::upper, "no es un numero"},
      {FormField::depth_exponent, "nan", FormField::depth_exponent, "no es un numero"},
      {FormField::alpha_y, "-1", FormField::alpha_y, "negativo"},
      {FormField::p_z, "3", FormField::p_z, "entre 0 y 2"},
      {FormField::chi2_target, "0", FormField::chi2_target, "mayor que 0"},
      {FormField::max_iterations, "2.5", FormField::max_iterations, "entero"},
  };
  for (const Case& c : cases) {
    RegularisedForm form = RegularisedForm::defaults();
    form[c.field] = c.text;
    const FormReading r = read(form);
    EXPECT_FALSE(r.choice) << c.text;
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(r.problem.field) << c.text;
    EXPECT_EQ(*r.problem.field, c.blamed) << c.text;
    EXPECT_NE(r.problem.message.find(c.says), std::string::npos) << r.problem.message;
    // The message must begin with the field's label, so a reader can tell which field is meant
    // from the text alone.
    EXPECT_EQ(r.problem.message.rfind(describe(c.blamed).label, 0), 0u) << r.problem.message;
  }

  // With all four weights zero the fault belongs to the group, and alpha_s is the field that
  // carries the blame.
  RegularisedForm no_alpha = RegularisedForm::defaults();
  for (FormField f : {FormField::alpha_s, FormField::alpha_x, FormField::alpha_y, FormField::alpha_z})
    no_alpha[f] = std::string(1, '0');
  EXPECT_EQ(read(no_alpha).problem.field, FormField::alpha_s);

  RegularisedForm padded = RegularisedForm::defaults();
  padded.padded_mesh = true;
  padded[FormField::padding] = "1.5";
  EXPECT_EQ(read(padded).problem.field, FormField::padding);
  // Put back to a whole number so that the cell size is the only bad value left.
  padded[FormField::padding] = "5";
  // Cells of 1e-9 km over 40 x 30 km would make 4e10 x 3e10 = 1.2e21 columns, more than 64 bits
  // can count, so the refusal has to hold for sizes whose cell count would overflow.
  padded[FormField::cell] = "1e-9";
  EXPECT_EQ(read(padded).problem.field, FormField::cell);
}

TEST(RegularisedForm, AMeshBeyondTheMemoryOrTheModelIsRefused) {
  RegularisedForm form = RegularisedForm::defaults();
  // 160 is kRede's 10 x 8 x 2 cells and 300 the stations that read() passes; both must match for
  // the boundary below to be exact.
  const std::uint64_t need = regularised_memory_need(300, 160);
  // The limit is inclusive: exactly the needed memory is enough, and one less is refused.
  EXPECT_TRUE(read(form, need).choice);
  const FormReading tight = read(form, need - 1);
  EXPECT_FALSE(tight.choice);
  EXPECT_EQ(tight.problem.message.rfind("memoria insuficiente: 300 estaciones y 160 celdas", 0), 0u)
      << tight.problem.message;
  EXPECT_FALSE(tight.problem.field);  // the Rede grid, outside the dialog

  // Memory is plentiful here, so the refusal comes from the capacity alone: 160 cells against 100.
  const FormReading large = read(form, kPlenty, 100);
  EXPECT_NE(large.problem.message.find("malla de 160 celdas"), std::string::npos);

  // The padded mesh is set in the dialog, so lack of memory now blames the cell size, where the
  // Rede grid had no field to blame.
  form.padded_mesh = true;
  EXPECT_EQ(read(form, 1000).problem.field, FormField::cell);

  // Zero cells along x means there is no grid, which is reported in its own words instead of as an
  // empty mesh.
  EXPECT_NE(read_form(RegularisedForm::defaults(), {0, 8, 2, 5}, kExtent, 300, 1000, kPlenty)
                .problem.message.find("no hay grilla"),
            std::string::npos);
  // The grid is good and its 160 cells fit the capacity of 1000, which leaves the count of zero
  // stations as the only reason to refuse.
  EXPECT_NE(read_form(RegularisedForm::defaults(), kRede, kExtent, 0, 1000, kPlenty)
                .problem.message.find("no hay datos"),
            std::string::npos);
}

}  // namespace
}  // namespace orvanta::gui
