// Dense vector and row-major matrix of the whole interactive side, with the column-wise
// normalisation that maps data into the contour library's frame and back.
//
// Every element access is bounds-tested. A bad index or a product of incompatible shapes is a
// programming error: it writes a message on standard error and ends the process with status -1
// (no exceptions). Input from users is checked before it reaches these types.
#pragma once

#include <utility>
#include <vector>

namespace orvanta::contour {

// The fatal reports; indices are printed as unsigned, so index -1 shows as 4294967295.
[[noreturn]] void vector_index_fatal(unsigned i);
[[noreturn]] void matrix_row_fatal(unsigned i);
[[noreturn]] void matrix_col_fatal(unsigned j);
[[noreturn]] void product_shape_fatal();
void add_col_length_mismatch();

}  // namespace orvanta::contour

template <typename T>
class TVector {
 public:
  TVector() = default;
  explicit TVector(unsigned n) : elems_(n) {}

  unsigned size() const { return static_cast<unsigned>(elems_.size()); }

  // Keeps elements 0 .. min(old, n) - 1; new elements are 0.
  void resize(unsigned n) { elems_.resize(n); }
  void resize_(unsigned n) { resize(n); }

  // n zeros, reusing the storage when it is large enough.
  void assign_zeros(unsigned n) { elems_.assign(n, T{}); }

  T& operator[](unsigned i) {
    if (i >= size()) [[unlikely]]
      orvanta::contour::vector_index_fatal(i);
    return elems_[i];
  }
  const T& operator[](unsigned i) const {
    if (i >= size()) [[unlikely]]
      orvanta::contour::vector_index_fatal(i);
    return elems_[i];
  }

  // Unchecked contiguous access for loops whose bounds the caller has already established.
  T* data() { return elems_.data(); }
  const T* data() const { return elems_.data(); }

 private:
  std::vector<T> elems_;
};

template <typename T>
class TMatrix {
 public:
  // Read them, never write them: the shape follows set, reset, add_col and transpose.
  unsigned n_rows = 0;
  unsigned n_cols = 0;
  int out_precision = 16;  // decimals when written as fixed-point text

  TMatrix() = default;
  TMatrix(unsigned r, unsigned c) { set(r, c); }
  TMatrix(const TMatrix&) = default;
  TMatrix& operator=(const TMatrix&) = default;
  // A moved-from matrix is 0 x 0, so its shape never promises rows it no longer has.
  TMatrix(TMatrix&& o) noexcept
      : n_rows(std::exchange(o.n_rows, 0)),
        n_cols(std::exchange(o.n_cols, 0)),
        out_precision(o.out_precision),
        rows_(std::move(o.rows_)) {}
  TMatrix& operator=(TMatrix&& o) noexcept {
    if (this != &o) {
      n_rows = std::exchange(o.n_rows, 0);
      n_cols = std::exchange(o.n_cols, 0);
      out_precision = o.out_precision;
      rows_ = std::move(o.rows_);
    }
    return *this;
  }

  // r x c of zeros; the content is discarded even when the shape is unchanged, while the
  // storage is kept wherever it is large enough.
  void set(unsigned r, unsigned c) {
    rows_.resize(r);
    for (auto& row : rows_) row.assign_zeros(c);
    n_rows = r;
    n_cols = c;
  }

  // r x c keeping the overlapping top-left block; everything else is 0.
  void reset(unsigned r, unsigned c) {
    rows_.resize(r);
    for (auto& row : rows_) row.resize(c);
    n_rows = r;
    n_cols = c;
  }

  TVector<T>& operator[](int i) {
    if (static_cast<unsigned>(i) >= n_rows) [[unlikely]]
      orvanta::contour::matrix_row_fatal(static_cast<unsigned>(i));
    return rows_[static_cast<unsigned>(i)];
  }
  const TVector<T>& operator[](int i) const {
    if (static_cast<unsigned>(i) >= n_rows) [[unlikely]]
      orvanta::contour::matrix_row_fatal(static_cast<unsigned>(i));
    return rows_[static_cast<unsigned>(i)];
  }

  TVector<T> get_col(int j) const {
    if (static_cast<unsigned>(j) >= n_cols) [[unlikely]]
      orvanta::contour::matrix_col_fatal(static_cast<unsigned>(j));
    TVector<T> col(n_rows);
    for (unsigned i = 0; i < n_rows; ++i) col.data()[i] = rows_[i].data()[j];
    return col;
  }

