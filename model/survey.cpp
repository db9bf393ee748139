#include "model/survey.h"

#include <algorithm>
#include <cmath>

namespace orvanta::model {

void assign_uncertainty(Survey& survey, double floor, double fraction) {
  for (auto& s : survey.stations)
    if (s.sigma == 0) s.sigma = floor + fraction * std::abs(s.value);
}

double SurveyCore::wider_side() const { return std::max(xmax - xmin, ymax - ymin); }

std::vector<std::size_t> stray_stations(const Survey& survey, SurveyCore* core) {
  const std::size_t n = survey.stations.size();
  const std::size_t k = std::max<std::size_t>(1, n / 10);
  if (n < 2 * k + 2) return {};
  std::vector<double> xs, ys;
  xs.reserve(n), ys.reserve(n);
  for (const Station& s : survey.stations) xs.push_back(s.x), ys.push_back(s.y);
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  const SurveyCore box{xs[k], xs[n - 1 - k], ys[k], ys[n - 1 - k]};
  if (core) *core = box;
  const double reach = kStrayDistance * box.wider_side();
  std::vector<std::size_t> strays;
  if (!(reach > 0)) return strays;
  for (std::size_t i = 0; i < n; ++i) {
    const Station& s = survey.stations[i];
    const double beyond =
        std::max({box.xmin - s.x, s.x - box.xmax, box.ymin - s.y, s.y - box.ymax});
    if (beyond > reach) strays.push_back(i);
  }
  return strays;
}

}  // namespace orvanta::model
