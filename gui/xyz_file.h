// Reading ".xyz" station files as the desktop program does: comment lines, blank-padded rows,
// and data that ends at the first line that does not begin like a number.
#pragma once

#include <string>

#include "tmatrix.h"

namespace orvanta::gui {

struct XyzFile {
  bool opened = false;   // false only when the file cannot be opened
  TMatrix<double> rows;  // one row per data line, one column per number of the first data line
  // Empty when every data line was read; otherwise what was wrong and on which line, in the
  // program's Spanish, without the file name.
  std::string error;
};

// The data lines are those from the top of the file, skipping comment lines (first character
// "#" or "~") and lines of spaces only, up to the first line that does not begin, after its
// leading spaces, with a digit, "+", "-" or ".": an empty line, a tab or a letter at its
// start, or a comment line right after a line of spaces. Numbers are separated by blanks, tabs
// or commas. The leading numbers of the first data line (with what is written as a number but
// is not finite, such as "nan", which is then refused) fix the number of columns; whatever
// follows them on a line is ignored. CR, LF and CR LF line ends read alike; a UTF-8
// byte-order mark is skipped. A folder, a line longer than io::kMaxLineLength, a file larger
// than io::kMaxFileSize, and x, y or value beyond io::kMaxStationCoordinate or
// io::kMaxStationValue are errors.
XyzFile read_xyz_file(const std::string& path);

}  // namespace orvanta::gui
