/*
 * Checks the vector and matrix types and the normalising functions built on them. filled()
 * supplies matrices whose entries reveal their position, so a misplaced or lost element shows up
 * after resizing, copying or transposing. The later tests compare products and mnormxy with
 * results worked out by hand, and then use limits_of() to confirm that mscalexy undoes mnormxy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tmatrix.h"

namespace {

TMatrix<double> filled(unsigned r, unsigned c) {
  TMatrix<double> m(r, c);
  // Entry [i][j] is 10i + j + 1, so [1][2] holds 13. Values are distinct up to ten columns; the
  // 50-column use below reads none of them.
  for (int i = 0; i < static_cast<int>(r); ++i)
    for (int j = 0; j < static_cast<int>(c); ++j) m[i][j] = 10.0 * i + j + 1;
  return m;
}

TEST(TVector, ResizeKeepsTheHeadAndPadsWithZeros) {
  TVector<double> v(3);
  v[0] = 1;
  v[1] = 2;
  v[2] = 3;
  v.resize(5);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[2], 3);
  EXPECT_EQ(v[3], 0);
  EXPECT_EQ(v[4], 0);
  v.resize_(2);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1], 2);
}

TEST(TVector, ArithmeticReturnsNewVectorsAndScaleInvertsNormalize) {
  TVector<double> v(3);
  v[0] = -4;
  v[1] = 0.5;
  v[2] = 7;
  const TVector<double> shifted = v - 2.0;
  const TVector<double> raised = v + 2.0;
  const TVector<double> norm = vnormalize(v, 1.5, 4.0);
  const TVector<double> back = vscale(norm, 1.5, 4.0);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(shifted[i], v[i] - 2.0);
    EXPECT_EQ(raised[i], v[i] + 2.0);
    // For 7 this is (7 - 1.5) / 4 = 1.375, and scaling back gives 1.375 * 4 + 1.5 = 7.
    EXPECT_EQ(norm[i], (v[i] - 1.5) / 4.0);
    EXPECT_DOUBLE_EQ(back[i], v[i]);
  }
  EXPECT_EQ(v[0], -4);  // operands are untouched
}

TEST(TMatrix, SetClearsEvenAtTheSameShapeWhileResetKeeps) {
  TMatrix<double> m = filled(2, 3);
  // With an unchanged shape reset must keep the contents, while set must still zero them.
  m.reset(2, 3);
  EXPECT_EQ(m[1][2], 13);
  m.set(2, 3);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], 0) << i << ' ' << j;
}

TEST(TMatrix, ResetKeepsTheTopLeftBlockAndPadsWithZeros) {
  TMatrix<double> m = filled(3, 3);
  m.reset(2, 2);
  ASSERT_EQ(m.n_rows, 2u);
  ASSERT_EQ(m.n_cols, 2u);
  EXPECT_EQ(m[1][1], 12);
  // Growing again must zero the new cells and not bring back what the earlier shrink cut off; only
  // 1, 2, 11 and 12 survive.
  m.reset(3, 4);
  EXPECT_EQ(m[0][0], 1);
  EXPECT_EQ(m[1][1], 12);
  EXPECT_EQ(m[0][2], 0);  // was 3 before the matrix shrank
  EXPECT_EQ(m[1][3], 0);
  EXPECT_EQ(m[2][0], 0);
}

// Working matrices of the inversion are set again and again; that must not reallocate.
TEST(TMatrix, SetReusesRowStorage) {
  TMatrix<double> m = filled(4, 50);
  const double* row0 = m[0].data();
  m.set(4, 50);
  EXPECT_EQ(m[0].data(), row0);
  // A smaller shape fits in the storage already held, so row 0 must stay at the same address.
  m.set(3, 20);
  EXPECT_EQ(m[0].data(), row0);
}

TEST(TMatrix, CopiesAreDeepAndSelfAssignmentChangesNothing) {
  TMatrix<double> a = filled(2, 2);
  TMatrix<double> b = a;
  // Starts with another shape, so the assignment has to change the dimensions as well as the
  // contents.
  TMatrix<double> c(5, 1);
  c = a;
  b[0][0] = -1;
  c[1][1] = -1;
  EXPECT_EQ(a[0][0], 1);
  EXPECT_EQ(a[1][1], 12);
  ASSERT_EQ(c.n_rows, 2u);
  ASSERT_EQ(c.n_cols, 2u);
  const TMatrix<double>& alias = a;
  // The source is a itself, so an assignment that cleared its target before copying would lose the
  // data.
  a = alias;
  EXPECT_EQ(a[1][0], 11);

  TMatrix<double> moved = std::move(b);
  EXPECT_EQ(moved[0][0], -1);
  EXPECT_EQ(b.n_rows, 0u);  // NOLINT(bugprone-use-after-move): the moved-from shape is defined
  EXPECT_EQ(b.n_cols, 0u);
}

TEST(TMatrix, GetColAndTranspose) {
  TMatrix<double> m = filled(2, 3);
  const TVector<double> col = m.get_col(2);
  ASSERT_EQ(col.size(), 2u);
  EXPECT_EQ(col[0], 3);
  EXPECT_EQ(col[1], 13);

  // Works in place and swaps the dimensions: the 13 at [1][2] moves to [2][1].
  EXPECT_TRUE(m.transpose());
  ASSERT_EQ(m.n_rows, 3u);
  ASSERT_EQ(m.n_cols, 2u);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m[j][i], 10.0 * i + j + 1);
}

TEST(TMatrix, AddColBuildsFromNoRowsAndRejectsAWrongLength) {
  TMatrix<double> empty(0, 0);
  // A column of length 0 matches a matrix without rows, so it still counts as a column.
  empty.add_col(TVector<double>());
  EXPECT_EQ(empty.n_cols, 1u);
  EXPECT_EQ(empty.n_rows, 0u);

  TMatrix<double> m(2, 0);
  TVector<double> v(2);
  v[1] = 5;
  m.add_col(v);
  ASSERT_EQ(m.n_cols, 1u);
  EXPECT_EQ(m[1][0], 5);

  testing::internal::CaptureStdout();
  // Three entries do not fit two rows: the call prints its message and must leave both n_cols and
  // the rows' own lengths unchanged.
  m.add_col(TVector<double>(3));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "number of rows must be equals\n");
  EXPECT_EQ(m.n_cols, 1u);
  EXPECT_EQ(m[0].size(), 1u);
}

TEST(TMatrixProduct, MultipliesRowsByColumns) {
  const TMatrix<double> a = filled(2, 3);  // [1 2 3; 11 12 13]
  TMatrix<double> b(3, 2);
  b[0][0] = 1;
  b[1][1] = 1;
  b[2][0] = 2;
  b[2][1] = -1;
  const TMatrix<double> p = a * b;
  ASSERT_EQ(p.n_rows, 2u);
  ASSERT_EQ(p.n_cols, 2u);
  // Row [1 2 3] times column [1 0 2] is 1 + 6 = 7; the zero entries of b drop out.
  EXPECT_EQ(p[0][0], 1 + 2 * 3);
  EXPECT_EQ(p[0][1], 2 - 3);
  EXPECT_EQ(p[1][0], 11 + 2 * 13);
  EXPECT_EQ(p[1][1], 12 - 13);
}

// Summed from zero in ascending k: 1e16 absorbs the 1 before -1e16 cancels it.
TEST(TMatrixProduct, SumsInAscendingOrder) {
  TMatrix<double> a(1, 3);
  a[0][0] = 1e16;
  a[0][1] = 1;
  a[0][2] = -1e16;
  TMatrix<double> ones(3, 1);
  for (int k = 0; k < 3; ++k) ones[k][0] = 1;
  // Adding the two large terms first would give 1, so a reordered sum is noticed.
  EXPECT_EQ((a * ones)[0][0], 0.0);
}

// One row per column of m, holding its minimum and maximum. Both start from row 0, so m needs at
// least one row.
TMatrix<double> limits_of(const TMatrix<double>& m) {
  TMatrix<double> lim(m.n_cols, 2);
  for (int k = 0; k < static_cast<int>(m.n_cols); ++k) {
    lim[k][0] = m[0][k];
    lim[k][1] = m[0][k];
    for (int i = 1; i < static_cast<int>(m.n_rows); ++i) {
      lim[k][0] = std::min(lim[k][0], m[i][k]);
      lim[k][1] = std::max(lim[k][1], m[i][k]);
    }
  }
  return lim;
}

TEST(Mnormxy, SharedScaleForLeadingColumnsOwnRangeForTheLast) {
  TMatrix<double> m(3, 3);
  const double rows[3][3] = {{0, 0, 2}, {10, 5, 4}, {4, 1, 3}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = rows[i][j];
  const TMatrix<double> n = mnormxy(m, limits_of(m), 10.0);
  // Leading columns are centred on their own limits and divided by the shared 10: (4 - 5) / 10 =
  // -0.1 and (1 - 2.5) / 10 = -0.15. The last runs from 0 to 1 over its own range: (3 - 2) / 2 =
  // 0.5.
  const double expected[3][3] = {{-0.5, -0.25, 0}, {0.5, 0.25, 1}, {-0.1, -0.15, 0.5}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(n[i][j], expected[i][j]) << i << ' ' << j;
}

TEST(Mnormxy, SingleColumnTakesOnlyTheValueRule) {
  TMatrix<double> m(3, 1);
  m[0][0] = 100;
  m[1][0] = 300;
  m[2][0] = 150;
  // The huge shared scale must have no effect, since the only column is the value column: (150 -
  // 100) / 200 = 0.25.
  const TMatrix<double> n = mnormxy(m, limits_of(m), 1e9);
  EXPECT_DOUBLE_EQ(n[0][0], 0.0);
  EXPECT_DOUBLE_EQ(n[1][0], 1.0);
  EXPECT_DOUBLE_EQ(n[2][0], 0.25);
}

TEST(Mnormxy, MscalexyRoundTripsWithTheSameLimitsAndScale) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> coord(-3e5, 8e5), value(-40, 60);
  // One column tests the value rule alone; three and four add two and three coordinate columns
  // before it.
  for (unsigned cols : {1u, 3u, 4u}) {
    TMatrix<double> m(25, cols);
    for (int i = 0; i < 25; ++i)
      for (int j = 0; j < static_cast<int>(cols); ++j)
        m[i][j] = j + 1 == static_cast<int>(cols) ? value(gen) : coord(gen);
    const TMatrix<double> lim = limits_of(m);
    // Both calls need the same limits and scale, or the inverse does not match. Doubles near 8e5
    // are about 1e-10 apart, so the 1e-9 tolerance below allows only a few rounding steps.
    const TMatrix<double> back = mscalexy(mnormxy(m, lim, 1.1e6), lim, 1.1e6);
    ASSERT_EQ(back.n_cols, cols);
    for (int i = 0; i < 25; ++i)
      for (int j = 0; j < static_cast<int>(cols); ++j)
        EXPECT_NEAR(back[i][j], m[i][j], 1e-9) << cols << " columns, " << i << ' ' << j;
  }
}

}  // namespace
