/*
 * Builds three-column station tables, either from a survey or with the observed value replaced by
 * the residual.
 */
#include "gui/residual_map.h"

namespace orvanta::gui {

TMatrix<double> residual_table(const TMatrix<double>& stations, const TMatrix<double>& field) {
  TMatrix<double> r = stations;
  // Row i of both tables must be the same station: observed 5 and fitted 3 leave 2.
  for (int i = 0; i < static_cast<int>(r.n_rows); ++i) r[i][2] = stations[i][2] - field[i][0];
  return r;
}

TMatrix<double> station_rows(const model::Survey& survey) {
  TMatrix<double> rows(unsigned(survey.stations.size()), 3);
  for (int i = 0; i < static_cast<int>(rows.n_rows); ++i) {
    const auto& s = survey.stations[std::size_t(i)];
    rows[i][0] = s.x, rows[i][1] = s.y, rows[i][2] = s.value;
  }
  return rows;
}

}  // namespace orvanta::gui
