// A small plot of how the regularised inversion converged: chi^2/N (red) and phi_m (blue) of
// every iteration on one logarithmic axis of whole decades.
#pragma once

#include <FL/Fl_Widget.H>

#include <vector>

#include "inversion/iteration.h"

class ConvergencePlot : public Fl_Widget {
 public:
  ConvergencePlot(int x, int y, int w, int h);
  // Replaces the curves with those of `history` and redraws.
  void show_history(const std::vector<orvanta::inversion::IterationReport>& history);

 protected:
  void draw() override;

 private:
  std::vector<double> chi2_, phi_m_;
};
