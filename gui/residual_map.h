// The residual map's input: where the model fails to fit the stations.
#pragma once

#include "model/survey.h"
#include "tmatrix.h"

namespace orvanta::gui {

// x, y and observed minus fitted per station, from the stations (x, y, observed) and the
// model's field at them (one column, same rows).
TMatrix<double> residual_table(const TMatrix<double>& stations, const TMatrix<double>& field);

// x, y and the observed value of each station, in the layout of the loaded stations.
TMatrix<double> station_rows(const model::Survey& survey);

}  // namespace orvanta::gui
