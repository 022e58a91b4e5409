// Min/max networks for the small median windows. Every function is written
// once over a lane type T with Lo/Hi overloads: single bytes and vectors of
// 32 bytes for the filters (the vector type compiles to vector min/max at
// any optimisation level, two 16-byte halves on the SSE2 baseline), and
// 64-bit words of 0/1 lanes (Lo = and, Hi = or) so a test can check a
// network on every 0/1 input, which proves it for every input. The small
// loops carry unroll pragmas so that -O2 builds turn the arrays into
// registers too.
#pragma once

#include <cstdint>

namespace median_networks {

// The networks sit inside vectorised loops over lanes, which only happens
// when they are inlined; -O2 alone would not inline the larger ones.
#define VELLUMINE_NETWORK inline __attribute__((always_inline))

VELLUMINE_NETWORK uint8_t Lo(uint8_t a, uint8_t b) { return a < b ? a : b; }
VELLUMINE_NETWORK uint8_t Hi(uint8_t a, uint8_t b) { return a < b ? b : a; }
VELLUMINE_NETWORK uint64_t Lo(uint64_t a, uint64_t b) { return a & b; }
VELLUMINE_NETWORK uint64_t Hi(uint64_t a, uint64_t b) { return a | b; }

// 32 byte lanes, compared as unsigned bytes. Always inlined, never passed
// across a call, so the warning about their argument ABI in the SSE2 build
// does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef uint8_t ByteLanes __attribute__((vector_size(32)));
VELLUMINE_NETWORK ByteLanes Lo(ByteLanes a, ByteLanes b) { return a < b ? a : b; }
VELLUMINE_NETWORK ByteLanes Hi(ByteLanes a, ByteLanes b) { return a < b ? b : a; }
#pragma GCC diagnostic pop

template <typename T>
VELLUMINE_NETWORK void Exchange(T& a, T& b) {
  const T low = Lo(a, b);
  b = Hi(a, b);
  a = low;
}

template <typename T>
VELLUMINE_NETWORK T Median3(T a, T b, T c) {
  return Hi(Lo(a, b), Lo(Hi(a, b), c));
}

// Ascending sort of three.
template <typename T>
VELLUMINE_NETWORK void Sort3(T& a, T& b, T& c) {
  Exchange(a, b);
  const T high = Hi(b, c);
  b = Hi(a, Lo(b, c));
  a = Lo(a, c);
  c = high;
}

// Ascending sort of five with nine exchanges.
template <typename T>
VELLUMINE_NETWORK void Sort5(T v[5]) {
  Exchange(v[0], v[1]);
  Exchange(v[3], v[4]);
  Exchange(v[2], v[4]);
  Exchange(v[2], v[3]);
  Exchange(v[1], v[4]);
  Exchange(v[0], v[3]);
  Exchange(v[0], v[2]);
  Exchange(v[1], v[3]);
  Exchange(v[1], v[2]);
}

// Second smallest of a 2 x 2 window given its two sorted columns.
template <typename T>
VELLUMINE_NETWORK T SecondOfSortedPairs(T low0, T high0, T low1, T high1) {
  return Lo(Hi(low0, low1), Lo(high0, high1));
}

// Median of a 3 x 3 window given its three columns sorted (lo <= mid <= hi):
// the median of the largest low, the middle middle and the smallest high.
template <typename T>
VELLUMINE_NETWORK T MedianOfSortedColumns3(const T lo[3], const T mid[3], const T hi[3]) {
  const T maxLow = Hi(Hi(lo[0], lo[1]), lo[2]);
  const T minHigh = Lo(Lo(hi[0], hi[1]), hi[2]);
  return Median3(maxLow, Median3(mid[0], mid[1], mid[2]), minHigh);
}

// Median (13th of 25) of a 5 x 5 window given its five columns sorted:
// rank[k][j] is the k-th smallest of column j. Once the rows of that matrix
// are sorted too, the six entries at the top-left corner lie below the
// median and the six at the bottom-right above it, so the median is the 7th
// of the 13 left: the top two of row 0, the top three of row 1, the middle
// three of row 2, the bottom three of row 3 and the bottom two of row 4.
// Those sorted runs are merged with the k-th-of-two-sorted-lists rule
// k-th(A u B) = min over i + j = k of max(A_i, B_j).
template <typename T>
VELLUMINE_NETWORK T MedianOfSortedColumns5(const T rank[5][5]) {
  T row[5][5];
#pragma GCC unroll 5
  for (int k = 0; k < 5; ++k) {
#pragma GCC unroll 5
    for (int j = 0; j < 5; ++j) row[k][j] = rank[k][j];
    Sort5(row[k]);
  }
  // X: row 0's top two merged with row 4's bottom two.
  const T a1 = row[0][3], a2 = row[0][4], b1 = row[4][0], b2 = row[4][1];
  const T x1 = Lo(a1, b1);
  const T x2 = Lo(Lo(a2, b2), Hi(a1, b1));
  const T x3 = Lo(Hi(a2, b1), Hi(a1, b2));
  const T x4 = Hi(a2, b2);
  // Y: row 1's top three merged with row 3's bottom three.
  const T c1 = row[1][2], c2 = row[1][3], c3 = row[1][4];
  const T d1 = row[3][0], d2 = row[3][1], d3 = row[3][2];
  const T y1 = Lo(c1, d1);
  const T y2 = Lo(Lo(c2, d2), Hi(c1, d1));
  const T y3 = Lo(Lo(c3, d3), Lo(Hi(c2, d1), Hi(c1, d2)));
  const T y4 = Lo(Lo(Hi(c3, d1), Hi(c2, d2)), Hi(c1, d3));
  const T y5 = Lo(Hi(c3, d2), Hi(c2, d3));
  const T y6 = Hi(c3, d3);
  // Z = X u Y, positions 4 .. 7 of 10.
  const T z4 = Lo(Lo(Lo(y4, Hi(x1, y3)), Lo(Hi(x2, y2), Hi(x3, y1))), x4);
  const T z5 = Lo(Lo(Lo(y5, Hi(x1, y4)), Lo(Hi(x2, y3), Hi(x3, y2))), Hi(x4, y1));
  const T z6 = Lo(Lo(Lo(y6, Hi(x1, y5)), Lo(Hi(x2, y4), Hi(x3, y3))), Hi(x4, y2));
  const T z7 = Lo(Lo(Hi(x1, y6), Hi(x2, y5)), Lo(Hi(x3, y4), Hi(x4, y3)));
  // The 7th of Z u (row 2's middle three).
  const T w1 = row[2][1], w2 = row[2][2], w3 = row[2][3];
  return Lo(Lo(z7, Hi(z6, w1)), Lo(Hi(z5, w2), Hi(z4, w3)));
}

// Ascending sort of six with twelve exchanges.
template <typename T>
VELLUMINE_NETWORK void Sort6(T v[6]) {
  Exchange(v[0], v[5]);
  Exchange(v[1], v[3]);
  Exchange(v[2], v[4]);
  Exchange(v[1], v[2]);
  Exchange(v[3], v[4]);
  Exchange(v[0], v[3]);
  Exchange(v[2], v[5]);
  Exchange(v[0], v[1]);
  Exchange(v[2], v[3]);
  Exchange(v[4], v[5]);
  Exchange(v[1], v[2]);
  Exchange(v[3], v[4]);
}

// The K-th smallest (from 1) of the union of two ascending runs, by
// min over i + j = K of max(x_i, y_j), a run's 0-th entry counting as below
// everything.
template <int K, int M, int N, typename T>
VELLUMINE_NETWORK T KthOfTwo(const T (&x)[M], const T (&y)[N]) {
  constexpr int first = K > N ? K - N : 0, last = K < M ? K : M;
  T best = first == 0 ? y[K - 1] : Hi(x[first - 1], y[K - first - 1]);
  constexpr int inner = last < K ? last : K - 1;
#pragma GCC unroll 16
  for (int i = first + 1; i <= inner; ++i) best = Lo(best, Hi(x[i - 1], y[K - i - 1]));
  if constexpr (last == K) best = Lo(best, x[K - 1]);
  return best;
}

// z = the two ascending runs merged, entries From .. M + N (from 1) only;
// the others are left as they are.
template <int From, int M, int N, typename T>
VELLUMINE_NETWORK void MergeRuns(const T (&x)[M], const T (&y)[N], T (&z)[M + N]) {
  z[From - 1] = KthOfTwo<From>(x, y);
  if constexpr (From < M + N) MergeRuns<From + 1>(x, y, z);
}

// Lower median (18th of 36) of a 6 x 6 window given its six columns sorted,
// as for five: once the rows of the rank matrix are sorted too, an entry
// with (6 - k)(6 - j) > 19 (k, j from 0) has 20 or more entries above it
// and one with (k + 1)(j + 1) > 18 has 18 or more below it. That leaves
// eight entries below the median and twenty in sorted runs: the top three
// of rows 0 and 1, the top four of row 2, the bottom four of row 3 and the
// bottom three of rows 4 and 5, of which the median is the 10th.
template <typename T>
VELLUMINE_NETWORK T MedianOfSortedColumns6(const T rank[6][6]) {
  T row[6][6];
#pragma GCC unroll 6
  for (int k = 0; k < 6; ++k) {
#pragma GCC unroll 6
    for (int j = 0; j < 6; ++j) row[k][j] = rank[k][j];
    Sort6(row[k]);
  }
  const T a[3] = {row[0][3], row[0][4], row[0][5]}, b[3] = {row[1][3], row[1][4], row[1][5]};
  const T c[4] = {row[2][2], row[2][3], row[2][4], row[2][5]}, d[4] = {row[3][0], row[3][1], row[3][2], row[3][3]};
  const T e[3] = {row[4][0], row[4][1], row[4][2]}, f[3] = {row[5][0], row[5][1], row[5][2]};
  T ab[6], cd[8], ef[6], abef[12];
  MergeRuns<1>(a, b, ab);
  MergeRuns<1>(c, d, cd);
  MergeRuns<1>(e, f, ef);
  // The 10th of abef u cd takes abef's 2nd .. 10th.
  MergeRuns<2>(ab, ef, abef);
  return KthOfTwo<10>(abef, cd);
}

}  // namespace median_networks

#undef VELLUMINE_NETWORK
