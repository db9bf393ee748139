#pragma once

namespace orvanta::contour {

// Whether (x, y) lies inside or on the triangle a, b, c, whatever its orientation: false
// exactly when two of the three edge tests are non-zero and of opposite sign.
inline bool point_in_triangle(double ax, double ay, double bx, double by, double cx, double cy,
                              double x, double y) {
  const double s1 = (y - ay) * (bx - ax) - (by - ay) * (x - ax);
  const double s2 = (y - by) * (cx - bx) - (cy - by) * (x - bx);
  const double s3 = (y - cy) * (ax - cx) - (ay - cy) * (x - cx);
  const bool negative = s1 < 0 || s2 < 0 || s3 < 0;
  const bool positive = s1 > 0 || s2 > 0 || s3 > 0;
  return !(negative && positive);
}

}  // namespace orvanta::contour
