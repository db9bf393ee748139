/*
 * Relaxes the normal equations one density at a time while holding the product G x in field_, so
 * that no square matrix is needed. The constructor sets up b_, diagonal_ and field_; after that x_
 * and field_ must change together, since both sweep and error read the field as the product of the
 * current model. relax_through_residual runs one sweep ahead of the error it reports, and takes
 * the extra sweep back when the iteration stops early.
 */
#include "inversion/residual_relaxation.h"

#include <algorithm>
#include <cmath>

#include "inversion/relaxation.h"

namespace orvanta::inversion {
namespace {

struct Dots {
  double a = 0, b = 0;
};

// column . a and column . b, reading the column once.
Dots dots(const double* column, const double* a, const double* b, std::size_t n) {
  double ca = 0, cb = 0;
#pragma omp simd reduction(+ : ca, cb)
  for (std::size_t s = 0; s < n; ++s) {
    ca += column[s] * a[s];
    cb += column[s] * b[s];
  }
  return {ca, cb};
}

double dot(const double* column, const double* a, std::size_t n) {
  double sum = 0;
#pragma omp simd reduction(+ : sum)
  for (std::size_t s = 0; s < n; ++s) sum += column[s] * a[s];
  return sum;
}

void add_scaled(double* u, double factor, const double* column, std::size_t n) {
#pragma omp simd
  for (std::size_t s = 0; s < n; ++s) u[s] += factor * column[s];
}

// Four neighbouring columns p, q, r, t of G: their products with u and with u_before, and
// their products with one another. Read together, the columns pass through the cache once for
// all of them, and so do u and u_before.
struct FourColumns {
  const double *p, *q, *r, *t;
};

struct FourProducts {
  double pu = 0, qu = 0, ru = 0, tu = 0;  // with u
  double pb = 0, qb = 0, rb = 0, tb = 0;  // with u_before
  // Each pair of columns once, the later one named first: a cube needs only the products with the
  // cubes updated before it.
  double qp = 0, rp = 0, rq = 0, tp = 0, tq = 0, tr = 0;
};

FourProducts products(const FourColumns& c, const double* u, const double* u_before,
                      std::size_t n) {
  double pu = 0, qu = 0, ru = 0, tu = 0, pb = 0, qb = 0, rb = 0, tb = 0;
  double qp = 0, rp = 0, rq = 0, tp = 0, tq = 0, tr = 0;
#pragma omp simd reduction(+ : pu, qu, ru, tu, pb, qb, rb, tb, qp, rp, rq, tp, tq, tr)
  for (std::size_t s = 0; s < n; ++s) {
    const double p = c.p[s], q = c.q[s], r = c.r[s], t = c.t[s];
    pu += p * u[s];
    qu += q * u[s];
    ru += r * u[s];
    tu += t * u[s];
    pb += p * u_before[s];
    qb += q * u_before[s];
    rb += r * u_before[s];
    tb += t * u_before[s];
    qp += q * p;
    rp += r * p;
    rq += r * q;
    tp += t * p;
    tq += t * q;
    tr += t * r;
  }
  // The values are matched by position, so their order must follow the declaration of
  // FourProducts.
  return {pu, qu, ru, tu, pb, qb, rb, tb, qp, rp, rq, tp, tq, tr};
}

void add_scaled(double* u, const double (&factors)[4], const FourColumns& c, std::size_t n) {
#pragma omp simd
  for (std::size_t s = 0; s < n; ++s)
    u[s] += factors[0] * c.p[s] + factors[1] * c.q[s] + factors[2] * c.r[s] + factors[3] * c.t[s];
}

}  // namespace

ResidualRelaxation::ResidualRelaxation(const SensitivityColumns& g, std::span<const double> obs,
                                       double lambda, std::span<double> x)
    : g_(g),
      lambda_(lambda),
      x_(x),
      b_(g.cubes()),
      diagonal_(g.cubes()),
      field_(g.stations(), 0.0),
      field_before_(g.stations()) {
  const std::size_t nd = g_.stations();
  for (std::size_t c = 0; c < g_.cubes(); ++c) {
    const double* column = g_.column(c).data();
    // The column with obs gives b; the column with itself gives the diagonal of G^T G, to which R
    // adds lambda.
    const Dots d = dots(column, obs.data(), column, nd);
    b_[c] = d.a;
    diagonal_[c] = d.b + lambda_;
    add_scaled(field_.data(), x_[c], column, nd);
  }
}

double ResidualRelaxation::update(std::size_t c, double gu, double gu_before, float omega,
                                  SweepState& state) {
  const double density = x_[c];
  // The error belongs to the model before the sweep, so this residual takes the left cube's old
  // density, while the step below takes its new one. For cube 0 both are 0 and the term vanishes.
  const double residual_before =
      gu_before + lambda_ * density - lambda_ * state.left_before - b_[c];
  state.squares += residual_before * residual_before;
  const double ax = gu + lambda_ * density - lambda_ * state.left;
  const double step = (b_[c] - ax) / diagonal_[c] * omega;
  x_[c] = density + step;
  state.left = x_[c];
  state.left_before = density;
  return step;
}

// Cubes go four at a time: G_:c . u for the second to the fourth adds the earlier cubes' steps
// through the columns' products with one another, which spares re-reading u after each step.
double ResidualRelaxation::sweep(float omega) {
  const std::size_t nd = g_.stations(), nc = g_.cubes();
  // The copy stays fixed during the sweep; field_ moves with every block and could no longer give
  // the residuals of the starting model.
  std::copy(field_.begin(), field_.end(), field_before_.begin());
  double* u = field_.data();
  const double* u_before = field_before_.data();
  SweepState state;
  std::size_t c = 0;
  for (; c + 4 <= nc; c += 4) {
    const FourColumns four{g_.column(c).data(), g_.column(c + 1).data(), g_.column(c + 2).data(),
                           g_.column(c + 3).data()};
    const FourProducts m = products(four, u, u_before, nd);
    double steps[4];
    steps[0] = update(c, m.pu, m.pb, omega, state);
    // The field still lacks the step of cube c, which would add steps[0] * p to it and so steps[0]
    // * q . p to this product: with q . u = 10, a step of 0.5 and q . p = 4 it becomes 12. The
    // product with u_before needs no such correction. The four calls must run in cube order, since
    // state carries the left cube's densities.
    steps[1] = update(c + 1, m.qu + steps[0] * m.qp, m.qb, omega, state);
    steps[2] = update(c + 2, m.ru + steps[0] * m.rp + steps[1] * m.rq, m.rb, omega, state);
    steps[3] = update(c + 3, m.tu + steps[0] * m.tp + steps[1] * m.tq + steps[2] * m.tr, m.tb,
                      omega, state);
    add_scaled(u, steps, four, nd);
  }
  // The up to three cubes left over, each adding its step to the field at once: with nc = 10,
  // cubes 8 and 9.
  for (; c < nc; ++c) {
    const double* column = g_.column(c).data();
    const Dots d = dots(column, u, u_before, nd);
    add_scaled(u, update(c, d.a, d.b, omega, state), column, nd);
  }
  return std::sqrt(state.squares) / double(nc);
}

double ResidualRelaxation::error() const {
  const std::size_t nd = g_.stations();
  const double* u = field_.data();
  double squares = 0, left = 0;
  for (std::size_t c = 0; c < g_.cubes(); ++c) {
    const double gu = dot(g_.column(c).data(), u, nd);
    const double residual = gu + lambda_ * x_[c] - lambda_ * left - b_[c];
    squares += residual * residual;
    left = x_[c];
  }
  return std::sqrt(squares) / double(g_.cubes());
}

SolveOutcome relax_through_residual(const SensitivityColumns& g, std::span<const double> obs,
                                    double lambda, std::span<double> x, int niter,
                                    const Observer& observer) {
  if (niter < 1) return {};
  const float omega = relaxation_factor(niter);
  ResidualRelaxation relaxation(g, obs, lambda, x);
  // The error returned here is that of the start model and is dropped; the first reported error
  // comes from the second sweep.
  relaxation.sweep(omega);
  int swept = 1;
  std::vector<double> reported(x.size());
  const SolveOutcome outcome = sweep_until_error_rises(
      niter,
      [&] {
        // On entry to iteration k, k sweeps are done. At k = niter no further sweep may follow, so
        // the error takes a pass of its own.
        if (swept == niter) return relaxation.error();
        std::copy(x.begin(), x.end(), reported.begin());
        ++swept;
        return relaxation.sweep(omega);
      },
      observer);
  // A stop at iteration 3 of 10 leaves four sweeps done, and reported holds x after the third. At
  // the last iteration the two counts are equal and x already is the reported model.
  if (swept > outcome.iterations) std::copy(reported.begin(), reported.end(), x.begin());
  return outcome;
}

}  // namespace orvanta::inversion
