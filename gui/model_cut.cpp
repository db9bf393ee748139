#include "gui/model_cut.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanta::gui {

int cut_count(const model::TensorMesh& mesh, CutKind kind) {
  switch (kind) {
    case CutKind::horizontal:
      return mesh.nz();
    case CutKind::along_x:
      return mesh.ny();
    case CutKind::along_y:
      break;
  }
  return mesh.nx();
}

namespace {

int clamped(const model::TensorMesh& mesh, CutKind kind, int position) {
  return std::clamp(position, 0, std::max(0, cut_count(mesh, kind) - 1));
}

}  // namespace

std::array<double, 2> cut_span(const model::TensorMesh& mesh, CutKind kind, int position) {
  if (cut_count(mesh, kind) == 0) return {0, 0};
  const std::size_t p = std::size_t(clamped(mesh, kind, position));
  const std::vector<double> faces = kind == CutKind::horizontal ? mesh.z_nodes()
                                    : kind == CutKind::along_x  ? mesh.y_nodes()
                                                                : mesh.x_nodes();
  return {faces[p], faces[p + 1]};
}

ModelCut model_cut(const model::CubeModel& model, CutKind kind, int position) {
  const model::TensorMesh& mesh = model.mesh;
  ModelCut cut;
  if (mesh.cell_count() == 0 || model.density.size() != mesh.cell_count()) return cut;
  const int p = clamped(mesh, kind, position);
  const auto xs = mesh.x_nodes(), ys = mesh.y_nodes(), zs = mesh.z_nodes();
  // The cut's own axes: u the first that varies, v the second.
  const std::vector<double>& us = kind == CutKind::along_y ? ys : xs;
  const std::vector<double>& vs = kind == CutKind::horizontal ? ys : zs;
  for (std::size_t b = 0; b + 1 < vs.size(); ++b)
    for (std::size_t a = 0; a + 1 < us.size(); ++a) {
      const int i = kind == CutKind::along_y ? p : int(a);
      const int j = kind == CutKind::horizontal ? int(b) : kind == CutKind::along_x ? p : int(a);
      const int k = kind == CutKind::horizontal ? p : int(b);
      cut.cells.push_back(
          {us[a], us[a + 1], vs[b], vs[b + 1], model.density[mesh.cell_index(i, j, k)]});
    }
  cut.u_lo = us.front(), cut.u_hi = us.back();
  cut.v_lo = vs.front(), cut.v_hi = vs.back();
  return cut;
}

std::optional<std::array<double, 2>> density_limits(const model::CubeModel& model) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (double d : model.density)
    if (std::isfinite(d)) lo = std::min(lo, d), hi = std::max(hi, d);
  if (lo > hi) return std::nullopt;
  return std::array<double, 2>{lo, hi};
}

CutPlacement::CutPlacement(const ModelCut& cut, CutKind kind, PixelBox room)
    : area_(room),
      u_lo_(cut.u_lo),
      u_hi_(cut.u_hi),
      v_lo_(cut.v_lo),
      v_hi_(cut.v_hi),
      v_down_(kind != CutKind::horizontal) {
  const double du = u_hi_ - u_lo_, dv = v_hi_ - v_lo_;
  if (kind != CutKind::horizontal || !(du > 0 && dv > 0) || room.w <= 0 || room.h <= 0) return;
  const double km_px = std::min(room.w / du, room.h / dv);
  area_.w = std::max(1, int(std::lround(du * km_px)));
  area_.h = std::max(1, int(std::lround(dv * km_px)));
  area_.x = room.x + (room.w - area_.w) / 2;
  area_.y = room.y + (room.h - area_.h) / 2;
}

// A cut without extent along an axis puts everything at that axis's start.
int CutPlacement::x_at(double u) const {
  const double t = u_hi_ > u_lo_ ? (u - u_lo_) / (u_hi_ - u_lo_) : 0;
  return area_.x + int(std::lround(t * area_.w));
}

int CutPlacement::y_at(double v) const {
  const double t = v_hi_ > v_lo_ ? (v - v_lo_) / (v_hi_ - v_lo_) : 0;
  return v_down_ ? area_.y + int(std::lround(t * area_.h))
                 : area_.y + area_.h - int(std::lround(t * area_.h));
}

PixelBox CutPlacement::cell_box(const CutCell& c) const {
  const int x0 = x_at(c.u0), x1 = x_at(c.u1), y0 = y_at(c.v0), y1 = y_at(c.v1);
  return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

}  // namespace orvanta::gui
