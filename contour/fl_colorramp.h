// Colour palettes: a scalar value becomes an RGB colour through a table built once per
// evaluation, so that the per-vertex lookups while drawing are a division and an index.
//
// Offsets handed to the palette functions and to get_color are measured from v_min. The
// palette functions work on the 0 to 255 scale; table entries are on the 0 to 1 scale.
#pragma once

#include <array>
#include <vector>

struct gm_rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

// Palette numbers: 0 linear grey, 1 terrain, 2 earth, 3 hsv, 5 diverging (blue, white, red),
// anything else rgb.
class fl_colorramp {
 public:
  unsigned n_colors = 0;  // colour steps; the table holds n_colors + 1 entries
  unsigned palette_id = 0;
  double seg_width = 0;             // (v_max - v_min) / divisor
  std::array<double, 6> seg_end{};  // right ends of the segments: element k - 1 is k * seg_width
  double divisor = 1.0;             // the palette's segments in the range
  double entry_step = 0;            // value step between table entries
  double v_min = 0;
  double v_max = 0;
  gm_rgb work;  // the last colour a palette function computed
  std::vector<gm_rgb> table;

  // Takes effect at the next update_palette_.
  void set_color(unsigned c);
  void set(double range);

  // Rebuilds the table for n_colors, v_min and v_max. Without colour steps or without a
  // positive range every entry is the palette's colour at offset 0.
  void update_palette_();

  // The entry trunc(x / entry_step), clamped to the table; black before the first table.
  gm_rgb get_color(double x) const;

  gm_rgb palette_selection_(double x);
  gm_rgb linear_palette_(double x);
  gm_rgb terrain_palette_(double x);
  gm_rgb earth_palette_(double x);
  gm_rgb hsv_palette_(double x);
  gm_rgb rgb_palette_(double x);
};
