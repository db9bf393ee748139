#include "gui/residual_map.h"

namespace orvanta::gui {

TMatrix<double> residual_table(const TMatrix<double>& stations, const TMatrix<double>& field) {
  TMatrix<double> r = stations;
  for (int i = 0; i < static_cast<int>(r.n_rows); ++i) r[i][2] = stations[i][2] - field[i][0];
  return r;
}

}  // namespace orvanta::gui
