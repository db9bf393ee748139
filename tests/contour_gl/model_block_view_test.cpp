// The cube model as the desktop program shows it on its model view, read back from a window.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <string>

#include "cube_model.h"
#include "gl_capture.h"
#include "model_view.h"

namespace {

using namespace gl_capture;
namespace cv = orvanta::contour;

constexpr int kSide = 240;
const Rgb kGrey{199, 199, 199};  // 0.78 on each channel

Rgb class_colour(int k) {
  const cv::Rgb8& c = cv::kDensityColours[std::size_t(k)];
  return {c[0], c[1], c[2]};
}

// The model view as the program sets it up, seen from straight above with the model's unit
// square centred in the window.
void show_model(captured_view& v, const TMatrix<double>& model) {
  TMatrix<double> m = model;
  v.bgColor(0.78f, 0.78f, 0.78f);
  v.show_surface = v.show_map = v.show_palette = false;
  v.show_model = true;
  v.pan_x = v.pan_y = -0.5f;
  v.set_input_data(m);
  v.last_interp = 3;
  v.graph_cb();
}

// Centre of the cube in column i, row j of a 10 x 10 model seen from above.
double centre(unsigned i) { return (i + 0.5) / 10 - 0.5; }

TEST_F(GlWidgetTest, TopLayerShowsTheClassOfEachColumnAndTheBottomLayerTheHighest) {
  captured_view v(0, 0, kSide, kSide, "model");
  show_model(v, cube_model::ten_by_ten_by_two());
  ASSERT_TRUE(next_frame(v));
  save(v.last, "model_from_above");
  for (unsigned i = 0; i < 10; ++i)
    for (unsigned j : {1u, 8u})
      EXPECT_EQ(colour_at(v.last, centre(i), centre(j)), class_colour(int(i)))
          << "cube " << i << ", " << j;
  EXPECT_EQ(v.dens_min, 0);
  EXPECT_EQ(v.dens_max, 110);

  // Turned over about x, the bottom faces of the lower layer face the viewer.
  v.rot_x = 180;
  v.pan_y = 0.5f;
  ASSERT_TRUE(next_frame(v));
  save(v.last, "model_from_below");
  for (unsigned i : {0u, 4u, 9u}) EXPECT_EQ(colour_at(v.last, centre(i), 0.05), class_colour(10));
}

TEST_F(GlWidgetTest, DensityLegendShowsTheElevenClassesFixedOnTheScreen) {
  captured_view v(0, 0, kSide, kSide, "legend");
  show_model(v, cube_model::ten_by_ten_by_two());
  v.rot_x = 65, v.rot_y = 20;
  ASSERT_TRUE(next_frame(v));
  save(v.last, "model_turned");
  for (int k = 0; k < cv::kDensityClasses; ++k)
    EXPECT_EQ(colour_at(v.last, cv::swatch_left(k) + 0.045, 0.575), class_colour(k))
        << "swatch " << k;
}

TEST_F(GlWidgetTest, EqualDensitiesShowOnlyTheHighestClass) {
  captured_view v(0, 0, kSide, kSide, "equal");
  show_model(
      v, cube_model::corners(10, 10, 2, 5, [](unsigned, unsigned, unsigned) { return 2670.0; }));
  ASSERT_TRUE(next_frame(v));
  save(v.last, "model_equal_densities");
  const Pixel lo = pixel_of(v.last, -0.4, -0.4), hi = pixel_of(v.last, 0.4, 0.4);
  for (int row = lo.row; row <= hi.row; ++row)
    for (int x = lo.x; x <= hi.x; ++x)
      ASSERT_EQ(v.last.at(x, row), class_colour(10)) << "pixel " << x << ", " << row;
}

TEST_F(GlWidgetTest, ExaggerationDrawsTheFacesDeeper) {
  // Tilted 45 degrees about -x, a face at depth z below the model's front edge (y = 0) shows
  // z / sqrt(2) below it on the screen; the deepest faces are 0.2 deep, or 0.4 exaggerated.
  captured_view v(0, 0, kSide, kSide, "exaggeration");
  show_model(v, cube_model::ten_by_ten_by_two());
  v.rot_x = 45;
  v.pan_y = 0;
  ASSERT_TRUE(next_frame(v));
  save(v.last, "model_tilted");
  EXPECT_EQ(colour_at(v.last, 0, -0.1), class_colour(10));
  EXPECT_EQ(colour_at(v.last, 0, -0.2), kGrey);

  v.model_exaggeration = 2;
  ASSERT_TRUE(next_frame(v));
  save(v.last, "model_tilted_exaggerated");
  EXPECT_EQ(colour_at(v.last, 0, -0.2), class_colour(10));
}

TEST_F(GlWidgetTest, ModelsWithoutExtentDrawNothing) {
  const TMatrix<double> models[] = {TMatrix<double>(0, 4), TMatrix<double>(8, 4)};
  for (const TMatrix<double>& model : models) {
    SCOPED_TRACE(testing::Message() << model.n_rows << " rows");
    captured_view v(0, 0, kSide, kSide, "empty model");
    show_model(v, model);
    v.rot_x = 65, v.rot_y = 20;
    ASSERT_TRUE(next_frame(v));
    save(v.last, "model_without_extent_" + std::to_string(model.n_rows));
    for (int row = 0; row < v.last.h; ++row)
      for (int x = 0; x < v.last.w; ++x)
        ASSERT_EQ(v.last.at(x, row), kGrey) << "pixel " << x << ", " << row;
  }
}

}  // namespace
