// The UBC-GIF tensor mesh reader on any bytes. io::Failure is its refusal; anything else is a
// finding, and so is a mesh read beyond the limits every mesh is held to (cells of 1e-300 m
// once reached the inversion and ended in NaN).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "io/failure.h"
#include "io/ubc_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const auto mesh = orvanta::io::read_ubc_mesh(orvanta::fuzz::input_file(data, size, "mesh.msh"));
    if (const std::string problem = orvanta::model::mesh_problem(mesh); !problem.empty()) {
      std::fprintf(stderr, "fuzz: a mesh read beyond the limits: %s\n", problem.c_str());
      std::abort();
    }
  } catch (const orvanta::io::Failure&) {
  }
  return 0;
}
