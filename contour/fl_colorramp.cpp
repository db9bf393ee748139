#include "fl_colorramp.h"

#include <cstddef>
#include <optional>
#include <span>

namespace {

// One palette segment: the colour runs linearly from `from` at the segment's left end to `to`
// at its right end, on the 0 to 255 scale. A segment whose `from` differs from the previous
// `to` is a jump in the palette.
struct Segment {
  gm_rgb from;
  gm_rgb to;
};

struct Palette {
  std::span<const Segment> segments;
  bool open_top;  // the last segment also takes every offset beyond its right end
};

constexpr Segment kLinear[] = {{{20, 20, 20}, {255, 255, 255}}};

constexpr Segment kTerrain[] = {
    {{0, 0, 0}, {184, 134, 11.2}},
    {{0, 0, 0}, {0, 150, 0}},
    {{0, 150, 0}, {0, 150, 0}},
    {{34, 150, 34}, {109, 150, 110.5}},
    {{125, 125, 125}, {187.5, 187.5, 188.75}},
    {{187.5, 187.5, 191.25}, {250, 250, 255}},
};

constexpr Segment kEarth[] = {
    {{0, 0, 0}, {0, 0, 255}},
    {{0, 0, 0}, {0, 250, 0}},
    {{0, 250, 0}, {0, 250, 0}},
    {{0, 250, 0}, {250, 250, 0}},
    {{125, 125, 125}, {187.5, 187.5, 188.75}},
    {{187.5, 187.5, 191.25}, {250, 250, 255}},
};

constexpr Segment kHsv[] = {
    {{100, 0, 0}, {100, 0, 200}}, {{100, 0, 200}, {0, 0, 200}}, {{0, 0, 200}, {0, 255, 200}},
    {{0, 255, 200}, {0, 255, 0}}, {{0, 255, 0}, {100, 255, 0}}, {{100, 255, 0}, {100, 0, 0}},
};

constexpr Segment kRgb[] = {
    {{0, 0, 0}, {0, 0, 255}},     {{0, 0, 255}, {0, 250, 255}}, {{0, 250, 255}, {0, 250, 0}},
    {{0, 250, 0}, {250, 250, 0}}, {{250, 250, 0}, {250, 0, 0}}, {{250, 0, 0}, {0, 0, 0}},
};

// Blue below the middle of the range, white at it, red above: for values centred on zero.
constexpr Segment kDiverging[] = {{{0, 0, 255}, {255, 255, 255}}, {{255, 255, 255}, {255, 0, 0}}};

constexpr Palette kLinearPalette{kLinear, false};
constexpr Palette kTerrainPalette{kTerrain, true};
constexpr Palette kEarthPalette{kEarth, true};
constexpr Palette kHsvPalette{kHsv, false};
constexpr Palette kRgbPalette{kRgb, true};
constexpr Palette kDivergingPalette{kDiverging, false};

const Palette& palette_for(unsigned id) {
  switch (id) {
    case 0:
      return kLinearPalette;
    case 1:
      return kTerrainPalette;
    case 2:
      return kEarthPalette;
    case 3:
      return kHsvPalette;
    case 5:
      return kDivergingPalette;
    default:
      return kRgbPalette;
  }
}

// Segment 0 holds both of its ends, every later one its right end only, so a breakpoint
// belongs to the segment on its left. Negative offsets and NaN match nothing.
std::optional<std::size_t> segment_of(const Palette& p, const std::array<double, 6>& ends,
                                      double x) {
  if (!(x >= 0)) return std::nullopt;
  for (std::size_t k = 0; k < p.segments.size(); ++k)
    if (x <= ends[k]) return k;
  if (p.open_top) return p.segments.size() - 1;
  return std::nullopt;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// The palette's colour at offset x, written into the ramp's working colour; an offset outside
// every segment leaves the working colour as it was.
gm_rgb paint(fl_colorramp& ramp, const Palette& p, double x) {
  if (const auto k = segment_of(p, ramp.seg_end, x)) {
    const double left = *k == 0 ? 0.0 : ramp.seg_end[*k - 1];
    const double t = (x - left) / ramp.seg_width;
    const Segment& s = p.segments[*k];
    ramp.work = {lerp(s.from.r, s.to.r, t), lerp(s.from.g, s.to.g, t), lerp(s.from.b, s.to.b, t)};
  }
  return ramp.work;
}

}  // namespace

void fl_colorramp::set_color(unsigned c) {
  palette_id = c;
  divisor = static_cast<double>(palette_for(c).segments.size());
}

void fl_colorramp::set(double range) {
  seg_width = range / divisor;
  for (std::size_t k = 0; k < seg_end.size(); ++k)
    seg_end[k] = static_cast<double>(k + 1) * seg_width;
}

void fl_colorramp::update_palette_() {
  table.clear();
  const double range = v_max - v_min;
  entry_step = range / n_colors;
  set(range);
  const bool single_colour = n_colors == 0 || !(range > 0);
  for (unsigned i = 0; i <= n_colors; ++i) {
    if (single_colour) {
      work = palette_for(palette_id).segments.front().from;
    } else {
      // The top entry is the right end of the last segment, which the range may exceed by a
      // rounding step; a bounded palette would otherwise find no segment there.
      const double x = i < n_colors ? i * entry_step : divisor * seg_width;
      work = palette_selection_(x);
    }
    work = {work.r / 255, work.g / 255, work.b / 255};
    table.push_back(work);
  }
}

gm_rgb fl_colorramp::get_color(double x) const {
  if (table.empty()) return {};
  const double index = x / entry_step;
  const std::size_t last = table.size() - 1;
  // Negative, NaN and [0, 1) all give entry 0; the comparisons keep NaN out of the cast.
  if (!(index >= 1)) return table.front();
  if (index >= static_cast<double>(last)) return table.back();
  return table[static_cast<std::size_t>(index)];
}

gm_rgb fl_colorramp::palette_selection_(double x) {
  return paint(*this, palette_for(palette_id), x);
}
gm_rgb fl_colorramp::linear_palette_(double x) { return paint(*this, kLinearPalette, x); }
gm_rgb fl_colorramp::terrain_palette_(double x) { return paint(*this, kTerrainPalette, x); }
gm_rgb fl_colorramp::earth_palette_(double x) { return paint(*this, kEarthPalette, x); }
gm_rgb fl_colorramp::hsv_palette_(double x) { return paint(*this, kHsvPalette, x); }
gm_rgb fl_colorramp::rgb_palette_(double x) { return paint(*this, kRgbPalette, x); }
