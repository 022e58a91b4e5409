// Hot loops that the compiler turns into vector code come in two builds on
// x86-64, AVX2 and the SSE2 baseline, chosen once when the program loads;
// both give the same bytes. VELLUMINE_INLINE forces a helper into each build.
#pragma once

#if defined(__x86_64__) && !defined(VELLUMINE_SINGLE_TARGET)
#define VELLUMINE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELLUMINE_CLONES
#endif
#define VELLUMINE_INLINE __attribute__((always_inline))
