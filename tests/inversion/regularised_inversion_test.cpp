#include "inversion/regularised_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "inversion/beta_search.h"
#include "two_blocks.h"

namespace {

using namespace orvanta;
using namespace orvanta::inversion;
using inversion::testing::two_blocks;

// 144 stations over 12 x 12 x 6 cells of 1 km: small enough to run in a fraction of a second.
const auto& small_case() {
  static const auto t = two_blocks(12, 6, 0.1, 21);
  return t;
}

TEST(RegularisedInversion, NoisySyntheticComesBackFittedToItsNoise) {
  const auto& t = small_case();
  for (const Storage storage : {Storage::dense_float, Storage::dense_double, Storage::wavelet})
    for (const Weighting weighting : {Weighting::depth, Weighting::sensitivity}) {
      InversionSettings s;
      s.storage = storage;
      s.weighting = weighting;
      int reports = 0;
      const auto result =
          invert(t.survey, t.truth.mesh, s,
                 [&](const IterationReport& r) {
                   EXPECT_EQ(r.iteration, ++reports);
                   EXPECT_NEAR(r.chi2 * double(t.survey.stations.size()), r.phi_d, 1e-9 * r.phi_d);
                   return true;
                 },
                 {});
      ASSERT_EQ(result.outcome.rule, StopRule::target_misfit);
      const double chi2 = result.history.back().chi2;
      EXPECT_GE(chi2, 0.9);
      EXPECT_LE(chi2, 1.1);
      // The reported misfit is that of the returned prediction; compressed rows return the
      // exact field of the model, off the steps' own by the measured product error.
      double phi_d = 0;
      for (std::size_t i = 0; i < result.predicted.size(); ++i)
        phi_d += std::pow((result.predicted[i] - t.survey.stations[i].value) / 0.1, 2);
      const bool compressed = storage == Storage::wavelet;
      EXPECT_NEAR(phi_d, result.history.back().phi_d, (compressed ? 0.05 : 1e-6) * phi_d);
      EXPECT_EQ(result.storage.kept > 0, compressed);
      EXPECT_LT(result.storage.product_error, compressed ? 0.005 : 1e-300);
      EXPECT_EQ(result.outcome.iterations, int(result.history.size()));
      EXPECT_EQ(result.beta, result.history.back().beta);
    }
}

double relative_l2(std::span<const double> a, std::span<const double> b) {
  double difference = 0, reference = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    difference += (a[i] - b[i]) * (a[i] - b[i]), reference += b[i] * b[i];
  return std::sqrt(difference / reference);
}

// Compressed rows at the default accuracy keep the model within 1 % (relative L2) of the one
// dense rows give; on this case the earlier default, 0.01, left it 1.3 % away.
TEST(RegularisedInversion, DefaultAccuracyKeepsTheModelWithinOnePercentOfTheDenseOne) {
  const auto& t = small_case();
  for (const Weighting weighting : {Weighting::depth, Weighting::sensitivity}) {
    InversionSettings s;
    s.weighting = weighting;
    s.storage = Storage::dense_double;
    const auto dense = invert(t.survey, t.truth.mesh, s, {}, {});
    s.storage = Storage::wavelet;
    const auto compressed = invert(t.survey, t.truth.mesh, s, {}, {});
    EXPECT_LT(relative_l2(compressed.model.density, dense.model.density), 0.01)
        << (weighting == Weighting::depth ? "depth" : "sensitivity") << " weighting";
  }
}

TEST(RegularisedInversion, BindingBoundsAreHeldExactlyAndCounted) {
  const auto& t = small_case();
  struct Bound {
    double lower, upper;
  };
  // Tighter than the blocks on both sides, one-sided, and around a reference model.
  for (const Bound b : {Bound{-50, 80}, Bound{0, std::numeric_limits<double>::infinity()},
                        Bound{-std::numeric_limits<double>::infinity(), 20}}) {
    InversionSettings s;
    s.lower = b.lower, s.upper = b.upper;
    s.reference = 10;
    s.max_iterations = 15;
    const auto result = invert(t.survey, t.truth.mesh, s, {}, {});
    long at_bound = 0;
    for (double m : result.model.density) {
      ASSERT_GE(m, b.lower);
      ASSERT_LE(m, b.upper);
      at_bound += (m == b.lower || m == b.upper);
    }
    EXPECT_GT(at_bound, 0) << b.lower << ' ' << b.upper;
    EXPECT_EQ(result.history.back().bounds_active, at_bound);
  }
}

TEST(RegularisedInversion, StoppingRulesSayWhichFired) {
  const auto& t = small_case();
  InversionSettings fixed;
  fixed.fixed_beta = 1e-3;
  const auto converged = invert(t.survey, t.truth.mesh, fixed, {}, {});
  EXPECT_EQ(converged.outcome.rule, StopRule::converged);
  for (const auto& r : converged.history) EXPECT_EQ(r.beta, 1e-3);

  InversionSettings limited;
  limited.max_iterations = 1;
  limited.p_s = 0;
  const auto limit = invert(t.survey, t.truth.mesh, limited, {}, {});
  EXPECT_EQ(limit.outcome.rule, StopRule::iteration_limit);
  EXPECT_EQ(limit.outcome.iterations, 1);

  const auto cancelled = invert(t.survey, t.truth.mesh, {},
                                [](const IterationReport& r) { return r.iteration < 2; }, {});
  EXPECT_EQ(cancelled.outcome.rule, StopRule::cancelled);
  EXPECT_EQ(cancelled.outcome.iterations, 2);

  // Bounds that forbid any anomaly leave the misfit where it is whatever beta does.
  InversionSettings boxed;
  boxed.lower = 0, boxed.upper = 1e-3;
  const auto stalled = invert(t.survey, t.truth.mesh, boxed, {}, {});
  EXPECT_EQ(stalled.outcome.rule, StopRule::stalled);
  EXPECT_GT(stalled.history.back().chi2, 10);
}

// Numbers beyond what the steps can carry once ended "target misfit reached" with NaN in the
// model: now the run throws instead of returning them.
TEST(RegularisedInversion, MisfitOrModelThatIsNotFiniteIsNoResult) {
  const auto& t = small_case();
  model::Survey finest = t.survey;
  for (auto& s : finest.stations) s.sigma = 1e-200;  // (r / sigma)^2 overflows
  InversionSettings far_reference;
  far_reference.reference = 1e200;  // (m - reference)^2 overflows
  const struct {
    const char* what;
    const model::Survey& survey;
    InversionSettings settings;
  } cases[] = {{"uncertainties of 1e-200 mGal", finest, {}},
               {"a reference of 1e200 kg/m^3", t.survey, far_reference}};
  for (const auto& c : cases)
    for (const Storage storage : {Storage::dense_double, Storage::wavelet}) {
      InversionSettings s = c.settings;
      s.storage = storage;
      EXPECT_THROW(invert(c.survey, t.truth.mesh, s, {}, {}), NonFiniteResult) << c.what;
    }
}

TEST(RegularisedInversion, ReferenceModelPerCellOverridesTheScalar) {
  const auto& t = small_case();
  InversionSettings s;
  s.fixed_beta = 1e6;                     // so strong that the model stays at its reference...
  s.alpha_x = s.alpha_y = s.alpha_z = 0;  // ...which only the smallness measures
  s.reference = 500;
  s.reference_model.assign(t.truth.mesh.cell_count(), -40);
  s.reference_model[7] = 70;
  const auto result = invert(t.survey, t.truth.mesh, s, {}, {});
  EXPECT_NEAR(result.model.density[0], -40, 1);
  EXPECT_NEAR(result.model.density[7], 70, 1);
}

TEST(SettingsProblem, NamesWhatIsWrong) {
  struct Case {
    const char* what;
    void (*change)(InversionSettings&);
    const char* mentions;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  static double bad;
  bad = nan;
  const Case cases[] = {
      {"inverted bounds", [](InversionSettings& s) { s.lower = 10, s.upper = -10; }, "lower"},
      {"equal bounds", [](InversionSettings& s) { s.lower = s.upper = 5; }, "lower"},
      {"NaN bound", [](InversionSettings& s) { s.upper = bad; }, "bounds"},
      {"negative alpha", [](InversionSettings& s) { s.alpha_y = -1; }, "alpha"},
      {"all alphas zero",
       [](InversionSettings& s) { s.alpha_s = s.alpha_x = s.alpha_y = s.alpha_z = 0; }, "alpha"},
      {"p above 2", [](InversionSettings& s) { s.p_z = 2.5; }, "norm"},
      {"p below 0", [](InversionSettings& s) { s.p_s = -0.1; }, "norm"},
      {"NaN p", [](InversionSettings& s) { s.p_x = bad; }, "norm"},
      {"zero target", [](InversionSettings& s) { s.chi2_target = 0; }, "chi-square"},
      {"negative beta", [](InversionSettings& s) { s.fixed_beta = -1; }, "beta"},
      {"infinite reference", [](InversionSettings& s) { s.reference = 1 / 0.0; }, "reference"},
      {"short reference model",
       [](InversionSettings& s) {
         s.reference_model = {1, 2};
       },
       "reference model has 2 values for a mesh of 8 cells"},
      {"NaN in reference model",
       [](InversionSettings& s) { s.reference_model.assign(8, 0), s.reference_model[3] = bad; },
       "reference model"},
      {"negative exponent", [](InversionSettings& s) { s.depth_exponent = -2; }, "exponent"},
      {"no iteration", [](InversionSettings& s) { s.max_iterations = 0; }, "iterations"},
      {"negative threads", [](InversionSettings& s) { s.threads = -1; }, "threads"},
      {"2^31 threads", [](InversionSettings& s) { s.threads = 2147483647; }, "to 1024"},
  };
  EXPECT_EQ(settings_problem(InversionSettings{}, 8), "");
  for (const Case& c : cases) {
    InversionSettings s;
    c.change(s);
    EXPECT_NE(settings_problem(s, 8).find(c.mentions), std::string::npos)
        << c.what << ": " << settings_problem(s, 8);
  }
}

TEST(SensitivityBytes, CountsElementsAndSaturates) {
  EXPECT_EQ(sensitivity_bytes(5000, 100000, Storage::dense_float), 2'000'000'000u);
  EXPECT_EQ(sensitivity_bytes(5000, 100000, Storage::dense_double), 4'000'000'000u);
  EXPECT_EQ(sensitivity_bytes(0, 100, Storage::dense_double), 0u);
  const std::size_t huge = std::size_t(1) << 40;
  EXPECT_EQ(sensitivity_bytes(huge, huge, Storage::dense_float),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(sensitivity_bytes(huge, std::size_t(1) << 22, Storage::dense_double),
            std::numeric_limits<std::uint64_t>::max());
}

TEST(BetaSearch, CoolsThenBracketsTheTargetInAFewSteps) {
  // A misfit that grows as beta^0.7, with the target 1e4 times below the first beta's misfit.
  auto misfit = [](double beta) { return 50 * std::pow(beta, 0.7); };
  BetaSearch search(1e6, 500);
  int steps = 0;
  while (!search.reached(misfit(search.beta())) && steps < 30) {
    search.record(misfit(search.beta()));
    ++steps;
  }
  EXPECT_TRUE(search.reached(misfit(search.beta())));
  EXPECT_LE(steps, 12);
}

}  // namespace
