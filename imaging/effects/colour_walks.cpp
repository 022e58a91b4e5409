#include "imaging/effects/colour_walks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <emmintrin.h>
#include <immintrin.h>

#include "imaging/core/drawing.h"
#include "imaging/core/progress.h"
#include "imaging/core/random.h"
#include "imaging/effects/brush_strokes.h"

namespace {

// The generator's affine steps: seed after k steps = A[k] * seed + C[k].
struct TSeedSteps {
  std::array<uint32_t, 11> A{}, C{};
  constexpr TSeedSteps() {
    A[0] = 1;
    for (size_t k = 1; k < A.size(); ++k) {
      A[k] = A[k - 1] * RandomMultiplier;
      C[k] = C[k - 1] * RandomMultiplier + RandomIncrement;
    }
  }
};
constexpr TSeedSteps Steps;

// The multipliers and increments of the draws for the neighbours 0, 2, 4, 6
// and 1, 3, 5, 7, lowest lane first (a neighbour k draws after k + 1 steps).
const __m128i MulEven = _mm_set_epi32(static_cast<int>(Steps.A[7]), static_cast<int>(Steps.A[5]),
                                      static_cast<int>(Steps.A[3]), static_cast<int>(Steps.A[1]));
const __m128i AddEven = _mm_set_epi32(static_cast<int>(Steps.C[7]), static_cast<int>(Steps.C[5]),
                                      static_cast<int>(Steps.C[3]), static_cast<int>(Steps.C[1]));
const __m128i MulOdd = _mm_set_epi32(static_cast<int>(Steps.A[8]), static_cast<int>(Steps.A[6]),
                                     static_cast<int>(Steps.A[4]), static_cast<int>(Steps.A[2]));
const __m128i AddOdd = _mm_set_epi32(static_cast<int>(Steps.C[8]), static_cast<int>(Steps.C[6]),
                                     static_cast<int>(Steps.C[4]), static_cast<int>(Steps.C[2]));
// The neighbours' numbers in the same order.
const __m128i NeighbourNumbers = _mm_set_epi16(7, 5, 3, 1, 6, 4, 2, 0);

// c ? a : b as a conditional move, never a branch.
template <class T>
inline T Pick(bool c, T a, T b) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  asm("testb %[c], %[c]\n\tcmovne %[a], %[b]" : [b] "+r"(b) : [c] "q"(c), [a] "rm"(a) : "cc");
  return b;
}

// The search's scan: for the neighbours in order, when test <= d the
// candidate (d, and the neighbour's number above it) is taken; d starts at
// 500, the number at 8 (none). A comparison and a conditional move each,
// straight from memory (the words in the order 0, 2, 4, 6, 1, 3, 5, 7):
// which neighbours pass follows the picture, so branches would be
// mispredicted about every other time.
inline uint32_t Choose(const int16_t* test, const uint32_t* candidate) {
  uint32_t chosen = 500u | 8u << 16;
  // Two base registers and fixed offsets: sixteen memory operands of their
  // own would each want an address register in an unoptimised build.
  asm("cmpw %w[c], 0(%[t])\n\tcmovle 0(%[k]), %[c]\n\t"
      "cmpw %w[c], 8(%[t])\n\tcmovle 16(%[k]), %[c]\n\t"
      "cmpw %w[c], 2(%[t])\n\tcmovle 4(%[k]), %[c]\n\t"
      "cmpw %w[c], 10(%[t])\n\tcmovle 20(%[k]), %[c]\n\t"
      "cmpw %w[c], 4(%[t])\n\tcmovle 8(%[k]), %[c]\n\t"
      "cmpw %w[c], 12(%[t])\n\tcmovle 24(%[k]), %[c]\n\t"
      "cmpw %w[c], 6(%[t])\n\tcmovle 12(%[k]), %[c]\n\t"
      "cmpw %w[c], 14(%[t])\n\tcmovle 28(%[k]), %[c]"
      : [c] "+r"(chosen)
      : [t] "r"(test), [k] "r"(candidate), "m"(*reinterpret_cast<const int16_t(*)[8]>(test)),
        "m"(*reinterpret_cast<const uint32_t(*)[8]>(candidate))
      : "cc");
  return chosen;
}

// A pixel's three bytes in one word, blue lowest.
inline uint32_t LoadPixel(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}
inline void StorePixel(uint8_t* p, uint32_t c) {
  p[0] = static_cast<uint8_t>(c);
  p[1] = static_cast<uint8_t>(c >> 8);
  p[2] = static_cast<uint8_t>(c >> 16);
}

// Per byte of two packed pixels: min(v + (a + b) div 2, 255), v 0 or 1.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t v) {
  const uint32_t half = (a & b) + (((a ^ b) >> 1) & 0x7F7F7Fu);
  // A byte below 255 takes v; a byte at 255 stays.
  const uint32_t notFull = ((((~half & 0x7F7F7Fu) + 0x7F7F7Fu) | ~half) >> 7) & 0x010101u;
  return half + (notFull & (0u - v));
}

// The carried colour with its saturation raised by 2 %.
[[gnu::noinline]] uint32_t Saturated(uint32_t c) {
  int hue = 0, lum = 0, sat = 0;
  ColorRGBToHLS(RGB(static_cast<int>(c >> 16), static_cast<int>(c >> 8 & 255), static_cast<int>(c & 255)), hue, lum,
                sat);
  sat = std::min(sat * 102 / 100, 240);
  const TColor out = ColorHLSToRGB(hue, lum, sat);
  return static_cast<uint32_t>(GetBValue(out)) | static_cast<uint32_t>(GetGValue(out)) << 8 |
         static_cast<uint32_t>(GetRValue(out)) << 16;
}


// --- Walks that go on ----------------------------------------------------------------
//
// Nearly every step finds a neighbour close enough to copy its carried
// colour into, and the walk goes on standing on a pixel of that colour: it
// carries one colour for hundreds of steps. So while a step still chooses,
// the distances of the whole 5 x 5 block around it to that colour are worked
// out: whichever way it goes, the next step's eight distances wait at fixed
// places of the block, and from one step to the next the chain is only the
// choice itself. A step that changes the colour (a mix, a saturation) works
// its block out again; a walk that ends, or comes near the border, goes back
// to the plain loop.

