// glibc's 4-lane AVX2 log and atan (libmvec) by their vector-ABI names, for code built for
// AVX2 that calls them on registers; ORVANTA_VECTOR_MATH says whether they exist.
#pragma once

#include "common/vector_math.h"

#if ORVANTA_VECTOR_MATH
#include <immintrin.h>

extern "C" {
__m256d _ZGVdN4v_log(__m256d) noexcept;
__m256d _ZGVdN4v_atan(__m256d) noexcept;
}
#endif
