#include "near_duplicates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace orvanta::contour {
namespace {

constexpr std::size_t kNoColumn = std::numeric_limits<std::size_t>::max();

// Square bins twice the reach wide, so that a pair within reach is never more than one bin
// apart, however the divisions round. Coordinates beyond any integer bin have none.
std::optional<std::int64_t> bin(double v, double width) {
  const double b = std::floor(v / width);
  if (!(std::abs(b) < 1e15)) return std::nullopt;
  return static_cast<std::int64_t>(b);
}

struct Member {
  std::int64_t row;   // bin of y
  std::size_t point;  // position in the sorted list
};

struct Column {
  std::int64_t index;      // bin of x
  std::size_t begin, end;  // its members, by row and then by position
};

// Points in ascending x fill each bin column in one run, so the bins are a list of columns
// held in two flat arrays: no hashing, and the candidates of a point lie side by side.
struct BinGrid {
  std::vector<Member> members;
  std::vector<Column> columns;
  std::vector<std::size_t> column_of;  // per point; kNoColumn without a bin
  std::vector<std::int64_t> row_of;    // per point that has a column

  BinGrid(const std::vector<ValuedPoint>& sorted, double width) {
    members.reserve(sorted.size());
    column_of.assign(sorted.size(), kNoColumn);
    row_of.resize(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const auto ix = bin(sorted[i].x, width), iy = bin(sorted[i].y, width);
      if (!ix || !iy) continue;
      if (columns.empty() || columns.back().index != *ix)
        columns.push_back({*ix, members.size(), members.size()});
      column_of[i] = columns.size() - 1;
      row_of[i] = *iy;
      members.push_back({*iy, i});
      columns.back().end = members.size();
    }
    for (const Column& c : columns)
      std::sort(members.begin() + c.begin, members.begin() + c.end,
                [](const Member& a, const Member& b) {
                  return a.row < b.row || (a.row == b.row && a.point < b.point);
                });
  }

  // The members of column c in rows row - 1 .. row + 1, in their order.
  template <typename Visit>
  void visit_rows(std::size_t c, std::int64_t row, Visit visit) const {
    const auto end = members.begin() + columns[c].end;
    auto m = std::lower_bound(members.begin() + columns[c].begin, end, row - 1,
                              [](const Member& a, std::int64_t r) { return a.row < r; });
    for (; m != end && m->row <= row + 1; ++m) visit(m->point);
  }
};

}  // namespace

// A later point lies in the point's own bin column or in the next one. Within a group the
// values are summed column by column, row by row upward and by position, the order in which
// the bins are visited.
std::vector<ValuedPoint> merge_near_duplicates(const std::vector<ValuedPoint>& sorted, double eps2,
                                               bool keep_first, bool average) {
  if (!(eps2 > 0)) return sorted;
  const double width = 2 * std::sqrt(eps2);
  const BinGrid grid(sorted, width);

  std::vector<char> merged(sorted.size(), 0);
  std::vector<ValuedPoint> kept;
  kept.reserve(sorted.size());
  for (std::size_t u = 0; u < sorted.size(); ++u) {
    if (merged[u]) continue;
    ValuedPoint p = sorted[u];
    const std::size_t c = grid.column_of[u];
    if (c == kNoColumn) {
      kept.push_back(p);
      continue;
    }
    double sum = p.value;
    int count = 1;
    const auto take_in = [&](std::size_t w) {
      if (w <= u || merged[w]) return;
      const double ex = sorted[w].x - p.x, ey = sorted[w].y - p.y;
      if (ey * ey + ex * ex >= eps2) return;
      merged[w] = 1;
      if (!keep_first && average) sum += sorted[w].value, ++count;
    };
    const std::int64_t row = grid.row_of[u];
    grid.visit_rows(c, row, take_in);
    if (c + 1 < grid.columns.size() && grid.columns[c + 1].index == grid.columns[c].index + 1)
      grid.visit_rows(c + 1, row, take_in);
    if (average && count > 1) p.value = sum / count;
    kept.push_back(p);
  }
  return kept;
}

}  // namespace orvanta::contour
