#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cube_model.h"
#include "model_view.h"

namespace cv = orvanta::contour;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expect_near(const cv::Vec3& got, const cv::Vec3& want) {
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-12) << "coordinate " << k;
}

// A frame with densities 0 .. 110, so that the class limits fall on multiples of 10.
cv::ModelFrame densities_0_to_110() {
  cv::ModelFrame f;
  f.dens_min = 0, f.dens_max = 110, f.class_width = 10;
  return f;
}

TEST(ModelView, FrameOfA10By10By2ModelOfSide5) {
  const cv::ModelFrame f = cv::model_frame(cube_model::ten_by_ten_by_two());
  EXPECT_EQ(f.x_max, 50);
  EXPECT_EQ(f.y_max, 50);
  EXPECT_EQ(f.z_max, 10);
  EXPECT_EQ(f.scale, 50);
  EXPECT_EQ(f.dens_min, 0);
  EXPECT_EQ(f.dens_max, 110);
  EXPECT_DOUBLE_EQ(f.class_width, 10);
  EXPECT_TRUE(f.drawable());
}

TEST(ModelView, ModelsWithoutExtentAreNotDrawable) {
  EXPECT_FALSE(cv::model_frame(TMatrix<double>(0, 4)).drawable());
  EXPECT_FALSE(cv::model_frame(TMatrix<double>(8, 4)).drawable());  // eight corners at 0
}

TEST(ModelView, DensitiesThatAreNotNumbersTakeNoPartInTheRange) {
  TMatrix<double> m = cube_model::ten_by_ten_by_two();
  for (int r = 0; r < 8; ++r) m[r][3] = kNaN;
  const cv::ModelFrame f = cv::model_frame(m);
  EXPECT_EQ(f.dens_max, 110);
  EXPECT_FALSE(cv::density_class(kNaN, f));
}

TEST(ModelView, DensityClassesTakeTheUpperClassOnALimit) {
  const cv::ModelFrame f = densities_0_to_110();
  struct Case {
    double d;
    int want;
  };
  const Case cases[] = {{0, 0}, {9.999, 0}, {10, 1}, {55, 5}, {99.9, 9}, {100, 10}, {110, 10}};
  for (const Case& c : cases) EXPECT_EQ(cv::density_class(c.d, f), c.want) << c.d;
  EXPECT_FALSE(cv::density_class(-1, f));
  EXPECT_FALSE(cv::density_class(110.5, f));
}

// Densities -50 .. 60 measured from -50, as the block view measures them: classes 10 wide.
TEST(ModelView, ClassesBetweenTwoDensitiesCountFromTheSmallest) {
  struct Case {
    double d;
    int want;
  };
  const Case cases[] = {{-50, 0}, {-40.001, 0}, {-40, 1}, {0, 5}, {49.999, 9}, {50, 10}, {60, 10}};
  for (const Case& c : cases) EXPECT_EQ(cv::density_class_between(c.d, -50, 60), c.want) << c.d;
  EXPECT_FALSE(cv::density_class_between(kNaN, -50, 60));
  EXPECT_EQ(cv::density_class_between(7, 7, 7), 10);
}

TEST(ModelView, EqualDensitiesAreAllTheHighestClass) {
  cv::ModelFrame f;
  f.dens_min = f.dens_max = 0;
  f.class_width = 0;
  EXPECT_EQ(cv::density_class(0, f), 10);
}

TEST(ModelView, ClassColoursRunFromBlueToDarkRed) {
  EXPECT_EQ(cv::kDensityColours.front(), (cv::Rgb8{0, 33, 225}));
  EXPECT_EQ(cv::kDensityColours[5], (cv::Rgb8{255, 255, 0}));
  EXPECT_EQ(cv::kDensityColours.back(), (cv::Rgb8{205, 0, 0}));
}

TEST(ModelView, FacesArePulledInsideTheirCubeAndFollowTheExaggeration) {
  cv::ModelFrame f;
  f.scale = 50;
  expect_near(*cv::model_vertex(50, 25, 10, f, 1.0f, true), {1.0, 0.5, -0.2001});
  expect_near(*cv::model_vertex(50, 25, 10, f, 1.0f, false), {1.0, 0.5, -0.1999});
  EXPECT_NEAR((*cv::model_vertex(0, 0, 10, f, 2.0f, true))[2], -0.4001, 1e-15);
  // The top of the model lies just below the plane z = 0.
  EXPECT_NEAR((*cv::model_vertex(0, 0, 0, f, 1.0f, true))[2], -0.0001, 1e-15);
  EXPECT_FALSE(cv::model_vertex(kNaN, 0, 0, f, 1.0f, true));
}

TEST(ModelView, AxesStartBeyondTheFarSideAndIgnoreTheExaggeration) {
  const auto arrows = cv::axis_arrows(1.0, 0.5, 0.2);
  expect_near(arrows[0].shaft[0], {1.01, 0, 0});
  expect_near(arrows[0].shaft[1], {1.17, 0, 0});
  expect_near(arrows[1].shaft[0], {0, 0.51, 0});
  expect_near(arrows[1].shaft[1], {0, 0.67, 0});
  expect_near(arrows[2].shaft[0], {0, 0, -0.21});
  expect_near(arrows[2].shaft[1], {0, 0, -0.37});
  for (const auto& a : arrows) {
    EXPECT_EQ(a.head[1], a.shaft[1]);  // both head lines end at the tip
    EXPECT_EQ(a.head[3], a.shaft[1]);
  }
}

TEST(ModelView, SwatchesSpanTheLegendBar) {
  EXPECT_DOUBLE_EQ(cv::swatch_left(0), -0.5);
  EXPECT_DOUBLE_EQ(cv::swatch_left(10) + cv::kSwatchWidth, 0.49);
}

TEST(ModelView, LabelTexts) {
  EXPECT_EQ(cv::extent_label_text(50, 50), "50.0, 50.0, 0\n");
  EXPECT_EQ(cv::extent_label_text(2.25, 0), "2.2, 0.0, 0\n");
}

}  // namespace