  // Appends v as the last column. A length mismatch is reported and leaves the matrix as it
  // was; a matrix without rows accepts an empty v, which is how a result is built column by
  // column from n rows and no columns.
  void add_col(const TVector<T>& v) {
    if (v.size() != n_rows) {
      orvanta::contour::add_col_length_mismatch();
      return;
    }
    for (unsigned i = 0; i < n_rows; ++i) {
      rows_[i].resize(n_cols + 1);
      rows_[i].data()[n_cols] = v.data()[i];
    }
    ++n_cols;
  }

  bool transpose() {
    TMatrix<T> t(n_cols, n_rows);
    for (unsigned i = 0; i < n_rows; ++i)
      for (unsigned j = 0; j < n_cols; ++j) t.rows_[j].data()[i] = rows_[i].data()[j];
    n_rows = t.n_rows;
    n_cols = t.n_cols;
    rows_ = std::move(t.rows_);
    return true;
  }

 private:
  std::vector<TVector<T>> rows_;
};

inline TVector<double> operator-(const TVector<double>& v, double s) {
  TVector<double> out(v.size());
  for (unsigned i = 0; i < v.size(); ++i) out.data()[i] = v.data()[i] - s;
  return out;
}

inline TVector<double> operator+(const TVector<double>& v, double s) {
  TVector<double> out(v.size());
  for (unsigned i = 0; i < v.size(); ++i) out.data()[i] = s + v.data()[i];
  return out;
}

// (v - c) / r elementwise; a zero r gives infinities or NaN.
inline TVector<double> vnormalize(TVector<double> v, double c, double r) {
  for (unsigned i = 0; i < v.size(); ++i) v.data()[i] = (v.data()[i] - c) / r;
  return v;
}

// v * r + c elementwise, the inverse of vnormalize with the same c and r.
inline TVector<double> vscale(TVector<double> v, double c, double r) {
  for (unsigned i = 0; i < v.size(); ++i) v.data()[i] = v.data()[i] * r + c;
  return v;
}

// Every element is summed from zero in ascending k. The loops run i, k, j so that both
// operands are read along their rows; each element still receives its terms in ascending k.
inline TMatrix<double> operator*(const TMatrix<double>& a, const TMatrix<double>& b) {
  TMatrix<double> p(a.n_rows, b.n_cols);
  if (a.n_cols != b.n_rows) orvanta::contour::product_shape_fatal();
  for (unsigned i = 0; i < a.n_rows; ++i) {
    double* out = p[static_cast<int>(i)].data();
    const double* arow = a[static_cast<int>(i)].data();
    for (unsigned k = 0; k < a.n_cols; ++k) {
      const double aik = arow[k];
      const double* brow = b[static_cast<int>(k)].data();
      for (unsigned j = 0; j < b.n_cols; ++j) out[j] += aik * brow[j];
    }
  }
  return p;
}

namespace orvanta::contour {

// The column loop shared by mnormxy and mscalexy: every column but the last goes through
// map(column, centre, r), the last through map_last(column, centre, its own width). The
// centre and width of column k come from row k of lim ([min, max]).
template <typename ColumnMap, typename LastColumnMap>
TMatrix<double> map_columns(const TMatrix<double>& m, const TMatrix<double>& lim, double r,
                            ColumnMap map, LastColumnMap map_last) {
  const auto centre = [&lim](int k) { return (lim[k][0] + lim[k][1]) * 0.5; };
  TMatrix<double> out(m.n_rows, 0);
  for (int k = 0; k + 1 < static_cast<int>(m.n_cols); ++k)
    out.add_col(map(m.get_col(k), centre(k), r));
  // Without columns this is get_col(-1), which ends the process before lim is read.
  const int last = static_cast<int>(m.n_cols) - 1;
  TVector<double> value = m.get_col(last);
  out.add_col(map_last(std::move(value), centre(last), lim[last][1] - lim[last][0]));
  return out;
}

}  // namespace orvanta::contour

// Maps m into the normalised frame, lim holding one [min, max] row per column of m. Every
// column but the last is centred on its mid-range and divided by the common scale r; the last
// (the value) is centred, divided by its own range and raised by 0.5, landing in [0, 1].
inline TMatrix<double> mnormxy(TMatrix<double> m, TMatrix<double> lim, double r) {
  return orvanta::contour::map_columns(
      m, lim, r, vnormalize,
      [](TVector<double> v, double c, double z) { return vnormalize(std::move(v), c, z) + 0.5; });
}

// The inverse of mnormxy with the same lim and r.
inline TMatrix<double> mscalexy(TMatrix<double> m, TMatrix<double> lim, double r) {
  return orvanta::contour::map_columns(
      m, lim, r, vscale,
      [](const TVector<double>& v, double c, double z) { return vscale(v - 0.5, c, z); });
}