// A block: rows of eight slots, each slot the distance of a pixel to the
// carried colour less 4, as an unsigned word, so that the distances of 3
// and below, which are never taken, wrap to the top. Five rows of five
// slots are the 5 x 5 pixels; the rows and slots around them take the
// marks of pixels farther off (below), the eight rows after them the marks
// of none.
constexpr int kBlockRow = 8, kBlockSlots = 17 * kBlockRow;
// The first row of the pixels, and the byte offset of the centre slot.
constexpr int kTop = 2 * kBlockRow;
constexpr int kCentre = 4 * (kTop + 2 * kBlockRow + 2);
// A mark's offset from the centre that falls on no pixel's slot, three steps
// either way included.
constexpr int64_t kNowhere = 4 * 8 * kBlockRow;
constexpr uint32_t kNeverTaken = 0xFFFFFFFFu;

// The neighbours in search order, and the byte offsets of their slots from
// the slot of the pixel they are around.
constexpr int kDx[8] = {-1, -1, -1, 0, 0, 1, 1, 1}, kDy[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int SlotOffset(int k) { return 4 * kDx[k] + 4 * kBlockRow * kDy[k]; }
// The neighbour number of a slot around the centre, 8 for none.
struct TNumbers {
  std::array<int8_t, 4 * kBlockSlots> Of{};
  constexpr TNumbers() {
    for (int8_t& v : Of) v = 8;
    for (int k = 0; k < 8; ++k) Of[static_cast<size_t>(kCentre + SlotOffset(k))] = static_cast<int8_t>(k);
  }
};
constexpr TNumbers Numbers;

// The masks of a row read from 8 bytes before its centre pixel: the pixels
// at columns -2 and 0 (Even), -1 and 1 (Odd); and of column 2 of two rows,
// each read from a byte after its centre (Last). The centre row is read
// without its centre: columns -2, -1 from 8 bytes before, 1, 2 from 3 bytes
// after, at the places of Even and Odd.
// Made in registers: a vector read over bytes just written one at a time
// would wait for the writes to reach the cache.
inline __m128i Places(int a, int b, uint32_t colour) {
  const uint64_t c = colour & 0xFFFFFFu;
  return _mm_set_epi64x(static_cast<int64_t>(c << (8 * (b - 8))), static_cast<int64_t>(c << (8 * a)));
}
struct TBlockMasks {
  __m128i Even, Odd, Last;
  explicit TBlockMasks(uint32_t colour)
      : Even(Places(2, 8, colour)), Odd(Places(5, 11, colour)), Last(Places(5, 13, colour)) {}
};

// Slots of a row: each selected pixel's distance less 4, Even's in the
// even slots, Odd's in the odd.
[[gnu::always_inline]] inline __m128i RowSlots(__m128i v, const TBlockMasks& mask, const TBlockMasks& colour) {
  const __m128i even = _mm_sad_epu8(_mm_and_si128(v, mask.Even), colour.Even);
  const __m128i odd = _mm_sad_epu8(_mm_and_si128(v, mask.Odd), colour.Odd);
  return _mm_sub_epi32(_mm_or_si128(even, _mm_slli_epi64(odd, 32)), _mm_set1_epi32(4));
}
[[gnu::always_inline]] inline __m128i LoadHalves(const uint8_t* low, const uint8_t* high) {
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(low))),
                                       reinterpret_cast<const double*>(high)));
}
[[gnu::always_inline]] inline __m128i LastSlots(const uint8_t* row, ptrdiff_t stride, const TBlockMasks& mask,
                                                const TBlockMasks& colour) {
  const __m128i v = LoadHalves(row + 1, row + stride + 1);
  return _mm_sub_epi32(_mm_sad_epu8(_mm_and_si128(v, mask.Last), colour.Last), _mm_set1_epi32(4));
}
[[gnu::always_inline]] inline void Store(uint32_t* at, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
}

// The block around p (two rows and columns each way inside the picture;
// the reads never before its first byte nor past its last). The centre is
// never read, as the step standing there writes it while its block is
// worked out, and its slot is never taken.
[[gnu::always_inline]] inline void FillBlock(const uint8_t* p, ptrdiff_t stride, const TBlockMasks& mask,
                                             const TBlockMasks& colour, uint32_t* block) {
  const auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  // Column 2 of rows 0 and 1 (and 3 and 4) goes where the next row's first
  // four slots are written over after.
  const __m128i last01 = LastSlots(p - 2 * stride, stride, mask, colour);
  const __m128i last34 = LastSlots(p + stride, stride, mask, colour);
  Store(block + 4, last01);
  Store(block + kBlockRow + 2, last01);
  Store(block + 3 * kBlockRow + 4, last34);
  Store(block + 4 * kBlockRow + 2, last34);
  Store(block, RowSlots(load(p - 2 * stride - 8), mask, colour));
  Store(block + kBlockRow, RowSlots(load(p - stride - 8), mask, colour));
  Store(block + 3 * kBlockRow, RowSlots(load(p + stride - 8), mask, colour));
  Store(block + 4 * kBlockRow, RowSlots(load(p + 2 * stride - 8), mask, colour));
  // The centre row: columns -2, -1, 1, 2, stored a slot on, then -2, -1, the
  // centre and 1 over the first four.
  const __m128i centre = RowSlots(LoadHalves(p - 8, p + 3), mask, colour);
  Store(block + 2 * kBlockRow + 1, centre);
  Store(block + 2 * kBlockRow, _mm_or_si128(_mm_shuffle_epi32(centre, 0xA4), _mm_set_epi32(0, -1, 0, 0)));
}

// A 12 MP picture is many times the caches, and a walk's way cannot be
// foreseen: left to itself, a step mostly waits for the rows its block
// reaches for the first time. So each step asks for the rows five above and
// below it, six pixels either way: whichever way the walk turns, they are
// on their way a few steps before a block reads them.
[[gnu::always_inline]] inline void FetchAhead(const uint8_t* p, ptrdiff_t stride) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  for (const ptrdiff_t row : {-5 * stride, 5 * stride})
    for (const ptrdiff_t bytes : {-18, 20})
      _mm_prefetch(reinterpret_cast<const char*>(at + static_cast<uintptr_t>(row + bytes)), _MM_HINT_T0);
}

