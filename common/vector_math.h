// Vector registers for hot loops. The compiler may turn loops over log and atan into calls of
// glibc's vector math library (libmvec), as glibc's own headers do in fast-math builds: only
// the declarations gain the vector variants; precision stays that of libmvec (a few units in
// the last place), and the scalar functions are unchanged. Functions marked
// ORVANTA_VECTOR_CLONES are built for AVX2 and for plain x86-64 alike.
#pragma once

// Where the C library is glibc, this defines __GLIBC__ without declaring any math function.
#if __has_include(<features.h>)
#include <features.h>
#endif

// clang (the fuzzing build) knows neither the simd attribute nor libmvec's names.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__GLIBC__)
#define ORVANTA_VECTOR_MATH 1
extern "C" {
__attribute__((simd("notinbranch"))) double log(double) noexcept;
__attribute__((simd("notinbranch"))) double atan(double) noexcept;
}
// Builds the caller for AVX2 and for plain x86-64; the loader picks the one the processor runs.
#define ORVANTA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ORVANTA_VECTOR_MATH 0
#define ORVANTA_VECTOR_CLONES
#endif
