// Weights that let every cell of a tensor mesh take part in the model, however deep: without
// them the smallest model that fits the data puts its mass in the top cells (Li & Oldenburg
// 1996). All weights are normalised so that the largest is 1.
#pragma once

#include <span>
#include <vector>

#include "model/survey.h"
#include "model/tensor_mesh.h"

namespace orvanta::inversion {

// w(z) = (z + z0)^(-exponent / 2) (Li & Oldenburg 1998) at each cell centre, z the depth of the
// centre below the stations' mean level (its absolute value, for a cell above them) and z0 half
// the smallest cell width of the mesh, the threshold SimPEG's depth_weighting takes by default.
std::vector<double> depth_weights(const model::TensorMesh& mesh, const model::Survey& survey,
                                  double exponent);

// w_j = (sum_i (G_ij / (sigma_i V_j))^2)^(1/4) from the column sums of squares of W_d G: the
// sensitivity per unit volume, so that large padding cells are not favoured for their size.
std::vector<double> sensitivity_weights(const model::TensorMesh& mesh,
                                        std::span<const double> column_squares);

// The volume of every cell, km^3.
std::vector<double> cell_volumes(const model::TensorMesh& mesh);

}  // namespace orvanta::inversion