// The draws of a step from its seed, 0 ... 2, for the neighbours 0, 2, 4, 6
// then 1, 3, 5, 7.
[[gnu::always_inline]] inline void StepDraws(uint32_t seed, uint32_t* draws) {
  const __m128i sv = _mm_set1_epi32(static_cast<int>(seed));
  const auto r = [&](const __m128i mul, const __m128i add) {
    const __m128i even = _mm_mul_epu32(sv, mul), odd = _mm_mul_epu32(sv, _mm_srli_epi64(mul, 32));
    const __m128i lo = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
    const __m128i flipped = _mm_xor_si128(_mm_add_epi32(lo, add), _mm_set1_epi32(INT_MIN));
    const __m128i negative =
        _mm_add_epi32(_mm_cmpgt_epi32(flipped, _mm_set1_epi32(static_cast<int>(0xD5555555u))),
                      _mm_cmpgt_epi32(flipped, _mm_set1_epi32(static_cast<int>(0x2AAAAAAAu))));
    return _mm_sub_epi32(_mm_setzero_si128(), negative);
  };
  _mm_store_si128(reinterpret_cast<__m128i*>(draws), r(MulEven, AddEven));
  _mm_store_si128(reinterpret_cast<__m128i*>(draws + 4), r(MulOdd, AddOdd));
}

#if defined(__x86_64__) && !defined(VELLUMINE_SINGLE_TARGET)
#define VELLUMINE_WIDE_WALKS 1
#define VELLUMINE_WIDE_TARGET "avx2,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vnni"

// Where each byte of the block's first three pairs of rows comes from, in
// the five pixel rows each read from 7 bytes before its centre to 8 after,
// never past the picture's last byte (rows -2 ... 1 bytes 0 ... 63, row 2
// bytes 64 ... 79), and which bytes are a pixel's (the others, the fourth
// byte of a slot and the slots past the fifth column, read as zero).
struct TWideBlockBytes {
  std::array<std::array<uint8_t, 64>, 3> From{};
  std::array<uint64_t, 3> Taken{};
  constexpr TWideBlockBytes() {
    for (int v = 0; v < 3; ++v)
      for (int slot = 0; slot < 16; ++slot) {
        const int row = 2 * v + slot / kBlockRow, column = slot % kBlockRow;
        if (row >= 5 || column >= 5) continue;
        for (int c = 0; c < 3; ++c) {
          From[static_cast<size_t>(v)][static_cast<size_t>(4 * slot + c)] =
              static_cast<uint8_t>(16 * row + 3 * column + c + 1);
          Taken[static_cast<size_t>(v)] |= uint64_t{1} << (4 * slot + c);
        }
      }
  }
};
static_assert(kBlockRow == 8);
alignas(64) constexpr TWideBlockBytes WideBlockBytes;

// The constants of the wide block and draws, set up once for a run of steps
// and held in registers through it (Walk).
struct TWideLanes {
  __m512i From[3], Ones, Less4, Never;
  __mmask64 Taken[3];
  __m256i Mul, Add, Flip, Third, TwoThirds;
};

// FillBlock's slots in wider lanes: the 5 x 5 pixels' bytes gathered into
// slots, their distances to the colour summed four bytes a lane; the slots
// past the fifth column and the row after the fifth take what falls there.
[[gnu::target(VELLUMINE_WIDE_TARGET)]] inline void FillBlockWide(const uint8_t* p, ptrdiff_t stride, uint32_t colour,
                                                                 const TWideLanes& lanes, uint32_t* block) {
  const __m512i c = _mm512_set1_epi32(static_cast<int>(colour));
  const uint8_t* const first = p - 2 * stride - 7;
  __m512i upper = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first)));
  upper = _mm512_inserti32x4(upper, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + stride)), 1);
  upper = _mm512_inserti32x4(upper, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 2 * stride)), 2);
  upper = _mm512_inserti32x4(upper, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 3 * stride)), 3);
  const __m512i lower = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 4 * stride)));
  // Unrolled: each pair of rows keeps its own byte table and mask in
  // registers across the steps instead of indexing them every step.
#pragma GCC unroll 3
  for (size_t v = 0; v < 3; ++v) {
    const __m512i x = _mm512_maskz_permutex2var_epi8(lanes.Taken[v], upper, lanes.From[v], lower);
    const __m512i diff = _mm512_sub_epi8(_mm512_max_epu8(x, c), _mm512_min_epu8(x, c));
    __m512i slots = _mm512_dpbusd_epi32(lanes.Less4, diff, lanes.Ones);
    // The centre, row 2 column 2, is never taken.
    if (v == 1) slots = _mm512_mask_mov_epi32(slots, 1 << 2, lanes.Never);
    _mm512_storeu_si512(block + 16 * v, slots);
  }
}

// StepDraws in one register: the multipliers and increments for the
// neighbours 0, 2, 4, 6, 1, 3, 5, 7.
struct TWideSteps {
  alignas(32) std::array<uint32_t, 8> Mul{}, Add{};
  constexpr TWideSteps() {
    for (size_t i = 0; i < 4; ++i) {
      Mul[i] = Steps.A[2 * i + 1];
      Add[i] = Steps.C[2 * i + 1];
      Mul[i + 4] = Steps.A[2 * i + 2];
      Add[i + 4] = Steps.C[2 * i + 2];
    }
  }
};
alignas(32) constexpr TWideSteps WideSteps;

[[gnu::target(VELLUMINE_WIDE_TARGET)]] inline void StepDrawsWide(uint32_t seed, const TWideLanes& lanes,
                                                                 uint32_t* draws) {
  const __m256i seeds =
      _mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(seed)), lanes.Mul), lanes.Add);
  const __m256i flipped = _mm256_xor_si256(seeds, lanes.Flip);
  const __m256i negative =
      _mm256_add_epi32(_mm256_cmpgt_epi32(flipped, lanes.TwoThirds), _mm256_cmpgt_epi32(flipped, lanes.Third));
  _mm256_store_si256(reinterpret_cast<__m256i*>(draws), _mm256_sub_epi32(_mm256_setzero_si256(), negative));
}

