// Export of the interpolated grid inside the sub-area, one node per line in data units, written
// through a temporary file so that a failed export leaves an earlier file whole.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <numeric>
#include <optional>
#include <vector>

#include "common/pending_file.h"
#include "fl_isomesh.h"

namespace {

// Neighbouring cells share their corners; nodes closer than this in both normalised x and
// normalised y are one node.
constexpr double kMergeDistance = 0.001;

struct Node {
  double x, y, h;
};

bool is_near(const Node& a, const Node& b) {
  return std::fabs(a.x - b.x) < kMergeDistance && std::fabs(a.y - b.y) < kMergeDistance;
}

// Square bins twice as wide as the merge distance: the bins of two near nodes differ by at
// most one along each axis even after the rounding of the division.
struct Binned {
  std::int64_t bx, by;
  std::size_t id;
  bool operator<(const Binned& o) const { return bx != o.bx ? bx < o.bx : by < o.by; }
};

// Saturated, so that a coordinate beyond the integer range still converts safely; sharing a
// far bin only lengthens a scan, since closeness is decided on the coordinates themselves.
std::int64_t bin_index(double v) {
  const double q = std::floor(v / (2 * kMergeDistance));
  return static_cast<std::int64_t>(std::fmax(-1e15, std::fmin(q, 1e15)));
}

Binned bin_of(const Node& n, std::size_t id) { return {bin_index(n.x), bin_index(n.y), id}; }

// The nodes kept by the merge, in their final order. Rows are visited in order; each kept row
// removes every later row near it, and every removal moves the current last row into the freed
// position, where it is examined again. Only the rows near the kept one take part in those
// moves, so they are replayed on those rows alone, found through the bins: the cost grows with
// the number of nodes and of their close neighbours, not with its square.
std::vector<std::size_t> merge_near_nodes(const std::vector<Node>& nodes) {
  const std::size_t count = nodes.size();
  std::vector<std::size_t> at(count);  // node at each position
  std::iota(at.begin(), at.end(), std::size_t{0});
  std::vector<std::size_t> pos = at;  // position of each node
  std::vector<bool> removed(count, false);
  std::vector<Binned> bins(count);
  for (std::size_t i = 0; i < count; ++i) bins[i] = bin_of(nodes[i], i);
  std::sort(bins.begin(), bins.end());

  std::size_t n = count;
  std::vector<std::size_t> hits;
  for (std::size_t a = 0; a + 1 < n; ++a) {
    const Node& kept = nodes[at[a]];
    const Binned home = bin_of(kept, at[a]);
    hits.clear();
    // Bins are sorted by column, then row: the three bins of one column are one run.
    for (std::int64_t bx = home.bx - 1; bx <= home.bx + 1; ++bx) {
      const auto first = std::lower_bound(bins.begin(), bins.end(), Binned{bx, home.by - 1, 0});
      const auto last = std::upper_bound(first, bins.end(), Binned{bx, home.by + 1, 0});
      for (auto b = first; b != last; ++b)
        if (!removed[b->id] && pos[b->id] > a && is_near(nodes[b->id], kept)) hits.push_back(b->id);
    }
    std::sort(hits.begin(), hits.end(),
              [&pos](std::size_t p, std::size_t q) { return pos[p] < pos[q]; });

    // hits[front, back) are still in place, in ascending position; the last position holds
    // either hits[back - 1] or a row that is not near and beyond all of them.
    std::size_t front = 0, back = hits.size();
    while (front < back) {
      const std::size_t hole = pos[hits[front]];
      removed[hits[front++]] = true;
      for (;;) {
        const std::size_t moved = at[--n];
        if (n == hole) break;
        if (back > front && hits[back - 1] == moved) {
          removed[moved] = true;
          --back;
          continue;
        }
        at[hole] = moved;
        pos[moved] = hole;
        break;
      }
    }
  }
  at.resize(n);
  return at;
}

// x and y keep their own limits; the value takes those of the data's last column, which is the
// contoured one also when the model view passes a fourth column.
TMatrix<double> xy_value_limits(const TMatrix<double>& data_limits) {
  TMatrix<double> lim(3, 2);
  const int rows[3] = {0, 1, static_cast<int>(data_limits.n_rows) - 1};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 2; ++j) lim[k][j] = data_limits[rows[k]][j];
  return lim;
}

}  // namespace

bool fl_isomesh::save_xyz_submesh(const char* file) {
  std::vector<Node> inside;
  if (!grid_cells.polys.empty()) {
    const double x_lo = submesh_norm_limits[0][0], x_hi = submesh_norm_limits[0][1];
    const double y_lo = submesh_norm_limits[1][0], y_hi = submesh_norm_limits[1][1];
    for (const auto& cell : grid_cells.polys)
      for (const auto& corner : cell.vert) {
        const Node node{corner.coord[0], corner.coord[1], corner.coord[2]};
        if (x_lo <= node.x && node.x <= x_hi && y_lo <= node.y && node.y <= y_hi)
          inside.push_back(node);
      }
  }

  const std::vector<std::size_t> kept = merge_near_nodes(inside);
  TMatrix<double> rows(static_cast<unsigned>(kept.size()), 3);
  for (int i = 0; i < static_cast<int>(rows.n_rows); ++i) {
    const Node& node = inside[kept[static_cast<std::size_t>(i)]];
    // A height is the normalised value less 0.5; the inverse normalisation expects the value.
    rows[i][0] = node.x;
    rows[i][1] = node.y;
    rows[i][2] = node.h + 0.5;
  }
  if (rows.n_rows > 0) rows = mscalexy(rows, xy_value_limits(data_limits), xy_range);

  std::optional<orvanta::common::PendingFile> out;
  if (file != nullptr) out.emplace(file);
  if (!out || !out->stream()) {
    std::cerr << " It's not enable to open the file " << (file ? file : "") << std::endl;
    return false;
  }
  out->stream() << std::fixed << std::setprecision(rows.out_precision);
  for (int i = 0; i < static_cast<int>(rows.n_rows); ++i)
    out->stream() << rows[i][0] << '\t' << rows[i][1] << '\t' << rows[i][2] << '\n';
  if (!out->written() || !out->commit()) {
    std::cerr << " Error writing the file " << file << std::endl;
    return false;
  }
  return true;
}
