#include "near_duplicates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace orvanta::contour {
namespace {

// Square bins twice the reach wide, so that a pair within reach is never more than one bin
// apart, however the divisions round. Coordinates beyond any integer bin have none.
std::optional<std::int64_t> bin(double v, double width) {
  const double b = std::floor(v / width);
  if (!(std::abs(b) < 1e15)) return std::nullopt;
  return static_cast<std::int64_t>(b);
}

struct Member {
  std::int64_t row;     // bin of y
  std::uint32_t point;  // position in the sorted list
};

// The members that may lie within reach of a later point: those of rows row - 1 .. row + 1 in
// the point's own bin column and in the next one. Both ranges are empty for a point without a
// bin; the own range of any other point holds at least the point itself.
struct Neighbourhood {
  std::uint32_t own_begin = 0, own_end = 0, next_begin = 0, next_end = 0;
};

// Points in ascending x fill each bin column in one run, so the bins are a list of columns,
// each a run of members sorted by row and then by position. Walking two neighbouring columns
// row by row finds every point's neighbourhood without a search or a hash.
struct BinGrid {
  std::vector<Member> members;
  std::vector<Neighbourhood> around;  // per point

  BinGrid(const std::vector<ValuedPoint>& sorted, double width) : around(sorted.size()) {
    struct Column {
      std::int64_t index;  // bin of x
      std::size_t begin, end;
    };
    std::vector<Column> columns;
    members.reserve(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const auto ix = bin(sorted[i].x, width), iy = bin(sorted[i].y, width);
      if (!ix || !iy) continue;
      if (columns.empty() || columns.back().index != *ix)
        columns.push_back({*ix, members.size(), members.size()});
      members.push_back({*iy, static_cast<std::uint32_t>(i)});
      columns.back().end = members.size();
    }
    const auto by_row = [](const Member& a, const Member& b) {
      return a.row < b.row || (a.row == b.row && a.point < b.point);
    };
    for (const Column& c : columns)
      std::sort(members.begin() + c.begin, members.begin() + c.end, by_row);

    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Column& own = columns[c];
      const bool next_adjacent = c + 1 < columns.size() && columns[c + 1].index == own.index + 1;
      const Column next = next_adjacent ? columns[c + 1] : Column{0, 0, 0};
      std::size_t own_lo = own.begin, own_hi = own.begin, next_lo = next.begin,
                  next_hi = next.begin;
      for (std::size_t m = own.begin; m < own.end; ++m) {
        const std::int64_t row = members[m].row;
        while (members[own_lo].row < row - 1) ++own_lo;
        while (own_hi < own.end && members[own_hi].row <= row + 1) ++own_hi;
        while (next_lo < next.end && members[next_lo].row < row - 1) ++next_lo;
        while (next_hi < next.end && members[next_hi].row <= row + 1) ++next_hi;
        around[members[m].point] = {
            static_cast<std::uint32_t>(own_lo), static_cast<std::uint32_t>(own_hi),
            static_cast<std::uint32_t>(next_lo), static_cast<std::uint32_t>(next_hi)};
      }
    }
  }
};

}  // namespace

// Within a group the values are summed column by column, row by row upward and by position,
// the order in which the bins are visited.
std::vector<ValuedPoint> merge_near_duplicates(const std::vector<ValuedPoint>& sorted, double eps2,
                                               bool keep_first, bool average) {
  if (!(eps2 > 0)) return sorted;
  const BinGrid grid(sorted, 2 * std::sqrt(eps2));

  std::vector<char> merged(sorted.size(), 0);
  std::vector<ValuedPoint> kept;
  kept.reserve(sorted.size());
  for (std::size_t u = 0; u < sorted.size(); ++u) {
    if (merged[u]) continue;
    ValuedPoint p = sorted[u];
    double sum = p.value;
    int count = 1;
    const auto take_in = [&](std::size_t begin, std::size_t end) {
      for (std::size_t m = begin; m < end; ++m) {
        const std::size_t w = grid.members[m].point;
        if (w <= u || merged[w]) continue;
        const double ex = sorted[w].x - p.x, ey = sorted[w].y - p.y;
        if (ey * ey + ex * ex >= eps2) continue;
        merged[w] = 1;
        if (!keep_first && average) sum += sorted[w].value, ++count;
      }
    };
    const Neighbourhood& a = grid.around[u];
    take_in(a.own_begin, a.own_end);
    take_in(a.next_begin, a.next_end);
    if (average && count > 1) p.value = sum / count;
    kept.push_back(p);
  }
  return kept;
}

}  // namespace orvanta::contour