[[gnu::target(VELLUMINE_WIDE_TARGET)]] inline TWideLanes MakeWideLanes() {
  TWideLanes lanes;
  for (size_t v = 0; v < 3; ++v) {
    lanes.From[v] = _mm512_load_si512(WideBlockBytes.From[v].data());
    lanes.Taken[v] = WideBlockBytes.Taken[v];
  }
  lanes.Ones = _mm512_set1_epi8(1);
  lanes.Less4 = _mm512_set1_epi32(-4);
  lanes.Never = _mm512_set1_epi32(-1);
  lanes.Mul = _mm256_load_si256(reinterpret_cast<const __m256i*>(WideSteps.Mul.data()));
  lanes.Add = _mm256_load_si256(reinterpret_cast<const __m256i*>(WideSteps.Add.data()));
  lanes.Flip = _mm256_set1_epi32(INT_MIN);
  lanes.TwoThirds = _mm256_set1_epi32(static_cast<int>(0xD5555555u));
  lanes.Third = _mm256_set1_epi32(static_cast<int>(0x2AAAAAAAu));
  return lanes;
}

bool HasWideWalks() {
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vnni");
  }();
  return wide;
}
#else
bool HasWideWalks() { return false; }
#endif

// What a step reads besides its block: its draws, and for each neighbour
// the place it leads to (its slot's offset from the block's start, with the
// pixel's offset in the picture in the high half).
struct alignas(32) TStepTable {
  uint32_t Draws[8];
  uint64_t Leads[8];
};

// The search of a step whose neighbours' slots are around at: the test
// (slot + draw, which a wrapped slot never passes) against the best so
// far, in the neighbours' order, carrying the best slot and where its
// neighbour leads (0 when none passed). Returns the best slot, 496 when
// none passed. Read through two base registers with fixed offsets, so
// that an unoptimised build can allocate the operands.
[[gnu::always_inline]] inline uint64_t ChooseInBlock(const uint8_t* at, const TStepTable& table, uint64_t& lead) {
  uint64_t best = 496, chosen = 0, slot, test;
#define VELLUMINE_TEST(slotOffset, drawOffset, leadOffset) \
  "movl " #slotOffset "(%[at]), %k[slot]\n\t"               \
  "movl " #drawOffset "(%[table]), %k[test]\n\t"            \
  "addq %[slot], %[test]\n\t"                               \
  "cmpq %[best], %[test]\n\t"                               \
  "cmovbeq %[slot], %[best]\n\t"                            \
  "cmovbeq " #leadOffset "(%[table]), %[chosen]\n\t"
  static_assert(offsetof(TStepTable, Leads) == 32);
  static_assert(SlotOffset(0) == -36 && SlotOffset(1) == -4 && SlotOffset(2) == 28 && SlotOffset(3) == -32 &&
                SlotOffset(4) == 32 && SlotOffset(5) == -28 && SlotOffset(6) == 4 && SlotOffset(7) == 36);
  asm(VELLUMINE_TEST(-36, 0, 32) VELLUMINE_TEST(-4, 16, 40) VELLUMINE_TEST(28, 4, 48) VELLUMINE_TEST(-32, 20, 56)
          VELLUMINE_TEST(32, 8, 64) VELLUMINE_TEST(-28, 24, 72) VELLUMINE_TEST(4, 12, 80) VELLUMINE_TEST(36, 28, 88)
      : [best] "+r"(best), [chosen] "+r"(chosen), [slot] "=&r"(slot), [test] "=&r"(test)
      : [at] "r"(at), [table] "r"(&table), "m"(*reinterpret_cast<const uint32_t(*)[19]>(at - 36)), "m"(table)
      : "cc");
#undef VELLUMINE_TEST
  lead = chosen;
  return best;
}

inline int Distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int c = 0; c < 24; c += 8) sum += std::abs(static_cast<int>(a >> c & 255) - static_cast<int>(b >> c & 255));
  return sum;
}

// A walk that goes on, step by step while it copies or mixes and stays two
// pixels inside the picture. The plain loop hands it a walk at the start of
// a step and takes it back at the start of the step it leaves at; between
// the two it takes steps in runs the loop ends for its stop tests and pumps.
class TWalker {
 public:
  TWalker(uint8_t* base, int w, int h, ptrdiff_t stride, int tolerance, int saturateEvery, bool wide)
      : wide_(wide), base_(base), w_(w), h_(h), stride_(stride), tolerance_(tolerance), copyLimit_(tolerance / 5 + 5),
        daubLimit_(tolerance + 15), saturateEvery_(saturateEvery),
        limit_(static_cast<uint64_t>(std::max(std::min(copyLimit_ + 1, tolerance) - 4, 0))) {
    for (int k = 0; k < 8; ++k)
      table_.Leads[k] = static_cast<uint64_t>(kCentre + SlotOffset(k)) |
                        static_cast<uint64_t>(kDy[k] * stride + 3 * kDx[k]) << 32;
  }

  // Whether a walk standing at (x, y) is inside the part where it can go on.
  bool Fits(int x, int y) const { return Margin(x, y) >= 0; }

  // A walk at the start of step n stands on p, which holds colour; it came
  // from here, its neighbour from, with distance d. All its pixels are in
  // the picture.
  void Start(uint8_t* here, int from, int d, uint8_t* p, uint32_t colour, uint32_t seed, int toSaturate, int64_t n) {
    entryHere_ = here;
    entryFrom_ = from;
    lastD_ = static_cast<uint64_t>(d - 4);
    p_ = p;
    at_ = kCentre;
    colour_ = colour;
    seed_ = seed;
    toSaturate_ = toSaturate;
    n_ = n;
    safe_ = Margin(p);
    before_ = blocks_[0];
    now_ = blocks_[1];
    FillBlock(p_, stride_, TBlockMasks(0xFFFFFF), TBlockMasks(colour_), before_ + kTop);
    marks_ = {0, kNowhere, kNowhere, kNowhere};
    for (uint8_t*& q : unwritten_) q = reinterpret_cast<uint8_t*>(&nowhere_);
  }

