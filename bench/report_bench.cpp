// How long the report page of a run takes to draw (and to encode its pictures), from the
// stations and the model to the HTML text, at the sizes of the sample survey (300 stations x
// 25,600 cells), of invert_bench's medium case (500 x 4,000) and of its scale case (10,000 x
// 1,000,000). The model is the synthetic's truth and the predicted data its observed values
// scaled, which cost the figures the same as a fitted run's.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "report/report_page.h"
#include "two_blocks.h"

namespace {

using namespace orvanta;
using inversion::testing::two_blocks;
using inversion::testing::TwoBlocksLayout;

const TwoBlocksLayout kSample{40, 16, 1.0, 15, 20, 0.1, 3};
const TwoBlocksLayout kMedium{20, 10, 1.0, 25, 20, 0.1, 3};
const TwoBlocksLayout kScale{200, 25, 0.5, 100, 100, 0.02, 5};

void ReportPage(benchmark::State& state, const TwoBlocksLayout& layout) {
  const auto t = two_blocks(layout);
  std::vector<double> predicted;
  for (const auto& s : t.survey.stations) predicted.push_back(0.97 * s.value);
  std::vector<inversion::IterationReport> history;
  for (int i = 1; i <= 20; ++i) history.push_back({i, 0, 1e3 / i, 0, 40.0 / i, 100.0 * i, i % 7});
  const std::vector<double> reference = {0.0};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string page = report::report_page({"bench",
                                                  "",
                                                  {t.survey, predicted},
                                                  {t.truth.mesh, t.truth.density, reference},
                                                  {history, 1.0},
                                                  {}});
    bytes = page.size();
  }
  state.counters["stations"] = double(t.survey.stations.size());
  state.counters["cells"] = double(t.truth.mesh.cell_count());
  state.counters["page_MB"] = double(bytes) / 1e6;
}

BENCHMARK_CAPTURE(ReportPage, sample_300x25600, kSample)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReportPage, medium_500x4000, kMedium)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReportPage, scale_10000x1000000, kScale)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