  // Takes up to budget steps; false when the walk left: it ends at the step
  // it stands at (the plain loop takes that step), or it stands too near
  // the border to go on.
  bool Run(int64_t budget) {
#if defined(VELLUMINE_WIDE_WALKS)
    if (wide_) return RunWide(budget);
#endif
    return Walk<false>(budget, TNoLanes{});
  }

  // The copies made and not yet written, into the picture.
  void Settle() {
    WriteUnwritten(colour_);
    StorePixel(p_, colour_);
    marks_ = {0, kNowhere, kNowhere, kNowhere};
  }

  // The state at the start of the next step, for the plain loop.
  int64_t Step() const { return n_; }
  uint32_t Seed() const { return seed_; }
  void SetSeed(uint32_t seed) { seed_ = seed; }
  int ToSaturate() const { return toSaturate_; }
  uint32_t Colour() const { return colour_; }
  uint8_t* Here() const { return at_ == kCentre ? entryHere_ : p_ - (static_cast<int64_t>(at_) >> 32); }
  int From() const { return at_ == kCentre ? entryFrom_ : Numbers.Of[static_cast<uint32_t>(at_)]; }
  int LastDistance() const { return static_cast<int>(lastD_) + 4; }
  void Coordinates(const uint8_t* p, int& x, int& y) const {
    const ptrdiff_t at = p - base_;
    y = static_cast<int>(at / stride_);
    x = static_cast<int>((at - y * stride_) / 3);
  }

 private:
  int Margin(int x, int y) const { return std::min({x - 3, w_ - 3 - x, y - 2, h_ - 3 - y}); }
  int Margin(const uint8_t* p) const {
    int x = 0, y = 0;
    Coordinates(p, x, y);
    return Margin(x, y);
  }
  struct TUnusual {
    bool On;
    int ToSaturate;
    uint32_t Colour;
  };
  TUnusual Unusual(uint8_t* p, uint64_t d, uint64_t lead, int64_t n, int toSaturate, uint32_t colour,
                   uint32_t* now);
  struct TNoLanes {};
  template <bool Wide, class TLanes>
  [[gnu::always_inline]] inline bool Walk(int64_t budget, const TLanes& lanes);
#if defined(VELLUMINE_WIDE_WALKS)
  [[gnu::target(VELLUMINE_WIDE_TARGET), gnu::noinline]] bool RunWide(int64_t budget) {
    const TWideLanes lanes = MakeWideLanes();
    return Walk<true>(budget, lanes);
  }
#endif

  // Whether the blocks and draws are worked out in the wider lanes.
  const bool wide_;
  uint8_t* const base_;
  const int w_, h_;
  const ptrdiff_t stride_;
  const int tolerance_, copyLimit_, daubLimit_, saturateEvery_;
  // A step copies and goes on when its best slot is below this.
  const uint64_t limit_;
  void WriteUnwritten(uint32_t colour) {
    for (uint8_t*& q : unwritten_) {
      StorePixel(q, colour);
      q = reinterpret_cast<uint8_t*>(&nowhere_);
    }
  }

  TStepTable table_{};
  alignas(64) uint32_t blocks_[2][kBlockSlots];
  // The pixels a step stood on are written three steps later, when the walk
  // has mostly moved on, so that no block reads a pixel while its write is
  // still on its way; until then the blocks mark them never taken (they
  // hold the colour carried). The walk's last four pixels, by step mod 4,
  // and the marks' offsets from the centre: the pixel stood on, then the
  // three before it (kNowhere for a pixel written already or in another
  // colour).
  uint8_t* unwritten_[4] = {};
  uint32_t nowhere_ = 0;
  std::array<int64_t, 4> marks_{};
  uint32_t* before_ = blocks_[0];
  uint32_t* now_ = blocks_[1];
  uint8_t* p_ = nullptr;
  uint64_t at_ = kCentre;
  uint32_t colour_ = 0, seed_ = 0;
  int toSaturate_ = 0;
  int64_t n_ = 0;
  int safe_ = 0;
  uint64_t lastD_ = 0;
  uint8_t* entryHere_ = nullptr;
  int entryFrom_ = 8;
};

// A step that mixes, saturates or ends the walk, standing on p (now holds
// the block around p in the old colour). Returns whether the walk goes on,
// with the colour it carries on and the saturation countdown after the step.
[[gnu::noinline]] TWalker::TUnusual TWalker::Unusual(uint8_t* p, uint64_t d, uint64_t lead, int64_t n,
                                                     int toSaturate, uint32_t colour, uint32_t* now) {
  const int best = static_cast<int>(d) + 4;
  if (lead == 0 || best >= tolerance_ || best > daubLimit_) return {false, toSaturate, colour};
  const bool saturating = toSaturate == 0;
  const uint32_t carried = saturating ? Saturated(colour) : colour;
  toSaturate = saturating ? saturateEvery_ - 1 : toSaturate - 1;
  uint32_t stays = colour, next = carried;
  if (best > copyLimit_)
    next = stays = Mix(LoadPixel(p + (static_cast<int64_t>(lead) >> 32)), carried, (n & 7) >= 5 ? 1u : 0u);
  if (next != colour) {
    // The walk's pixels in the old colour are written out, and the block
    // around p is worked out again from the picture.
    WriteUnwritten(colour);
    StorePixel(p, stays);
    FillBlock(p, stride_, TBlockMasks(0xFFFFFF), TBlockMasks(next), now + kTop);
    now[kCentre / 4] = static_cast<uint32_t>(Distance(stays, next) - 4);
  } else if (stays != colour) {
    StorePixel(p, stays);
  }
  return {true, toSaturate, next};
}

template <bool Wide, class TLanes>
bool TWalker::Walk(int64_t budget, const TLanes& lanes) {
  // The walk in locals, so that no pixel written is thought to touch them.
  uint8_t* p = p_;
  uint64_t at = at_, lastD = lastD_;
  uint32_t *before = before_, *now = now_;
  uint32_t colour = colour_, seed = seed_;
  int toSaturate = toSaturate_, safe = safe_;
  int64_t n = n_;
  const uint64_t limit = limit_;
  const ptrdiff_t stride = stride_;
  int64_t mark0 = marks_[0], mark1 = marks_[1], mark2 = marks_[2], mark3 = marks_[3];
  const TBlockMasks mask(0xFFFFFF);
  TBlockMasks pattern(colour);
  bool on = true;
  // The wide lanes' constants as values the compiler cannot see through, so
  // that they stay in registers: seen as constants, each would be made
  // again at every use, a few instructions a step.
  [[maybe_unused]] TLanes reg = lanes;
  // Clang sizes the registers by this function's own target, not the wide
  // one it is inlined into, so it keeps them there without being asked.
#if defined(VELLUMINE_WIDE_WALKS) && !defined(__clang__)
  if constexpr (Wide) {
    asm("" : "+v"(reg.From[0]), "+v"(reg.From[1]), "+v"(reg.From[2]), "+v"(reg.Ones), "+v"(reg.Less4), "+v"(reg.Never));
    asm("" : "+v"(reg.Mul), "+v"(reg.Add), "+v"(reg.Flip), "+v"(reg.Third), "+v"(reg.TwoThirds));
    asm("" : "+k"(reg.Taken[0]), "+k"(reg.Taken[1]), "+k"(reg.Taken[2]));
  }
#endif
  for (; budget > 0; --budget) {
    FetchAhead(p, stride);
    // The block around the pixel stood on, with the marks of the walk's
    // pixels not yet written; then the pixel stood on three steps ago is.
#if defined(VELLUMINE_WIDE_WALKS)
    if constexpr (Wide)
      FillBlockWide(p, stride, colour, reg, now + kTop);
    else
#endif
      FillBlock(p, stride, mask, pattern, now + kTop);
    uint8_t* const centre = reinterpret_cast<uint8_t*>(now) + kCentre;
    *reinterpret_cast<uint32_t*>(centre + mark1) = kNeverTaken;
    *reinterpret_cast<uint32_t*>(centre + mark2) = kNeverTaken;
    *reinterpret_cast<uint32_t*>(centre + mark3) = kNeverTaken;
    StorePixel(unwritten_[(n + 1) & 3], colour);
    unwritten_[n & 3] = p;
#if defined(VELLUMINE_WIDE_WALKS)
    if constexpr (Wide)
      StepDrawsWide(seed, reg, table_.Draws);
    else
#endif
      StepDraws(seed, table_.Draws);
    uint64_t lead = 0;
    const uint64_t d = ChooseInBlock(reinterpret_cast<const uint8_t*>(before) + static_cast<uint32_t>(at), table_, lead);
    if (d >= limit || toSaturate == 0) [[unlikely]] {
      const TUnusual u = Unusual(p, d, lead, n, toSaturate, colour, now);
      if (!u.On) {
        on = false;
        break;
      }
      toSaturate = u.ToSaturate;
      if (u.Colour != colour) {
        colour = u.Colour;
        pattern = TBlockMasks(colour);
        mark0 = mark1 = mark2 = mark3 = kNowhere;
      }
    } else {
      --toSaturate;
    }
    seed = seed * Steps.A[8] + Steps.C[8];
    ++n;
    lastD = d;
    p += static_cast<int64_t>(lead) >> 32;
    at = lead;
    const int64_t move = static_cast<int64_t>(static_cast<uint32_t>(lead)) - kCentre;
    mark3 = mark2 - move;
    mark2 = mark1 - move;
    mark1 = mark0 - move;
    mark0 = 0;
    std::swap(before, now);
    if (--safe < 0) [[unlikely]] {
      safe = Margin(p);
      if (safe < 0) {
        on = false;
        break;
      }
    }
  }
  marks_ = {mark0, mark1, mark2, mark3};
  p_ = p;
  at_ = at;
  lastD_ = lastD;
  before_ = before;
  now_ = now;
  colour_ = colour;
  seed_ = seed;
  toSaturate_ = toSaturate;
  safe_ = safe;
  n_ = n;
  return on;
}

}  // namespace

bool ColourWalksHaveWideLanes() { return HasWideWalks(); }

bool ColourWalks(Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  return ColourWalks(dst, params, host, HasWideWalks());
}

bool ColourWalks(Bitmap24& dst, const TEffectParameters& params, RenderHost& host, bool wide) {
  const int w = dst.Width(), h = dst.Height();
  const int tolerance = params.SliderValues[kPainting1Blending];
  const int passes = params.SliderValues[kPainting1Passes];
  // A walk needs a pixel with neighbours on every side.
  if (w < 3 || h < 3) return !host.AbortRendering();
  const int64_t steps = static_cast<int64_t>(w) * h + 1;
  const int saturateEvery = passes / 2 + 210 - tolerance / 2;
  const int copyLimit = tolerance / 5 + 5, daubLimit = tolerance + 15;
  uint8_t* const base = dst.Row(0);
  const ptrdiff_t stride = dst.Stride();
  const uint32_t spanX = static_cast<uint32_t>(w - 2), spanY = static_cast<uint32_t>(h - 2);
  // The eight neighbours in search order: columns -1, 0, 1, rows -1, 0, 1 within each.
  // A ninth entry for no neighbour: the walk stops there.
  ptrdiff_t offsets[9] = {};
  int dxs[9] = {}, dys[9] = {};
  dxs[8] = -100;
  {
    int k = 0;
    for (int ddx = -1; ddx <= 1; ++ddx)
      for (int ddy = -1; ddy <= 1; ++ddy) {
        if (ddx == 0 && ddy == 0) continue;
        offsets[k] = ddy * stride + 3 * ddx;
        dxs[k] = ddx;
        dys[k] = ddy;
        ++k;
      }
  }
  // Which word of the distance vector holds each neighbour (0, 2, 4, 6 low,
  // 1, 3, 5, 7 high), and a mask of that word; the ninth mask is empty.
  __m128i wordMask[9];
  for (int k = 0; k < 9; ++k) {
    alignas(16) int16_t m[8] = {};
    if (k < 8) m[(k & 1) * 4 + k / 2] = -1;
    wordMask[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(m));
  }
  // The walk: position, the last step's direction and best distance, the
  // pixel the direction leads to and its colour.
  int x = 1, y = 1, dx = 0, dy = 0, d = 10000, from = 8;
  ptrdiff_t off = 0;
  uint8_t* here = base + stride + 3;
  uint32_t next = 0;
  // The last step's two pixels are written by the step after it, once that
  // step has read its rows, so that no wide read waits for a narrow write
  // still on its way; a step reads the two from its registers instead.
  uint8_t *pendA = here, *pendB = here;
  uint32_t colourA = LoadPixel(here), colourB = colourA;
  int pendAx = 1, pendAy = 1;
  const auto flush = [&] {
    StorePixel(pendA, colourA);
    StorePixel(pendB, colourB);
  };
  TWalker walker(base, w, h, stride, tolerance, saturateEvery, wide && HasWideWalks());
  const bool preview = IsPreviewRender(host);
  for (int p = 0; p <= passes; ++p) {
    if (preview && passes > 0) {
      ShowInPreview(dst, host);
      PreviewProgressLine(host, (200 / passes) * p);
    } else {
      host.ShowProgress((passes + p) / 2, passes, 4, 4);
    }
    host.ProcessMessages();
    dx = -100;
    off = dy * stride - 300;
    from = 8;
    // A walk carried over jumps 100 pixels left: where it lands is read.
    if (static_cast<uint32_t>(x + dx - 1) < spanX && static_cast<uint32_t>(y + dy - 1) < spanY)
      next = LoadPixel(here + off);
    // Nothing is pending: the last pass wrote its pixels out.
    pendA = pendB = here;
    colourA = colourB = LoadPixel(here);
    pendAx = x;
    pendAy = y;
    // Between the passes' own reports the bar moves on with the pass's share
    // of the way to the next one, in thousandths, reported at a pump when
    // the shown percentage would change: never past the next report, never
    // 100 % before the end.
    const bool finer = !(preview && passes > 0) && p < passes;
    const int64_t finerTotal = 2 * int64_t{passes} * 1000;
    const int64_t finerCap = std::min<int64_t>((passes + p + 1) / 2 * 2000, finerTotal - 1);
    int shown = finer ? ProgressPercent((passes + p) / 2, passes, 4, 4) : 100;
    // The pump after step n, with the bar's progress.
    const auto pump = [&](int64_t n) {
      if (finer) {
        const int64_t cur = std::min(int64_t{passes + p} * 1000 + n * 1000 / steps, finerCap);
        const int percent = ProgressPercent(static_cast<int>(cur), static_cast<int>(finerTotal), 4, 4);
        if (percent > shown && percent < 100) {
          shown = percent;
          host.ShowProgress(static_cast<int>(cur), static_cast<int>(finerTotal), 4, 4);
        }
      }
      host.ProcessMessages();
    };
    uint32_t seed = RandSeed;
    bool walksOn = false;
    // Countdowns in place of n mod saturateEvery and (n + 1) mod 100.
    int toSaturate = 0, toPump = 100;
    for (int64_t n = 0; n < steps; ++n) {
      // A walk that goes on two pixels inside the picture is taken on by the
      // walker, in runs up to the next stop test or pump, until it ends.
      if (walksOn && walker.Fits(x + dx, y + dy)) {
        flush();
        walker.Start(here, from, d, here + off, next, seed, toSaturate, n);
        for (;;) {
          const int64_t budget = std::min<int64_t>(toPump == 100 ? 1 : toPump, steps - n);
          const bool on = walker.Run(budget);
          const int64_t taken = walker.Step() - n;
          n = walker.Step();
          if (taken > 0) {
            if (toPump == 100 && host.AbortRendering()) {
              walker.Settle();
              RandSeed = walker.Seed();
              host.ShowProgress(101, 100, 4, 4);
              return false;
            }
            toPump -= static_cast<int>(taken);
            if (toPump == 0) {
              toPump = 100;
              walker.Settle();
              RandSeed = walker.Seed();
              pump(n - 1);
              walker.SetSeed(RandSeed);
            }
          }
          if (!on || n == steps) break;
        }
        // Back to the plain loop at the start of step n.
        walker.Settle();
        here = walker.Here();
        from = walker.From();
        walker.Coordinates(here, x, y);
        d = walker.LastDistance();
        dx = dxs[from];
        dy = dys[from];
        off = offsets[from];
        next = walker.Colour();
        seed = walker.Seed();
        toSaturate = walker.ToSaturate();
        pendA = here;
        pendAx = x;
        pendAy = y;
        colourA = LoadPixel(here);
        pendB = here + off;
        colourB = next;
        if (n == steps) break;
      }
      // Go on along the last direction, or start afresh. Both are worked
      // out and one is taken, as the walk's turns cannot be foreseen.
      const bool walking = tolerance > d && d > 3;
      const int wx = x + dx, wy = y + dy;
      const bool restart = !walking || static_cast<uint32_t>(wx - 1) >= spanX || static_cast<uint32_t>(wy - 1) >= spanY;
      const uint32_t s1 = seed * Steps.A[1] + Steps.C[1], s2 = seed * Steps.A[2] + Steps.C[2];
      const int rx = static_cast<int>((static_cast<uint64_t>(s1) * spanX) >> 32) + 1;
      const int ry = static_cast<int>((static_cast<uint64_t>(s2) * spanY) >> 32) + 1;
      x = restart ? rx : wx;
      y = restart ? ry : wy;
      seed = restart ? s2 : seed;
      uint8_t* const jump = base + ry * stride + 3 * rx;
      here = restart ? jump : here + off;
      // A fresh start's first block reaches two rows up and down, far from
      // anything read lately: asked for now, they come while this step reads
      // its own three rows instead of after it.
      for (const ptrdiff_t row : {-2 * stride, 2 * stride})
        for (const ptrdiff_t bytes : {-8, 8})
          _mm_prefetch(reinterpret_cast<const char*>(here + row + bytes), _MM_HINT_T0);
      // A fresh start next to the pending pixels reads them from memory.
      if (restart && ((static_cast<uint32_t>(pendAx - x + 1) <= 2 && static_cast<uint32_t>(pendAy - y + 1) <= 2) ||
                      (static_cast<uint32_t>(wx - x + 1) <= 2 && static_cast<uint32_t>(wy - y + 1) <= 2)))
        [[unlikely]] flush();
      const __m128i row0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here - stride - 3));
      const __m128i row1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here - 3));
      // The row below in two overlapping halves, so that no read passes the
      // picture's last byte.
      const uint8_t* const below = here + stride - 3;
      const __m128i row2 =
          _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(below)),
                             _mm_srli_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(below + 1)), 56));
      flush();
      // A walk that goes on stands on the pixel the last step painted.
      const uint32_t centre = restart ? LoadPixel(here) : next;
      // A neighbour is taken when dist <= d - r and dist > 3, in order: the
      // eight tests are worked out together (an unusable neighbour's never
      // passes), then one comparison and one choice per neighbour carry d.
      const __m128i mask = _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF);
      const __m128i c = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(centre)), 0x44);
      const __m128i n01 = _mm_and_si128(_mm_unpacklo_epi64(row0, row1), mask);
      const __m128i n23 = _mm_and_si128(_mm_unpacklo_epi64(row2, _mm_srli_si128(row0, 3)), mask);
      const __m128i n45 = _mm_and_si128(_mm_unpacklo_epi64(_mm_srli_si128(row2, 3), _mm_srli_si128(row0, 6)), mask);
      const __m128i n67 = _mm_and_si128(_mm_unpacklo_epi64(_mm_srli_si128(row1, 6), _mm_srli_si128(row2, 6)), mask);
      __m128i dists = _mm_or_si128(
          _mm_or_si128(_mm_sad_epu8(n01, c), _mm_slli_epi64(_mm_sad_epu8(n23, c), 16)),
          _mm_or_si128(_mm_slli_epi64(_mm_sad_epu8(n45, c), 32), _mm_slli_epi64(_mm_sad_epu8(n67, c), 48)));
      // The pixel the walk came from is still pending when it goes on.
      {
        const __m128i a = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(colourA)), 0x44);
        const __m128i sad = _mm_sad_epu8(a, c);
        const __m128i all = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sad, 0), 0);
        // Neighbour 7 - k is the way back along k; a pass's first jump has none.
        const __m128i m = wordMask[Pick(restart || from == 8, 8, 7 - from)];
        dists = _mm_or_si128(_mm_andnot_si128(m, dists), _mm_and_si128(m, all));
      }
      // The draws: seed after k + 1 steps, Random(3) as two unsigned thresholds.
      const __m128i sv = _mm_set1_epi32(static_cast<int>(seed));
      const auto seeds = [&](const __m128i mul, const __m128i add) {
        const __m128i even = _mm_mul_epu32(sv, mul), odd = _mm_mul_epu32(sv, _mm_srli_epi64(mul, 32));
        const __m128i lo = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
        return _mm_xor_si128(_mm_add_epi32(lo, add), _mm_set1_epi32(INT_MIN));
      };
      const auto draws = [&](const __m128i flipped) {
        // 0x55555556 and 0xAAAAAAAB, less one, with the sign bit flipped.
        return _mm_add_epi32(_mm_cmpgt_epi32(flipped, _mm_set1_epi32(static_cast<int>(0xD5555555u))),
                             _mm_cmpgt_epi32(flipped, _mm_set1_epi32(static_cast<int>(0x2AAAAAAAu))));
      };
      const __m128i negR = _mm_packs_epi32(draws(seeds(MulEven, AddEven)), draws(seeds(MulOdd, AddOdd)));
      const __m128i usable = _mm_cmpgt_epi16(dists, _mm_set1_epi16(3));
      const __m128i tests = _mm_or_si128(_mm_and_si128(usable, _mm_sub_epi16(dists, negR)),
                                         _mm_andnot_si128(usable, _mm_set1_epi16(0x7FFF)));
      // Each neighbour's candidate: its distance, and its number above it.
      alignas(16) int16_t test[8];
      alignas(16) uint32_t candidate[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(test), tests);
      _mm_store_si128(reinterpret_cast<__m128i*>(candidate), _mm_unpacklo_epi16(dists, NeighbourNumbers));
      _mm_store_si128(reinterpret_cast<__m128i*>(candidate + 4), _mm_unpackhi_epi16(dists, NeighbourNumbers));
      const uint32_t chosen = Choose(test, candidate);
      const int best = static_cast<int>(chosen & 0xFFFF), found = static_cast<int>(chosen >> 16);
      seed = seed * Steps.A[8] + Steps.C[8];
      d = best;
      from = found;
      dx = dxs[found];
      dy = Pick(found == 8, dy, dys[found]);
      off = offsets[found];
      // The carried colour (worked out here, so that no vector waits in
      // memory across the rare call).
      uint32_t carried = centre;
      const bool saturating = toSaturate == 0;
      if (saturating) [[unlikely]]
        carried = Saturated(centre);
      if (--toSaturate < 0) toSaturate = saturateEvery - 1;
      // Written out above, so read as it is now.
      const uint32_t bestPixel = LoadPixel(here + off);
      // The daub: a close neighbour takes the carried colour, a farther one
      // shares a mix with this pixel, a far one (or none) is left alone;
      // the writes of a daub that paints nothing put back what was there.
      const bool daub = d <= daubLimit, copy = d <= copyLimit;
      const uint32_t mixed = Mix(bestPixel, carried, static_cast<uint32_t>((n & 7) >= 5));
      next = copy ? carried : (daub ? mixed : bestPixel);
      pendA = here;
      colourA = daub && !copy ? mixed : centre;
      pendAx = x;
      pendAy = y;
      pendB = here + off;
      colourB = next;
      walksOn = tolerance > d && d > 3;
      // A stop can only be set by the host's own calls, so the one test
      // after the first step past each pump sees what a test every step would.
      if (toPump == 100 && host.AbortRendering()) {
        flush();
        RandSeed = seed;
        host.ShowProgress(101, 100, 4, 4);
        return false;
      }
      if (--toPump == 0) {
        toPump = 100;
        flush();
        RandSeed = seed;
        pump(n);
        seed = RandSeed;
      }
    }
    flush();
    RandSeed = seed;
    if (p >= 3 && !host.BrushMode()) {
      if (preview && !host.Busy()) {
        ShowInPreview(dst, host);
      } else if (host.Busy() && dst.Width() != 200 && dst.Height() != 200) {
        if (Bitmap24* pane = host.ResultPicture()) Draw(*pane, 0, 0, dst);
      }
      host.RepaintResultPane();
      host.ProcessMessages();
    }
  }
  return true;
}
