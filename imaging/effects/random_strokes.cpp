#include "imaging/effects/random_strokes.h"

#include <tbb/task_group.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>

#include "imaging/core/resample_rows.h"
#endif

#include "imaging/core/byte_sums.h"
#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "imaging/effects/edge_sketches.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"

namespace {

constexpr int TileSide = 250;
constexpr int TileCount = 38;
constexpr int MaxTipSide = 501;
// A tip pixel paints where its red byte is below this.
constexpr int InkLimit = 250;
constexpr TColor Painting7Canvas = 0xFBFFFF;
constexpr TColor PastelSheet = 0xF0FFFF;

// How effect 15, the frame and effect 16 differ on the one routine.
struct TStrokePolicy {
  TColor Canvas = Painting7Canvas;
  bool Seeded = true;             // RandSeed := 1969 at the start
  bool OpeningPhase = false;      // dense unturned underpainting first
  bool PastelStamp = false;       // the one pastel picture instead of the tip sheet
  bool PrecisionBase = true;      // the old error gets (precision - 255) * halfW
  int64_t AcceptFactor = 0;       // E1 < (E0 shr 10) * factor keeps a stroke
  int MessageInterval = 2000;
  bool ClearBusyOnAbort = false;
  bool GuideAlways = false;       // edge guide even while FinishingBusy is set
  bool StartReport = true;        // ShowProgress (0, 10, 1, 2) first
  int FirstCounter = 1;
  bool SkipWhileFinishingPreview = true;
  bool FinishingQuiet = true;     // no tip-change progress while FinishingBusy
  bool PastelFinish = false;      // saturation and contrast after the darkening
};

struct TInk {
  int16_t I, J;
  uint8_t Red;
  bool Interior;   // off the tip's outer ring, where the stroke blends
  int32_t Offset;      // in the pictures, from the block's corner
  int32_t ReadOffset;  // the canvas pixel the work patch holds there
};

// A row run of inks, for the strokes wholly inside the picture: the mean,
// the errors and the blend then go over contiguous bytes. Runs stop at the
// tip's first and last column (the ring does not blend) and at 256 pixels
// (the length of the mean colour's pattern).
struct TRun {
  int32_t Offset;      // its first ink, in the pictures, from the block's corner
  int32_t ReadOffset;  // the canvas pixel the work patch holds there (an odd side's patch is shifted by one)
  int32_t Alpha;       // into TTip::Alpha
  int16_t Column, Length, Row;
  bool Interior;
};

// A tip row from its first ink after column 0 to its last: the sums of a
// stroke inside the picture go over whole 32-byte chunks, the bytes that
// are no ink masked off, which beats the runs' ragged ends and a grainy
// tip's short runs. The last chunk is moved back by Shift bytes where it
// would pass the block's right edge, its masks zero over the bytes the
// chunk before it counted, so that the sums read only the block.
struct TSpan {
  int32_t Offset;      // its first pixel, in the pictures, from the block's corner
  int32_t ReadOffset;  // the canvas pixel the work patch holds there
  int32_t Masks;       // into TTip's span bytes
  int32_t Bytes;
  int16_t Shift;       // the last chunk's move back, in bytes
  int8_t Phase;        // the channel of the moved chunk's first byte
  int8_t Chunk32;      // the 32-byte chunk of a run, mod 3, whose first byte is of that channel
  int16_t Row, First;  // its tip row and first column
  int32_t Counts;      // into TTip's span ink counts
};

// One tip as strokes use it; strokes waiting to be worked out keep theirs
// after the painter has moved on to the next.
struct TTip {
  int Side = 0;
  std::vector<TInk> Inks;
  std::vector<TRun> Runs;
  std::vector<uint8_t> Alpha;  // each run's tip values, three bytes a pixel
  int LongestRun = 0;
  bool ByRuns = true;  // runs long enough to beat ink by ink (a grainy stamp's are not)
  // The rows as spans (none for a tip without inks):
  // per byte, whether it is ink, whether it blends, and its tip value, each
  // span's bytes padded to whole 32-byte chunks (the last one's as moved).
  // Column 0 goes ink by ink: an odd side's patch does not shift it.
  bool BySpans = false;
  bool SpansInBlock = false;  // every span's chunks lie in the block (not on a side below 12)
  bool SpansMoved = false;    // the spans' last chunks are moved back into the block
  std::vector<TSpan> Spans;
  std::vector<uint8_t> SpanInk, SpanInterior, SpanAlpha;
  // Per span, the inks before each of its pixels and after the last.
  std::vector<int16_t> SpanInkCounts;
  std::vector<TInk> FirstColumn;
};

struct TDecision {
  bool Accepted = false;
  int Mean[3] = {0, 0, 0};
};

// A stroke laid ahead, in a slot of the ring. Its fields are written by the
// painting thread while the slot is free and read by a worker only after it
// has claimed the stroke; the decision is written by the worker that
// claimed it. Taken: the painting thread works it out itself, no worker
// having claimed it. Shared: the painting thread took it from the worker
// that claimed it and is still reading its block, which then says Released
// when done. Claimed and Shared are the states in which a worker reads the
// canvas: every write to the canvas over the block waits for them to pass.
enum TSlotState : int { Laid, Claimed, Decided, Withdrawn, Taken, Shared, Released };

// The ring is kept as three arrays, so that what one side writes shares no
// cache line with what the other writes: where the painting thread lays a
// stroke (the workers only read it) ...
struct TLaidStroke {
  const TTip* Tip = nullptr;
  int Left = 0, Top = 0;
  int Side = 0;  // the tip's, kept here for the painting thread's tests of the blocks
  int64_t Base = 0;
};

// ... the hand-over and the decision, a line a stroke: the workers that
// decide neighbouring strokes then never write to one line, and the
// painting thread reads a stroke's answer in one line ...
struct alignas(64) TStrokeSlot {
  std::atomic<int> State{Laid};
  TDecision Result;
};

inline bool BeingRead(int state) { return state == Claimed || state == Shared; }

// ... and the painting thread's own notes.
struct TStrokeNotes {
  bool Stale = false;    // decided before an earlier kept stroke over it was committed
  bool Dropped = false;  // known to be dropped whatever is committed before it
};

inline int Diff3(const uint8_t* a, const uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// out[k] := colour[k mod 3] for k < n, doubling what is there already.
inline void FillPattern(uint8_t* out, int n, const int colour[3]) {
  if (n <= 0) return;
  out[0] = static_cast<uint8_t>(colour[0]);
  out[1] = static_cast<uint8_t>(colour[1]);
  out[2] = static_cast<uint8_t>(colour[2]);
  for (int k = 3; k < n; k *= 2) std::memcpy(out + k, out, static_cast<size_t>(std::min(k, n - k)));
}

inline uint8_t Blend(int q, int a, int m) { return static_cast<uint8_t>((q * a + (255 - a) * m) >> 8); }

#if defined(__SSE2__)
// Blend on eight 16-bit lanes: q a + (255 - a) m <= 255 * 255 is exact there.
inline __m128i Blend8x16(__m128i q, __m128i a, __m128i m) {
  const __m128i full = _mm_set1_epi16(255);
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(q, a), _mm_mullo_epi16(_mm_sub_epi16(full, a), m)), 8);
}
#endif

// The sum of |p - blend(q, a, m)| over n bytes.
inline int64_t BlendSad(const uint8_t* p, const uint8_t* q, const uint8_t* a, const uint8_t* m, int n) {
  int64_t sum = 0;
  int k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero;
  const auto eight = [&](int at) {
    const __m128i qv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + at)), zero);
    const __m128i av = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + at)), zero);
    const __m128i mv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + at)), zero);
    return _mm_packus_epi16(Blend8x16(qv, av, mv), zero);
  };
  for (; k + 16 <= n; k += 16) {
    const __m128i out = _mm_unpacklo_epi64(eight(k), eight(k + 8));
    acc = _mm_add_epi64(acc, _mm_sad_epu8(out, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k))));
  }
  if (k + 8 <= n) {
    acc = _mm_add_epi64(acc, _mm_sad_epu8(eight(k), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k))));
    k += 8;
  }
  sum = _mm_cvtsi128_si64(acc) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc));
#endif
  for (; k < n; ++k) sum += std::abs(p[k] - Blend(q[k], a[k], m[k]));
  return sum;
}

#if defined(__SSE2__)
// 16 bytes hold 5 1/3 pixels: the channel of byte i of chunk t is (16 t + i)
// mod 3. Mask 3 t + c keeps channel c's bytes of chunk t.
inline const __m128i* ChannelMasks() {
  // A plain array in a struct: a vector type as a template argument loses its attributes.
  struct Masks {
    __m128i m[9];
  };
  static const Masks masks = [] {
    Masks m{};
    for (int t = 0; t < 3; ++t)
      for (int c = 0; c < 3; ++c) {
        alignas(16) uint8_t bytes[16];
        for (int i = 0; i < 16; ++i) bytes[i] = (16 * t + i) % 3 == c ? 0xFF : 0;
        m.m[3 * t + c] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
      }
    return m;
  }();
  return masks.m;
}

inline int64_t Total(__m128i v) { return _mm_cvtsi128_si64(v) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)); }

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The channel sums of a's bytes among n that mask(k) keeps in the chunk at
// k, and the sum of |a - b| over them, a whole chunk at a time; the first
// chunk's channels are as chunk t0's of a run.
template <class Mask>
inline void MaskedChunkSums(const uint8_t* a, const uint8_t* b, int n, int64_t sum[3], int64_t& sad, Mask mask,
                            int t0 = 0) {
  const __m128i* const masks = ChannelMasks();
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero, s0 = zero, s1 = zero, s2 = zero;
  for (int k = 0, t = t0; k < n; k += 16, t = t == 2 ? 0 : t + 1) {
    const __m128i m = mask(k);
    const __m128i x = _mm_and_si128(Load(a + k), m);
    acc = _mm_add_epi64(acc, _mm_sad_epu8(x, _mm_and_si128(Load(b + k), m)));
    s0 = _mm_add_epi64(s0, _mm_sad_epu8(_mm_and_si128(x, masks[3 * t + 0]), zero));
    s1 = _mm_add_epi64(s1, _mm_sad_epu8(_mm_and_si128(x, masks[3 * t + 1]), zero));
    s2 = _mm_add_epi64(s2, _mm_sad_epu8(_mm_and_si128(x, masks[3 * t + 2]), zero));
  }
  sad += Total(acc);
  sum[0] += Total(s0);
  sum[1] += Total(s1);
  sum[2] += Total(s2);
}

// Where a span's chunks lie: the whole ones from its first byte up to
// Last, then the moved last one at Last - Shift, whose masks are at Last.
inline int LastChunk(const TSpan& span) { return (span.Bytes - 1) & ~31; }

// The channel sums of the ink bytes of a stroke's spans, and the sum of
// |a - b| over them, 16 bytes a step.
inline void SpanSumsAndSad16(const TSpan* spans, size_t count, const uint8_t* inks, const uint8_t* sp,
                             const uint8_t* dp, int64_t sum[3], int64_t& sad) {
  for (size_t i = 0; i < count; ++i) {
    const TSpan& span = spans[i];
    const uint8_t* ink = inks + span.Masks;
    const int last = LastChunk(span), at = last - span.Shift;
    MaskedChunkSums(sp + span.Offset, dp + span.Offset, last, sum, sad, [ink](int k) { return Load(ink + k); });
    MaskedChunkSums(sp + span.Offset + at, dp + span.Offset + at, 32, sum, sad,
                    [ink, last](int k) { return Load(ink + last + k); }, span.Phase);
  }
}

// The sum over the ink bytes among n of |p - blend(q, a, mean)| where the
// byte blends and |p - q| where it does not; mean[t] is the mean colour's
// pattern for chunk t mod 3 of a run, and the first chunk is as chunk t0's.
inline int64_t MaskedBlendSad(const uint8_t* p, const uint8_t* q, const uint8_t* ink, const uint8_t* interior,
                              const uint8_t* a, const __m128i mean[3], int n, int t0 = 0) {
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero;
  for (int k = 0, t = t0; k < n; k += 16, t = t == 2 ? 0 : t + 1) {
    const __m128i qv = Load(q + k), av = Load(a + k), mv = mean[t];
    const __m128i lo = Blend8x16(_mm_unpacklo_epi8(qv, zero), _mm_unpacklo_epi8(av, zero), _mm_unpacklo_epi8(mv, zero));
    const __m128i hi = Blend8x16(_mm_unpackhi_epi8(qv, zero), _mm_unpackhi_epi8(av, zero), _mm_unpackhi_epi8(mv, zero));
    const __m128i blended = _mm_packus_epi16(lo, hi);
    const __m128i in = Load(interior + k), m = Load(ink + k);
    const __m128i out = _mm_or_si128(_mm_and_si128(in, blended), _mm_andnot_si128(in, qv));
    acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_and_si128(Load(p + k), m), _mm_and_si128(out, m)));
  }
  return Total(acc);
}
#endif

// A run's sums a whole chunk at a time where the last piece may be read as
// a chunk moved back: up to Before bytes before the run and After bytes
// past it may be read (and are masked off). The chunk holding bytes [k, n)
// is moved back by Move(k, n) bytes, or is summed byte by byte where -1.
struct TRoom {
  int Before, After;
  int Move(int k, int n) const {
    const int move = std::max(0, k + 16 - n - After);
    return move <= k + Before ? move : -1;
  }
};

// Room for a whole chunk past the run, as the one-thread painter has.
struct TChunkPastTheEnd {
  static int Move(int, int) { return 0; }
};

#if defined(__SSE2__)
// The first r bytes of a chunk (0 <= r <= 16).
inline __m128i FirstBytes(int r) {
  static const uint8_t bytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  return Load(bytes + 16 - r);
}

// The channel of byte 0 of the chunk moved back by move from chunk t (mod
// 3) of a run: the 16-byte channel masks' chunk index.
inline int MovedPhase(int t, int move) {
  static constexpr int8_t phases[3][16] = {{0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0},
                                           {1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1},
                                           {2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2}};
  return phases[t][move];
}

// The channel sums of a's n bytes (a run of whole pixels), and the sum of
// |a - b| over them, within the room given.
template <class Room>
inline void SumsAndSadWithin(const uint8_t* a, const uint8_t* b, int n, Room room, int64_t sum[3], int64_t& sad) {
  const __m128i* const masks = ChannelMasks();
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero, s0 = zero, s1 = zero, s2 = zero;
  const auto add = [&](const uint8_t* x8, const uint8_t* y8, __m128i m, int t) {
    const __m128i x = _mm_and_si128(Load(x8), m);
    acc = _mm_add_epi64(acc, _mm_sad_epu8(x, _mm_and_si128(Load(y8), m)));
    s0 = _mm_add_epi64(s0, _mm_sad_epu8(_mm_and_si128(x, masks[3 * t + 0]), zero));
    s1 = _mm_add_epi64(s1, _mm_sad_epu8(_mm_and_si128(x, masks[3 * t + 1]), zero));
    s2 = _mm_add_epi64(s2, _mm_sad_epu8(_mm_and_si128(x, masks[3 * t + 2]), zero));
  };
  int k = 0, t = 0;
  for (; k + 16 <= n; k += 16, t = t == 2 ? 0 : t + 1) add(a + k, b + k, _mm_set1_epi8(-1), t);
  if (k < n)
    if (const int move = room.Move(k, n); move >= 0) {
      add(a + k - move, b + k - move, _mm_andnot_si128(FirstBytes(move), FirstBytes(move + n - k)), MovedPhase(t, move));
      k = n;
    }
  sad += Total(acc);
  sum[0] += Total(s0);
  sum[1] += Total(s1);
  sum[2] += Total(s2);
  for (int c = t; k < n; ++k, c = c == 2 ? 0 : c + 1) {
    sum[c] += a[k];
    sad += std::abs(a[k] - b[k]);
  }
}

// The sum of |a - b| over n bytes, within the room given.
template <class Room>
inline int64_t SadWithin(const uint8_t* a, const uint8_t* b, int n, Room room) {
  __m128i acc = _mm_setzero_si128();
  int k = 0;
  for (; k + 16 <= n; k += 16) acc = _mm_add_epi64(acc, _mm_sad_epu8(Load(a + k), Load(b + k)));
  if (k < n)
    if (const int move = room.Move(k, n); move >= 0) {
      const __m128i m = _mm_andnot_si128(FirstBytes(move), FirstBytes(move + n - k));
      acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_and_si128(Load(a + k - move), m), _mm_and_si128(Load(b + k - move), m)));
      k = n;
    }
  int64_t sum = Total(acc);
  for (; k < n; ++k) sum += std::abs(a[k] - b[k]);
  return sum;
}

// The sum of |p - blend(q, a, mean)| over n bytes, within the room given
// (for p, q and a); mean is the mean colour's pattern, n + 18 bytes.
template <class Room>
inline int64_t BlendSadWithin(const uint8_t* p, const uint8_t* q, const uint8_t* a, const uint8_t* mean, int n,
                              Room room) {
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero;
  const auto out = [zero](const uint8_t* q8, const uint8_t* a8, const uint8_t* m8) {
    const __m128i qv = Load(q8), av = Load(a8), mv = Load(m8);
    return _mm_packus_epi16(
        Blend8x16(_mm_unpacklo_epi8(qv, zero), _mm_unpacklo_epi8(av, zero), _mm_unpacklo_epi8(mv, zero)),
        Blend8x16(_mm_unpackhi_epi8(qv, zero), _mm_unpackhi_epi8(av, zero), _mm_unpackhi_epi8(mv, zero)));
  };
  int k = 0, t = 0;
  for (; k + 16 <= n; k += 16, t = t == 2 ? 0 : t + 1)
    acc = _mm_add_epi64(acc, _mm_sad_epu8(out(q + k, a + k, mean + k), Load(p + k)));
  if (k < n)
    if (const int move = room.Move(k, n); move >= 0) {
      const __m128i m = _mm_andnot_si128(FirstBytes(move), FirstBytes(move + n - k));
      const __m128i o = out(q + k - move, a + k - move, mean + MovedPhase(t, move));
      acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_and_si128(o, m), _mm_and_si128(Load(p + k - move), m)));
      k = n;
    }
  int64_t sum = Total(acc);
  for (; k < n; ++k) sum += std::abs(p[k] - Blend(q[k], a[k], mean[k]));
  return sum;
}
#endif

#if defined(__x86_64__)
// Bit i says whether pixel i of the 16 at a and b differs by at least
// threshold in red (byte 2 of each pixel).
__attribute__((target("avx2"))) inline uint32_t QualifyBits16(const uint8_t* a, const uint8_t* b, __m128i threshold) {
  // Where each pixel's red lies in the three 16-byte pieces.
  const __m128i red0 = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i red1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
  const __m128i red2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
  const auto difference = [&](int k) __attribute__((target("avx2"))) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    return _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
  };
  const __m128i red = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(difference(0), red0), _mm_shuffle_epi8(difference(16), red1)),
                                   _mm_shuffle_epi8(difference(32), red2));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(red, threshold), red)));
}
#endif

#if defined(__x86_64__)
// The same two sums 32 bytes a step, where the processor has AVX2. Byte i
// of chunk t is of channel (32 t + i) mod 3.
__attribute__((target("avx2"))) inline __m256i Load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline int64_t Total32(__m256i v) {
  const __m128i x = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return _mm_cvtsi128_si64(x) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(x, x));
}

struct TChannelMasks32 {
  alignas(32) uint8_t Bytes[9][32];
  TChannelMasks32() {
    for (int t = 0; t < 3; ++t)
      for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 32; ++i) Bytes[3 * t + c][i] = (32 * t + i) % 3 == c ? 0xFF : 0;
  }
};

struct TSums32 {
  __m256i Sad, S0, S1, S2;
};

__attribute__((target("avx2"), always_inline)) inline void SumsStep32(TSums32& t, const uint8_t* a, const uint8_t* b,
                                                                    __m256i m, __m256i m0, __m256i m1, __m256i m2) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i x = _mm256_and_si256(Load32(a), m);
  t.Sad = _mm256_add_epi64(t.Sad, _mm256_sad_epu8(x, _mm256_and_si256(Load32(b), m)));
  t.S0 = _mm256_add_epi64(t.S0, _mm256_sad_epu8(_mm256_and_si256(x, m0), zero));
  t.S1 = _mm256_add_epi64(t.S1, _mm256_sad_epu8(_mm256_and_si256(x, m1), zero));
  t.S2 = _mm256_add_epi64(t.S2, _mm256_sad_epu8(_mm256_and_si256(x, m2), zero));
}

// The channel sums and the old error over a stroke's spans, one reduction
// a stroke. Moved: the spans' last chunks are moved back (a tip of the
// workers'); otherwise the chunks run on from the first byte.
template <bool Moved>
__attribute__((target("avx2"))) void SpanSumsAndSad32(const TSpan* spans, size_t count, const uint8_t* inks,
                                                      const uint8_t* sp, const uint8_t* dp, int64_t sum[3],
                                                      int64_t& sad) {
  static const TChannelMasks32 channels;
  const __m256i c0 = Load32(channels.Bytes[0]), c1 = Load32(channels.Bytes[1]), c2 = Load32(channels.Bytes[2]);
  const __m256i c3 = Load32(channels.Bytes[3]), c4 = Load32(channels.Bytes[4]), c5 = Load32(channels.Bytes[5]);
  const __m256i c6 = Load32(channels.Bytes[6]), c7 = Load32(channels.Bytes[7]), c8 = Load32(channels.Bytes[8]);
  const __m256i zero = _mm256_setzero_si256();
  TSums32 t{zero, zero, zero, zero};
  for (size_t i = 0; i < count; ++i) {
    const TSpan& span = spans[i];
    const uint8_t* a = sp + span.Offset;
    const uint8_t* b = dp + span.Offset;
    const uint8_t* ink = inks + span.Masks;
    if (!Moved) {
      for (int k = 0; k < span.Bytes; k += 96) {
        SumsStep32(t, a + k, b + k, Load32(ink + k), c0, c1, c2);
        if (k + 32 < span.Bytes) SumsStep32(t, a + k + 32, b + k + 32, Load32(ink + k + 32), c3, c4, c5);
        if (k + 64 < span.Bytes) SumsStep32(t, a + k + 64, b + k + 64, Load32(ink + k + 64), c6, c7, c8);
      }
      continue;
    }
    const int last = LastChunk(span);
    int k = 0;
    for (; k + 96 <= last; k += 96) {
      SumsStep32(t, a + k, b + k, Load32(ink + k), c0, c1, c2);
      SumsStep32(t, a + k + 32, b + k + 32, Load32(ink + k + 32), c3, c4, c5);
      SumsStep32(t, a + k + 64, b + k + 64, Load32(ink + k + 64), c6, c7, c8);
    }
    if (k < last) {
      SumsStep32(t, a + k, b + k, Load32(ink + k), c0, c1, c2);
      if (k + 32 < last) SumsStep32(t, a + k + 32, b + k + 32, Load32(ink + k + 32), c3, c4, c5);
    }
    const int at = last - span.Shift;
    const int j = 3 * span.Chunk32;
    SumsStep32(t, a + at, b + at, Load32(ink + last), Load32(channels.Bytes[j]), Load32(channels.Bytes[j + 1]),
               Load32(channels.Bytes[j + 2]));
  }
  const __m256i acc = t.Sad, s0 = t.S0, s1 = t.S1, s2 = t.S2;
  sad += Total32(acc);
  sum[0] += Total32(s0);
  sum[1] += Total32(s1);
  sum[2] += Total32(s2);
}

// The mean colour's pattern for chunks 0, 1 and 2 mod 3 on 16-bit lanes
// (the low and the high bytes of each 128-bit lane), and 255 times it:
// (q a + (255 - a) m) >> 8 is (a (q - m) + 255 m) >> 8, whose sum, at most
// 255 * 255, the lanes hold exactly even where a (q - m) wraps.
struct TMean32 {
  __m256i Lo[3], Hi[3], Lo255[3], Hi255[3];
};

__attribute__((target("avx2"))) inline void MakeMean32(TMean32& t, const uint8_t* pattern) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
  for (int c = 0; c < 3; ++c) {
    const __m256i mv = Load32(pattern + 32 * c);
    t.Lo[c] = _mm256_unpacklo_epi8(mv, zero);
    t.Hi[c] = _mm256_unpackhi_epi8(mv, zero);
    t.Lo255[c] = _mm256_mullo_epi16(t.Lo[c], full);
    t.Hi255[c] = _mm256_mullo_epi16(t.Hi[c], full);
  }
}

__attribute__((target("avx2"), always_inline)) inline void BlendStep32(__m256i& acc, const uint8_t* p, const uint8_t* q,
                                                                     __m256i m, const uint8_t* interior,
                                                                     const uint8_t* alpha, const TMean32& mean, int c) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i qv = Load32(q), av = Load32(alpha);
  // Within each 128-bit lane, as the SSE2 steps: the pack puts the bytes back in order.
  const __m256i lo = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(av, zero), _mm256_sub_epi16(_mm256_unpacklo_epi8(qv, zero), mean.Lo[c])),
                       mean.Lo255[c]),
      8);
  const __m256i hi = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(av, zero), _mm256_sub_epi16(_mm256_unpackhi_epi8(qv, zero), mean.Hi[c])),
                       mean.Hi255[c]),
      8);
  const __m256i blended = _mm256_packus_epi16(lo, hi);
  const __m256i in = Load32(interior);
  const __m256i out = _mm256_blendv_epi8(qv, blended, in);
  acc = _mm256_add_epi64(acc, _mm256_sad_epu8(_mm256_and_si256(Load32(p), m), _mm256_and_si256(out, m)));
}

// Adds the new error over a stroke's spans to e1, stopping once it has
// reached limit (it only grows); mean is the mean colour's pattern for
// chunks 0, 1 and 2 mod 3, 32 bytes each.
template <bool Moved>
__attribute__((target("avx2"))) void SpanBlendSad32(const TTip& tip, const uint8_t* sp, const uint8_t* dp,
                                                    const uint8_t* mean, int64_t limit, int64_t& e1) {
  const __m256i zero = _mm256_setzero_si256();
  TMean32 m32;
  MakeMean32(m32, mean);
  const uint8_t* inks = tip.SpanInk.data();
  const uint8_t* interiors = tip.SpanInterior.data();
  const uint8_t* alphas = tip.SpanAlpha.data();
  __m256i acc = zero;
  int64_t total = e1;
  const size_t count = tip.Spans.size();
  for (size_t i = 0; i < count; ++i) {
    const TSpan& span = tip.Spans[i];
    const uint8_t* p = sp + span.Offset;
    const uint8_t* q = dp + span.ReadOffset;
    const uint8_t* ink = inks + span.Masks;
    const uint8_t* interior = interiors + span.Masks;
    const uint8_t* alpha = alphas + span.Masks;
    if (!Moved) {
      for (int k = 0; k < span.Bytes; k += 96) {
        BlendStep32(acc, p + k, q + k, Load32(ink + k), interior + k, alpha + k, m32, 0);
        if (k + 32 < span.Bytes)
          BlendStep32(acc, p + k + 32, q + k + 32, Load32(ink + k + 32), interior + k + 32, alpha + k + 32, m32, 1);
        if (k + 64 < span.Bytes)
          BlendStep32(acc, p + k + 64, q + k + 64, Load32(ink + k + 64), interior + k + 64, alpha + k + 64, m32, 2);
      }
    } else {
      const int last = LastChunk(span);
      int k = 0;
      for (; k + 96 <= last; k += 96) {
        BlendStep32(acc, p + k, q + k, Load32(ink + k), interior + k, alpha + k, m32, 0);
        BlendStep32(acc, p + k + 32, q + k + 32, Load32(ink + k + 32), interior + k + 32, alpha + k + 32, m32, 1);
        BlendStep32(acc, p + k + 64, q + k + 64, Load32(ink + k + 64), interior + k + 64, alpha + k + 64, m32, 2);
      }
      if (k < last) {
        BlendStep32(acc, p + k, q + k, Load32(ink + k), interior + k, alpha + k, m32, 0);
        if (k + 32 < last)
          BlendStep32(acc, p + k + 32, q + k + 32, Load32(ink + k + 32), interior + k + 32, alpha + k + 32, m32, 1);
      }
      const int at = last - span.Shift;
      BlendStep32(acc, p + at, q + at, Load32(ink + last), interior + last, alpha + last,
                  m32, span.Chunk32);
    }
    // A look at the sum every few rows.
    if ((i & 3) == 3 || i + 1 == count) {
      total = e1 + Total32(acc);
      if (total >= limit) break;
    }
  }
  e1 = total;
}

// A stroke over an edge by its spans, for the one-thread painter: each
// span cut to the tip columns [I0, I1) and its rows to [J0, J1), the ones
// strictly inside the picture. The chunks start at the cut and may read up
// to 31 bytes past its end (masked off): the rows cut lie above the last,
// which is wider than that.
struct TSpanCut {
  const uint8_t* Src;
  const uint8_t* Dst;
  ptrdiff_t Stride;
  int Left, Top, I0, I1, J0, J1;
  bool Odd;
};

// One span as cut: the source and the canvas at byte From, the canvas pixel
// the patch holds there, and the bytes [From, To) of the span it keeps.
struct TCutSpan {
  const uint8_t* A;
  const uint8_t* B;
  const uint8_t* Q;
  int From, To;
};

inline bool Cut(const TSpan& span, const TSpanCut& c, TCutSpan& out) {
  if (span.Row < c.J0 || span.Row >= c.J1) return false;
  out.From = 3 * std::max(0, c.I0 - span.First);
  out.To = std::min(span.Bytes, 3 * (c.I1 - span.First));
  if (out.From >= out.To) return false;
  const int x = c.Left + span.First + out.From / 3, y = c.Top + span.Row;
  const int readX = c.Odd ? x - 1 : x, readY = c.Odd ? c.Top + std::max(span.Row - 1, 0) : y;
  out.A = c.Src + y * c.Stride + 3 * static_cast<ptrdiff_t>(x);
  out.B = c.Dst + y * c.Stride + 3 * static_cast<ptrdiff_t>(x);
  out.Q = c.Dst + readY * c.Stride + 3 * static_cast<ptrdiff_t>(readX);
  return true;
}

// The first r bytes of a 32-byte chunk (0 <= r <= 32).
__attribute__((target("avx2"))) inline __m256i FirstBytes32(int r) {
  static const uint8_t bytes[64] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  return Load32(bytes + 32 - r);
}

// A cut span's chunks run from From, the spans' last chunks unmoved (the
// one-thread painter's tips): f(k, window, c) for each, k the chunk's
// byte in the span, window the bytes of it that count and c its chunk of a
// run mod 3, a constant where the loop is unrolled.
template <class Step>
__attribute__((target("avx2"), always_inline)) inline void EachCutChunk(const TCutSpan& cut, __m256i all, Step&& step) {
  int k = cut.From;
  for (; k + 96 <= cut.To; k += 96) {
    step(k, all, std::integral_constant<int, 0>{});
    step(k + 32, all, std::integral_constant<int, 1>{});
    step(k + 64, all, std::integral_constant<int, 2>{});
  }
  if (k >= cut.To) return;
  step(k, FirstBytes32(std::min(32, cut.To - k)), std::integral_constant<int, 0>{});
  if ((k += 32) >= cut.To) return;
  step(k, FirstBytes32(std::min(32, cut.To - k)), std::integral_constant<int, 1>{});
  if ((k += 32) >= cut.To) return;
  step(k, FirstBytes32(cut.To - k), std::integral_constant<int, 2>{});
}

// The channel sums, the old error and the inks of a stroke's cut spans.
__attribute__((target("avx2"))) void CutSpanSumsAndSad32(const TTip& tip, const TSpanCut& c, int64_t sum[3],
                                                         int64_t& sad, int64_t& inks) {
  static const TChannelMasks32 channels;
  const __m256i ch[9] = {Load32(channels.Bytes[0]), Load32(channels.Bytes[1]), Load32(channels.Bytes[2]),
                         Load32(channels.Bytes[3]), Load32(channels.Bytes[4]), Load32(channels.Bytes[5]),
                         Load32(channels.Bytes[6]), Load32(channels.Bytes[7]), Load32(channels.Bytes[8])};
  const __m256i zero = _mm256_setzero_si256(), all = _mm256_set1_epi8(-1);
  TSums32 t{zero, zero, zero, zero};
  const uint8_t* masks = tip.SpanInk.data();
  const int16_t* counts = tip.SpanInkCounts.data();
  int64_t n = 0;
  for (const TSpan& span : tip.Spans) {
    TCutSpan cut;
    if (!Cut(span, c, cut)) continue;
    const int16_t* count = counts + span.Counts;
    n += count[cut.To / 3] - count[cut.From / 3];
    const uint8_t* ink = masks + span.Masks;
    const int from = cut.From;
    EachCutChunk(cut, all, [&](int k, __m256i window, auto chunk) __attribute__((target("avx2"), always_inline)) {
      constexpr int j = 3 * decltype(chunk)::value;
      SumsStep32(t, cut.A + (k - from), cut.B + (k - from), _mm256_and_si256(Load32(ink + k), window), ch[j], ch[j + 1],
                 ch[j + 2]);
    });
  }
  inks += n;
  sad += Total32(t.Sad);
  sum[0] += Total32(t.S0);
  sum[1] += Total32(t.S1);
  sum[2] += Total32(t.S2);
}

__attribute__((target("avx2"))) void CutSpanBlendSad32(const TTip& tip, const TSpanCut& c, const uint8_t* mean,
                                                       int64_t limit, int64_t& e1) {
  const __m256i zero = _mm256_setzero_si256(), all = _mm256_set1_epi8(-1);
  TMean32 m32;
  MakeMean32(m32, mean);
  const uint8_t* inks = tip.SpanInk.data();
  const uint8_t* interiors = tip.SpanInterior.data();
  const uint8_t* alphas = tip.SpanAlpha.data();
  __m256i acc = zero;
  int64_t total = e1;
  int rows = 0;
  for (const TSpan& span : tip.Spans) {
    TCutSpan cut;
    if (!Cut(span, c, cut)) continue;
    const size_t base = static_cast<size_t>(span.Masks);
    const int from = cut.From;
    EachCutChunk(cut, all, [&](int k, __m256i window, auto chunk) __attribute__((target("avx2"), always_inline)) {
      const size_t at = base + static_cast<size_t>(k);
      BlendStep32(acc, cut.A + (k - from), cut.Q + (k - from), _mm256_and_si256(Load32(inks + at), window),
                  interiors + at, alphas + at, m32, decltype(chunk)::value);
    });
    if ((++rows & 3) == 0) {
      total = e1 + Total32(acc);
      if (total >= limit) break;
    }
  }
  e1 = e1 + Total32(acc);
}
#endif

// q := blend(q, a, m) over n bytes.
inline void BlendInPlace(uint8_t* q, const uint8_t* a, const uint8_t* m, int n) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; k + 8 <= n; k += 8) {
    const __m128i qv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + k)), zero);
    const __m128i av = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + k)), zero);
    const __m128i mv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + k)), zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(q + k), _mm_packus_epi16(Blend8x16(qv, av, mv), zero));
  }
#endif
  for (; k < n; ++k) q[k] = Blend(q[k], a[k], m[k]);
}

// The channel sums of a's n bytes (a run of whole pixels), and the sum of
// |a - b| over them, in one pass over the memory.
inline void SumsAndSad(const uint8_t* a, const uint8_t* b, int n, int64_t sum[3], int64_t& sad) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i* const masks = ChannelMasks();
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero, s0 = zero, s1 = zero, s2 = zero;
  for (int t = 0; k + 16 <= n; k += 16, t = t == 2 ? 0 : t + 1) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    acc = _mm_add_epi64(acc, _mm_sad_epu8(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k))));
    s0 = _mm_add_epi64(s0, _mm_sad_epu8(_mm_and_si128(x, masks[3 * t + 0]), zero));
    s1 = _mm_add_epi64(s1, _mm_sad_epu8(_mm_and_si128(x, masks[3 * t + 1]), zero));
    s2 = _mm_add_epi64(s2, _mm_sad_epu8(_mm_and_si128(x, masks[3 * t + 2]), zero));
  }
  const auto total = [](__m128i v) { return _mm_cvtsi128_si64(v) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)); };
  sad += total(acc);
  sum[0] += total(s0);
  sum[1] += total(s1);
  sum[2] += total(s2);
#endif
  for (int c = k % 3; k < n; ++k, c = c == 2 ? 0 : c + 1) {
    sum[c] += a[k];
    sad += std::abs(a[k] - b[k]);
  }
}

// Asks for a block of both pictures ahead of its use: the strokes are laid
// at random, so each row is a miss in every cache.
inline void Prefetch(const Bitmap24& a, const Bitmap24& b, int left, int top, int side) {
#if defined(__SSE2__)
  const int x0 = std::max(left, 0), x1 = std::min(left + side, a.Width());
  const int y0 = std::max(top, 0), y1 = std::min(top + side, a.Height());
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    const char* p = reinterpret_cast<const char*>(a.Row(y));
    const char* q = reinterpret_cast<const char*>(b.Row(y));
    for (int k = 3 * x0; k < 3 * x1 + 63; k += 64) {
      _mm_prefetch(p + std::min(k, 3 * x1 - 1), _MM_HINT_T0);
      _mm_prefetch(q + std::min(k, 3 * x1 - 1), _MM_HINT_T0);
    }
  }
#else
  (void)a, (void)b, (void)left, (void)top, (void)side;
#endif
}

// How strokes are decided on a canvas: over pictures whose rows lie Stride
// bytes apart, and, for the workers, reading only the stroke's block
// [left, left + side) x [top, top + side) while the painting thread writes
// elsewhere.
struct TStrokeReader {
  const uint8_t* Src;
  const uint8_t* Dst;
  ptrdiff_t Stride;
  int Width, Height;
  int64_t Factor;
  bool InBlock;
  bool Avx2;

  const uint8_t* SrcAt(int x, int y) const { return Src + y * Stride + 3 * static_cast<ptrdiff_t>(x); }
  const uint8_t* DstAt(int x, int y) const { return Dst + y * Stride + 3 * static_cast<ptrdiff_t>(x); }
  // sums, when given, gets what the decision summed, with no limit on the new error (tests).
  TDecision Decide(const TTip& tip, int left, int top, int64_t base, TStrokeBlockSums* sums = nullptr) const;
  TDecision DecideInside(const TTip& tip, int left, int top, int64_t base, TStrokeBlockSums* sums) const;
  TDecision DecideBySpans(const TTip& tip, const uint8_t* sp, const uint8_t* dp, int64_t base, TStrokeBlockSums* sums) const;
  TDecision DecideOverAnEdge(const TTip& tip, int left, int top, int64_t base, TStrokeBlockSums* sums) const;
  // The limit of a stroke's new error, from its old error and base.
  int64_t Limit(int64_t e0, int64_t base, TStrokeBlockSums* sums) const {
    if (sums) return INT64_MAX;
    return (std::max<int64_t>(e0 + base, 0) >> 10) * Factor;
  }
};

// The grid of pending strokes has a cell per 16 x 16 pixels.
constexpr int GridShift = 4;

class TStrokePainter {
 public:
  TStrokePainter(Bitmap24& src, Bitmap24& dst, const TStrokePolicy& policy, const TEffectParameters& params,
                 RenderHost& host, TRandomStrokeProbe* probe)
      : src_(src), dst_(dst), policy_(policy), params_(params), host_(host), probe_(probe) {}

  void Run(int minimum, int maximum, int64_t budget, int startSide, int edgeStrength, int precision);

 private:
  void NewTip();
  std::shared_ptr<const TTip> BuildTip() const;
  bool FindPosition(int& x, int& y, bool& stop);
  TDecision Decide(const TTip& tip, int left, int top, int64_t base) const;
  TStrokeReader Reader() const;
  void Write(const TTip& tip, int left, int top, const int m[3]);
  void Requalify(int left, int top, int side);
  bool Qualifies(int x, int y) const {
    if (!ahead_) return std::abs(src_.Row(y)[3 * x + 2] - dst_.Row(y)[3 * x + 2]) >= threshold_;
    return (qualify_[static_cast<size_t>(y) * qualifyWords_ + (static_cast<unsigned>(x) >> 6)] >> (x & 63)) & 1;
  }
  bool AnyQualifies() const;
  // Asks for the map's word and the grid's cell of the try that draws from
  // seed, and moves seed past it.
  void PrefetchTry(uint32_t& seed) const {
    const int x = RandomFrom(seed, w_), y = RandomFrom(seed, h_);
#if defined(__SSE2__)
    _mm_prefetch(reinterpret_cast<const char*>(&qualify_[static_cast<size_t>(y) * qualifyWords_ + (static_cast<unsigned>(x) >> 6)]), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(&grid_[static_cast<size_t>(y >> GridShift) * gridWidth_ + (x >> GridShift)]), _MM_HINT_T0);
#else
    (void)x, (void)y;
#endif
  }
  void Paint(int x, int y, int64_t base);
  void Lay(int x, int y, int64_t base);
  int64_t Pending(int x, int y);
  bool Dropped(int64_t k, int depth);
  void CommitUpTo(int64_t last);
  void CommitReady();
  void CommitHead();
  void Commit() { CommitUpTo(laidCount_ - 1); }
  bool ChooseLookahead() const;
  void StartWorkers();
  void StopWorkers();
  void Work();
  bool DecideNextLaid();
  static size_t Index(int64_t k) { return static_cast<size_t>(k) & (RingSize - 1); }
  TLaidStroke& Stroke(int64_t k) { return strokes_[Index(k)]; }
  TStrokeSlot& Slot(int64_t k) { return slots_[Index(k)]; }
  TStrokeNotes& Notes(int64_t k) { return notes_[Index(k)]; }
  // Waits until no worker reads slot i's block.
  void WaitUnread(size_t i) {
    for (int spin = 0; BeingRead(slots_[i].State.load(std::memory_order_acquire)); ++spin) {
      if (spin < 256) {
#if defined(__SSE2__)
        _mm_pause();
#endif
      } else {
        std::this_thread::yield();
      }
    }
  }
  // Asks for the answers of the strokes a few places after the head.
  void PrefetchSlot(int64_t k) const {
#if defined(__SSE2__)
    _mm_prefetch(reinterpret_cast<const char*>(&slots_[Index(k)]), _MM_HINT_T0);
#else
    (void)k;
#endif
  }
  static bool Overlap(const TLaidStroke& a, const TLaidStroke& b) {
    return a.Left < b.Left + b.Side && b.Left < a.Left + a.Side && a.Top < b.Top + b.Side && b.Top < a.Top + a.Side;
  }
  void Prepare();
  void Darken(const Bitmap24& guide, int edgeStrength);
  bool Aborted();

  Bitmap24& src_;
  Bitmap24& dst_;
  const TStrokePolicy& policy_;
  const TEffectParameters& params_;
  RenderHost& host_;
  TRandomStrokeProbe* probe_;
  int w_ = 0, h_ = 0;
  int s_ = 0, halfW_ = 0, halfH_ = 0;
  int threshold_ = 0;
  Bitmap24 brush_;  // the picture the tips are made from
  Bitmap24 tip_, patch_, work_;
  std::shared_ptr<const TTip> current_;
  int64_t factor_ = 0;
  TStrokeReader reader_{};  // set once the pictures are
  // Per pixel, whether its red differs from the canvas's enough for a position.
  std::vector<uint64_t> qualify_;
  size_t qualifyWords_ = 0;
  bool redoEvery_ = false;
  // Strokes laid ahead at all: otherwise each is worked out and painted at
  // once, with no map, ring or worker.
  bool ahead_ = false;
#if defined(__x86_64__)
  const bool avx2_ = resample_rows::HasAvx2();
#endif
  // Strokes laid ahead: positions found, worked out by the workers, then
  // committed in their order by the painting thread. Strokes [committed_,
  // laid_) are pending; a cell of the grid holds one more than the number of
  // the last stroke laid over it.
  static constexpr size_t RingSize = 256;
  std::unique_ptr<TLaidStroke[]> strokes_{new TLaidStroke[RingSize]};
  std::unique_ptr<TStrokeSlot[]> slots_{new TStrokeSlot[RingSize]};
  std::unique_ptr<TStrokeNotes[]> notes_{new TStrokeNotes[RingSize]};
  // The tips of the strokes in the ring, each with the first stroke laid with it.
  std::deque<std::pair<int64_t, std::shared_ptr<const TTip>>> tips_;
  // Each on a line of its own: the workers claim through nextClaim_ while
  // the painting thread publishes laid_; what the painting thread changes
  // at every stroke shares no line with what the workers read.
  alignas(64) std::atomic<int64_t> laid_{0};
  alignas(64) std::atomic<int64_t> nextClaim_{0};
  alignas(64) int64_t committed_ = 0;
  int64_t laidCount_ = 0;  // laid_ as the painting thread keeps it
  int64_t window_ = 1;
  std::vector<uint32_t> grid_;
  int gridWidth_ = 0;
  // The generator's seed where the last position search ended, and past
  // the tries whose places it asked for ahead.
  uint32_t searchEnd_ = 0, aheadSeed_ = 0;
  alignas(64) std::atomic<bool> stop_{false};
  alignas(64) std::atomic<int> sleepers_{0};
  std::atomic<uint32_t> wake_{0};
  std::unique_ptr<tbb::task_group> workers_;
  struct TWorkerBody {
    TStrokePainter* Painter;
    char Start = 0, End = 0;
    void operator()() const {
      parallel_detail::MarkAcquire(&Start);
      {
        const parallel_detail::BodyScope scope;
        Painter->Work();
      }
      parallel_detail::MarkRelease(&End);
    }
  } workerBody_{this};
};

constexpr int64_t LookaheadPixels = 4'000'000;

// A tip as strokes use it, from its picture, for pictures whose rows lie
// stride bytes apart; inBlock: its spans' last chunks moved back into the
// block (for the workers; the one-thread painter reads past it).
std::shared_ptr<const TTip> MakeTip(const Bitmap24& picture, ptrdiff_t stride, bool inBlock) {
  // Not make_shared: the count, which the painting thread changes at every
  // stroke, would share a cache line with what the workers read.
  std::shared_ptr<TTip> tip(new TTip);
  const int s = picture.Width();
  tip->Side = s;
  const bool odd = s % 2 != 0;
  const auto piece = [s](int i) { return i == 0 ? 0 : i < s - 1 ? 1 : 2; };
  // Room before the first run's values for a chunk moved back.
  tip->Alpha.assign(16, 0);
  for (int j = 0; j < picture.Height(); ++j) {
    const uint8_t* row = picture.Row(j);
    for (int i = 0; i < s; ++i)
      if (row[3 * i + 2] < InkLimit)
        tip->Inks.push_back({static_cast<int16_t>(i), static_cast<int16_t>(j), row[3 * i + 2],
                             i > 0 && i < s - 1 && j > 0 && j < picture.Height() - 1,
                             static_cast<int32_t>(j * stride + 3 * i),
                             static_cast<int32_t>((odd ? std::max(j - 1, 0) : j) * stride + 3 * (odd ? std::max(i - 1, 0) : i))});
    for (int i = 0; i < s;) {
      if (row[3 * i + 2] >= InkLimit) {
        ++i;
        continue;
      }
      int e = i + 1;
      while (e < s && row[3 * e + 2] < InkLimit && piece(e) == piece(i) && e - i < 256) ++e;
      const int readRow = odd ? std::max(j - 1, 0) : j, readColumn = odd ? std::max(i - 1, 0) : i;
      tip->Runs.push_back({static_cast<int32_t>(j * stride + 3 * i), static_cast<int32_t>(readRow * stride + 3 * readColumn),
                           static_cast<int32_t>(tip->Alpha.size()), static_cast<int16_t>(i), static_cast<int16_t>(e - i),
                           static_cast<int16_t>(j), j > 0 && j < s - 1 && piece(i) == 1});
      for (int k = i; k < e; ++k) tip->Alpha.insert(tip->Alpha.end(), 3, row[3 * k + 2]);
      tip->LongestRun = std::max(tip->LongestRun, e - i);
      i = e;
    }
  }
  // Room for a chunk read past the last run's values.
  tip->Alpha.resize(tip->Alpha.size() + 16, 0);
  tip->ByRuns = tip->Inks.size() >= 8 * tip->Runs.size();
#if defined(__SSE2__)
  if (!tip->Inks.empty()) {
    tip->BySpans = true;
    tip->SpansInBlock = tip->SpansMoved = inBlock;
    for (const TInk& ink : tip->Inks)
      if (ink.I == 0) tip->FirstColumn.push_back(ink);
    for (int j = 0; j < picture.Height(); ++j) {
      const uint8_t* row = picture.Row(j);
      int first = s, last = 0;
      for (int i = 1; i < s; ++i)
        if (row[3 * i + 2] < InkLimit) first = std::min(first, i), last = i;
      if (first > last) continue;
      const int bytes = 3 * (last - first + 1), lastChunk = (bytes - 1) & ~31;
      // The last chunk ends at the block's right edge at the latest, and
      // starts at its left edge at the earliest, for the sums and for the
      // canvas an odd side's patch reads a pixel to the left.
      const int after = 3 * (s - first), before = 3 * first - (odd ? 3 : 0);
      int shift = inBlock ? std::max(0, lastChunk + 32 - after) : 0;
      if (shift > lastChunk + before) {
        // Narrower than a chunk: the workers take it by runs.
        shift = 0;
        tip->SpansInBlock = false;
      }
      const int readRow = odd ? std::max(j - 1, 0) : j, readColumn = odd ? first - 1 : first;
      const int phase = ((lastChunk - shift) % 3 + 3) % 3;
      tip->Spans.push_back({static_cast<int32_t>(j * stride + 3 * first),
                            static_cast<int32_t>(readRow * stride + 3 * readColumn),
                            static_cast<int32_t>(tip->SpanInk.size()), bytes, static_cast<int16_t>(shift),
                            static_cast<int8_t>(phase), static_cast<int8_t>((3 - phase) % 3), static_cast<int16_t>(j),
                            static_cast<int16_t>(first), static_cast<int32_t>(tip->SpanInkCounts.size())});
      int16_t inks = 0;
      for (int i = first; i <= last; ++i) {
        tip->SpanInkCounts.push_back(inks);
        inks = static_cast<int16_t>(inks + (row[3 * i + 2] < InkLimit));
      }
      tip->SpanInkCounts.push_back(inks);
      const size_t base = tip->SpanInk.size();
      tip->SpanInk.resize(base + lastChunk + 32, 0);
      tip->SpanInterior.resize(base + lastChunk + 32, 0);
      tip->SpanAlpha.resize(base + lastChunk + 32, 0);
      const bool innerRow = j > 0 && j < picture.Height() - 1;
      // Byte at of the span has its masks at at, or, in the last chunk, at
      // at + shift (the moved chunk's bytes the chunk before counted are no ink).
      for (int i = first; i <= last; ++i) {
        const uint8_t red = row[3 * i + 2];
        if (red >= InkLimit) continue;
        const uint8_t interior = innerRow && i < s - 1 ? 0xFF : 0;
        for (int at = 3 * (i - first); at < 3 * (i - first + 1); ++at) {
          const size_t k = base + static_cast<size_t>(at < lastChunk ? at : at + shift);
          tip->SpanInk[k] = 0xFF;
          tip->SpanInterior[k] = interior;
          tip->SpanAlpha[k] = red;
        }
      }
    }
    // Room for a cut span's last chunk read past the masks.
    for (std::vector<uint8_t>* masks : {&tip->SpanInk, &tip->SpanInterior, &tip->SpanAlpha}) masks->resize(masks->size() + 32, 0);
  }
#endif
  return tip;
}

// What a decision summed, for tests.
inline void Note(TStrokeBlockSums* sums, const int64_t sum[3], int64_t count, int64_t e0) {
  if (!sums) return;
  for (int c = 0; c < 3; ++c) sums->Sum[c] = sum[c];
  sums->Inks = count;
  sums->OldError = e0;
  sums->NewError = 0;
}

// The workers read only the blocks of the strokes they work out.
TStrokeReader TStrokePainter::Reader() const {
#if defined(__x86_64__)
  const bool avx2 = avx2_;
#else
  const bool avx2 = false;
#endif
  return {src_.Row(0), dst_.Row(0), dst_.Stride(), w_, h_, factor_, ahead_, avx2};
}

std::shared_ptr<const TTip> TStrokePainter::BuildTip() const { return MakeTip(tip_, dst_.Stride(), ahead_); }

// A fresh tip: a random tile (or the custom brush, or the pastel stamp)
// resampled to the side, turned at random, its centre drawn one pixel
// smaller over the tip.
void TStrokePainter::NewTip() {
  if (policy_.PastelStamp) {
    StretchBilinear15(brush_, tip_);
  } else {
    const Bitmap24* custom = params_.UseCustomBrush ? host_.BuiltInPicture("CustomBrush") : nullptr;
    if (custom && !custom->Empty()) {
      brush_ = *custom;
    } else {
      const int i = Random(TileCount);
      brush_.SetSize(TileSide, TileSide);
      brush_.Fill(clWhite);
      if (const Bitmap24* sheet = host_.BuiltInPicture("Form1ImageList2"))
        ExtractBrushTile(*sheet, brush_, TileSide, TileSide, i % 5, i / 5);
    }
    StretchBilinear(brush_, tip_);
  }
  RotateBitmap(tip_, patch_, Random(360), host_);
  const int ox = (patch_.Width() - s_) / 2, oy = (patch_.Height() - s_) / 2;
  CopyRect(tip_, {0, 0, s_ - 1, s_ - 1}, patch_, {ox, oy, ox + s_, oy + s_});
  patch_.SetSize(s_, s_);
  current_ = BuildTip();
}

bool TStrokePainter::Aborted() {
  if (!host_.AbortRendering()) return false;
  Commit();
  host_.ShowProgress(101, 100, 1, 1);
  if (policy_.ClearBusyOnAbort) host_.SetBusy(false);
  return true;
}

// Draws positions until one differs from the canvas enough in red. A long
// fruitless search looks at the whole picture once: where no pixel
// qualifies, none ever will (only strokes change the canvas, and a stroke
// needs a position), so the stages end. A position under a stroke laid
// ahead waits for the strokes before it to be committed.
bool TStrokePainter::FindPosition(int& x, int& y, bool& stop) {
  const int64_t patience = std::max<int64_t>(4 * static_cast<int64_t>(w_) * h_, 4096);
  int64_t failed = 0;
  bool scanned = false;
  // The draws do not depend on the picture: the places of the next few
  // tries are known, and their words of the map are asked for ahead. A
  // stroke takes only a few tries, so the asking runs on from the last
  // search unless something else drew from the generator in between.
  constexpr int TriesAhead = 8;
  uint32_t ahead = aheadSeed_;
  if (ahead_ && RandSeed != searchEnd_) {
    ahead = RandSeed;
    for (int i = 0; i < TriesAhead; ++i) PrefetchTry(ahead);
  }
  struct TSearchEnd {
    TStrokePainter& painter;
    const uint32_t& ahead;
    ~TSearchEnd() {
      painter.searchEnd_ = RandSeed;
      painter.aheadSeed_ = ahead;
    }
  } searchEnd{*this, ahead};
  for (;;) {
    x = Random(w_);
    y = Random(h_);
    if (ahead_) PrefetchTry(ahead);
    if (ahead_)
      if (const int64_t k = Pending(x, y); k >= 0) {
        if (probe_) ++probe_->Waits;
        CommitUpTo(k);
      }
    if (Qualifies(x, y)) return true;
    ++failed;
    if ((failed & 0xFFFF) == 0) {
      host_.ProcessMessages();
      if (host_.AbortRendering()) return false;
    }
    if (!scanned && failed >= patience) {
      scanned = true;
      if (probe_) ++probe_->Scans;
      Commit();
      if (!AnyQualifies()) {
        stop = true;
        if (probe_) probe_->NoPosition = true;
        return false;
      }
    }
  }
}

TDecision TStrokePainter::Decide(const TTip& tip, int left, int top, int64_t base) const {
  return reader_.Decide(tip, left, top, base);
}

TDecision TStrokeReader::Decide(const TTip& tip, int left, int top, int64_t base, TStrokeBlockSums* sums) const {
  const int s = tip.Side;
  if (left >= 1 && top >= 1 && left + s - 1 <= Width - 2 && top + s - 1 <= Height - 2)
    return DecideInside(tip, left, top, base, sums);
  return DecideOverAnEdge(tip, left, top, base, sums);
}

// Whether a stroke wholly inside the picture is kept, and its colour. It
// reads the canvas only in its block; one whose new error has reached the
// limit is dropped without finishing the sum.
TDecision TStrokeReader::DecideInside(const TTip& tip, int left, int top, int64_t base, TStrokeBlockSums* sums) const {
  TDecision d;
  const uint8_t* sp = SrcAt(left, top);
  const uint8_t* dp = DstAt(left, top);
  int64_t sum[3] = {0, 0, 0}, e0 = 0;
#if defined(__SSE2__)
  // The chunks of a tip below 12 pixels read past the block, where the
  // painting thread may be writing while strokes are laid ahead.
  if (tip.BySpans && (tip.SpansInBlock || (!InBlock && Width >= 11))) return DecideBySpans(tip, sp, dp, base, sums);
#endif
  if (tip.ByRuns) {
    for (const TRun& run : tip.Runs) SumsAndSad(sp + run.Offset, dp + run.Offset, 3 * run.Length, sum, e0);
  } else {
    for (const TInk& ink : tip.Inks) {
      const uint8_t* p = sp + ink.Offset;
      const uint8_t* q = dp + ink.Offset;
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
      e0 += Diff3(p, q);
    }
  }
  const int64_t count = static_cast<int64_t>(tip.Inks.size());
  Note(sums, sum, count, e0);
  for (int c = 0; c < 3; ++c) d.Mean[c] = count ? static_cast<int>(sum[c] / count) : 0;
  const int64_t limit = Limit(e0, base, sums);
  // An even tip without inks was always kept; an odd one by the rule.
  if (tip.Runs.empty()) {
    d.Accepted = tip.Side % 2 == 0 || 0 < limit;
    return d;
  }
  if (!tip.ByRuns) {
    int64_t e1 = 0;
    const size_t total = tip.Inks.size();
    for (size_t k = 0; k < total;) {
      for (const size_t end = std::min(total, k + 64); k < end; ++k) {
        const TInk& ink = tip.Inks[k];
        const uint8_t* p = sp + ink.Offset;
        const uint8_t* q = dp + ink.ReadOffset;
        if (ink.Interior) {
          const uint8_t out[3] = {Blend(q[0], ink.Red, d.Mean[0]), Blend(q[1], ink.Red, d.Mean[1]),
                                  Blend(q[2], ink.Red, d.Mean[2])};
          e1 += Diff3(p, out);
        } else {
          e1 += Diff3(p, q);
        }
      }
      if (e1 >= limit) return d;
    }
    if (sums) sums->NewError = e1;
    d.Accepted = true;
    return d;
  }
  uint8_t mean[3 * 256];
  FillPattern(mean, 3 * tip.LongestRun, d.Mean);
  const uint8_t* alpha = tip.Alpha.data();
  int64_t e1 = 0;
  for (const TRun& run : tip.Runs) {
    const int n = 3 * run.Length;
    const uint8_t* p = sp + run.Offset;
    const uint8_t* q = dp + run.ReadOffset;
    e1 += run.Interior ? BlendSad(p, q, alpha + run.Alpha, mean, n) : SumOfAbsoluteDifferences(p, q, static_cast<size_t>(n));
    if (e1 >= limit) return d;
  }
  if (sums) sums->NewError = e1;
  d.Accepted = true;
  return d;
}

#if defined(__SSE2__)
// DecideInside a span at a time. A tip's chunks stay in its block where it
// is 12 pixels or more; a smaller one's read up to 31 bytes past a span:
// the block ends a pixel before the last column and a row before the last
// row, and that row is wider than that, so they stay in the pictures.
TDecision TStrokeReader::DecideBySpans(const TTip& tip, const uint8_t* sp, const uint8_t* dp, int64_t base,
                                       TStrokeBlockSums* sums) const {
  TDecision d;
  int64_t sum[3] = {0, 0, 0}, e0 = 0;
  for (const TInk& ink : tip.FirstColumn) {
    const uint8_t* p = sp + ink.Offset;
    sum[0] += p[0];
    sum[1] += p[1];
    sum[2] += p[2];
    e0 += Diff3(p, dp + ink.Offset);
  }
#if defined(__x86_64__)
  if (Avx2 && tip.SpansMoved)
    SpanSumsAndSad32<true>(tip.Spans.data(), tip.Spans.size(), tip.SpanInk.data(), sp, dp, sum, e0);
  else if (Avx2)
    SpanSumsAndSad32<false>(tip.Spans.data(), tip.Spans.size(), tip.SpanInk.data(), sp, dp, sum, e0);
  else
#endif
    SpanSumsAndSad16(tip.Spans.data(), tip.Spans.size(), tip.SpanInk.data(), sp, dp, sum, e0);
  const int64_t count = static_cast<int64_t>(tip.Inks.size());
  Note(sums, sum, count, e0);
  for (int c = 0; c < 3; ++c) d.Mean[c] = static_cast<int>(sum[c] / count);
  const int64_t limit = Limit(e0, base, sums);
  // Column 0 is the ring: it never blends.
  int64_t e1 = 0;
  for (const TInk& ink : tip.FirstColumn) e1 += Diff3(sp + ink.Offset, dp + ink.ReadOffset);
  if (e1 >= limit) return d;
  alignas(32) uint8_t pattern[96];
  FillPattern(pattern, 96, d.Mean);
#if defined(__x86_64__)
  if (Avx2) {
    if (tip.SpansMoved)
      SpanBlendSad32<true>(tip, sp, dp, pattern, limit, e1);
    else
      SpanBlendSad32<false>(tip, sp, dp, pattern, limit, e1);
    if (sums) sums->NewError = e1;
    d.Accepted = e1 < limit;
    return d;
  }
#endif
  const __m128i mean[3] = {_mm_load_si128(reinterpret_cast<const __m128i*>(pattern)),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16)),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 32))};
  const uint8_t* ink = tip.SpanInk.data();
  const uint8_t* interior = tip.SpanInterior.data();
  const uint8_t* alpha = tip.SpanAlpha.data();
  for (const TSpan& span : tip.Spans) {
    const int last = LastChunk(span), at = last - span.Shift;
    const uint8_t* p = sp + span.Offset;
    const uint8_t* q = dp + span.ReadOffset;
    const size_t m = static_cast<size_t>(span.Masks);
    e1 += MaskedBlendSad(p, q, ink + m, interior + m, alpha + m, mean, last);
    e1 += MaskedBlendSad(p + at, q + at, ink + m + last, interior + m + last, alpha + m + last, mean, 32, span.Phase);
    if (e1 >= limit) return d;
  }
  if (sums) sums->NewError = e1;
  d.Accepted = true;
  return d;
}
#endif

// The same over an edge: only the inks strictly inside the picture count,
// and an odd side's patch takes the nearest canvas pixel where its block
// pixel lies off the canvas. For an ink strictly inside, that pixel is the
// one the patch holds in the picture (the nearest is itself), so the runs,
// cut to the columns and rows strictly inside, read as inside the picture.
TDecision TStrokeReader::DecideOverAnEdge(const TTip& tip, int left, int top, int64_t base, TStrokeBlockSums* sums) const {
  TDecision d;
  const int s = tip.Side;
  const bool odd = s % 2 != 0;
  // Tip columns [i0, i1) and rows [j0, j1) lie strictly inside.
  const int i0 = std::max(0, 1 - left), i1 = std::min(s, Width - 1 - left);
  const int j0 = std::max(0, 1 - top), j1 = std::min(s, Height - 1 - top);
#if defined(__x86_64__)
  if (Avx2 && !InBlock && tip.BySpans && !tip.SpansMoved && Width >= 11) {
    // Column 0 ink by ink, as inside.
    const bool firstColumn = i0 == 0 && i1 > 0;
    const auto firstInks = [&](auto&& f) {
      if (firstColumn)
        for (const TInk& ink : tip.FirstColumn)
          if (ink.J >= j0 && ink.J < j1) f(SrcAt(left, top + ink.J), DstAt(left, top + ink.J), DstAt(left, top + (odd ? std::max(ink.J - 1, 0) : ink.J)));
    };
    int64_t sum[3] = {0, 0, 0}, e0 = 0, count = 0;
    firstInks([&](const uint8_t* p, const uint8_t* q, const uint8_t*) {
      for (int c = 0; c < 3; ++c) sum[c] += p[c];
      e0 += Diff3(p, q);
      ++count;
    });
    const TSpanCut cut{Src, Dst, Stride, left, top, i0, i1, j0, j1, odd};
    CutSpanSumsAndSad32(tip, cut, sum, e0, count);
    Note(sums, sum, count, e0);
    for (int c = 0; c < 3; ++c) d.Mean[c] = count ? static_cast<int>(sum[c] / count) : 0;
    const int64_t limit = Limit(e0, base, sums);
    int64_t e1 = 0;
    firstInks([&](const uint8_t* p, const uint8_t*, const uint8_t* r) { e1 += Diff3(p, r); });
    if (e1 < limit) {
      alignas(32) uint8_t pattern[96];
      FillPattern(pattern, 96, d.Mean);
      CutSpanBlendSad32(tip, cut, pattern, limit, e1);
    }
    if (sums) sums->NewError = e1;
    d.Accepted = e1 < limit;
    return d;
  }
#endif
  // The block's columns in the picture, the only ones read while strokes
  // are laid ahead; the one-thread painter reads a chunk past a piece's
  // end: the pieces lie in rows above the last, which is wide enough.
  const int x0 = std::max(left, 0), x1 = std::min(left + s, Width);
  struct TPiece {
    const uint8_t* P;  // the source at the first ink
    const uint8_t* Q;  // the canvas there
    const uint8_t* R;  // the canvas pixel the patch holds there
    const uint8_t* Alpha;
    int Bytes;
    bool Interior;
    int Before, ReadBefore, After;  // bytes of the block before P and R, and after both
  };
  // The runs' pieces strictly inside, each found once for both sums.
  const auto eachPiece = [&](auto&& f) {
    for (const TRun& run : tip.Runs) {
      if (run.Row < j0 || run.Row >= j1) continue;
      const int from = std::max<int>(run.Column, i0), to = std::min<int>(run.Column + run.Length, i1);
      if (from >= to) continue;
      const int x = left + from, y = top + run.Row;
      const int readX = odd ? left + std::max(from - 1, 0) : x, readY = odd ? top + std::max(run.Row - 1, 0) : y;
      if (!f(TPiece{SrcAt(x, y), DstAt(x, y), DstAt(readX, readY), tip.Alpha.data() + run.Alpha + 3 * (from - run.Column),
                    3 * (to - from), run.Interior, 3 * (x - x0), 3 * (readX - x0), 3 * (x1 - (left + to))}))
        return;
    }
  };
  int64_t sum[3] = {0, 0, 0}, count = 0, e0 = 0;
  uint8_t mean[3 * 256 + 18];
  int64_t e1 = 0;
  const auto sumUp = [&](auto within) {
    eachPiece([&](const TPiece& piece) {
#if defined(__SSE2__)
      SumsAndSadWithin(piece.P, piece.Q, piece.Bytes, within(piece.Before, piece.After), sum, e0);
#else
      (void)within;
      SumsAndSad(piece.P, piece.Q, piece.Bytes, sum, e0);
#endif
      count += piece.Bytes / 3;
      return true;
    });
    Note(sums, sum, count, e0);
    for (int c = 0; c < 3; ++c) d.Mean[c] = count ? static_cast<int>(sum[c] / count) : 0;
    const int64_t limit = Limit(e0, base, sums);
    FillPattern(mean, 3 * tip.LongestRun + 18, d.Mean);
    // The new error only grows: once at the limit, the stroke is dropped.
    eachPiece([&](const TPiece& piece) {
#if defined(__SSE2__)
      const auto room = within(std::min(piece.Before, piece.ReadBefore), piece.After);
      e1 += piece.Interior ? BlendSadWithin(piece.P, piece.R, piece.Alpha, mean, piece.Bytes, room)
                           : SadWithin(piece.P, piece.R, piece.Bytes, room);
#else
      e1 += piece.Interior ? BlendSad(piece.P, piece.R, piece.Alpha, mean, piece.Bytes)
                           : SumOfAbsoluteDifferences(piece.P, piece.R, static_cast<size_t>(piece.Bytes));
#endif
      return e1 < limit;
    });
    d.Accepted = e1 < limit;
  };
  if (Width >= 6 && !InBlock)
    sumUp([](int, int) { return TChunkPastTheEnd{}; });
  else
    sumUp([](int before, int after) { return TRoom{before, after}; });
  if (sums) sums->NewError = e1;
  return d;
}

// Paints a kept stroke. An even side copies the block unscaled, so only
// the interior inks change. An odd side stretches the block of 2 * half
// pixels over the whole patch: patch pixel d takes block pixel d - 1 (0
// takes 0) on both axes, and over an edge a patch pixel whose block pixel
// lies off the canvas takes the nearest canvas pixel (the patch pixel that
// lands on row 0 or column 0 has its block pixel just outside).
void TStrokePainter::Write(const TTip& tip, int left, int top, const int m[3]) {
  const int s = tip.Side;
  uint8_t mean[3 * 256];
  FillPattern(mean, 3 * tip.LongestRun, m);
  const bool inside = left >= 1 && top >= 1 && left + s - 1 <= w_ - 2 && top + s - 1 <= h_ - 2;
  if (s % 2 == 0 && inside) {
    uint8_t* corner = dst_.Row(top) + 3 * static_cast<ptrdiff_t>(left);
    for (const TRun& run : tip.Runs)
      if (run.Interior) BlendInPlace(corner + run.Offset, tip.Alpha.data() + run.Alpha, mean, 3 * run.Length);
  } else if (s % 2 == 0) {
    // The interior runs cut to the picture.
    for (const TRun& run : tip.Runs) {
      const int y = top + run.Row;
      if (!run.Interior || y < 0 || y >= h_) continue;
      const int from = std::max<int>(run.Column, -left), to = std::min<int>(run.Column + run.Length, w_ - left);
      if (from >= to) continue;
      BlendInPlace(dst_.Row(y) + 3 * static_cast<ptrdiff_t>(left + from), tip.Alpha.data() + run.Alpha + 3 * (from - run.Column),
                   mean, 3 * (to - from));
    }
  } else {
    work_.SetSize(s, s);
    for (int j = 0; j < s; ++j) {
      uint8_t* to = work_.Row(j);
      if (inside) {
        const uint8_t* from = dst_.Row(top + std::max(j - 1, 0)) + 3 * static_cast<ptrdiff_t>(left);
        std::copy(from, from + 3, to);
        std::copy(from, from + 3 * (s - 1), to + 3);
        continue;
      }
      // Patch pixel i takes column left + max(i - 1, 0), clamped: the
      // columns on the canvas in one copy, the nearest edge pixel beyond.
      const uint8_t* from = dst_.Row(std::clamp(top + std::max(j - 1, 0), 0, h_ - 1));
      const auto take = [&](int i) {
        const uint8_t* p = from + 3 * std::clamp(left + std::max(i - 1, 0), 0, w_ - 1);
        to[3 * i] = p[0];
        to[3 * i + 1] = p[1];
        to[3 * i + 2] = p[2];
      };
      // Patch pixels [i0, i1) read columns left + i - 1 inside the canvas.
      const int i0 = std::clamp(1 - left, 1, s), i1 = std::clamp(w_ + 1 - left, i0, s);
      for (int i = 0; i < i0; ++i) take(i);
      if (i1 > i0)
        std::memcpy(to + 3 * i0, from + 3 * static_cast<ptrdiff_t>(left + i0 - 1), 3 * static_cast<size_t>(i1 - i0));
      for (int i = i1; i < s; ++i) take(i);
    }
    // The runs' offsets are in the pictures' rows; the patch's are its own.
    for (const TRun& run : tip.Runs)
      if (run.Interior)
        BlendInPlace(work_.Row(run.Row) + 3 * run.Column, tip.Alpha.data() + run.Alpha, mean, 3 * run.Length);
    Draw(dst_, left, top, work_);
  }
  if (ahead_) Requalify(left, top, s);
}

bool TStrokePainter::AnyQualifies() const {
  if (ahead_) return std::any_of(qualify_.begin(), qualify_.end(), [](uint64_t word) { return word != 0; });
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (Qualifies(x, y)) return true;
  return false;
}

// A stroke worked out and painted at once.
void TStrokePainter::Paint(int x, int y, int64_t base) {
  const TTip& tip = *current_;
  const int left = x - halfW_, top = y - halfH_;
  const TDecision d = Decide(tip, left, top, base);
  if (d.Accepted) {
    Write(tip, left, top, d.Mean);
    if (probe_) ++probe_->Accepted;
  }
  if (probe_) ++probe_->Strokes;
}

// The map's bits of a block, built a word at a time.
void TStrokePainter::Requalify(int left, int top, int side) {
  const int x0 = std::max(left, 0), x1 = std::min(left + side, w_);
  const int y0 = std::max(top, 0), y1 = std::min(top + side, h_);
  if (x0 >= x1) return;
  const int threshold = threshold_;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* a = src_.Row(y);
    const uint8_t* b = dst_.Row(y);
    uint64_t* words = qualify_.data() + static_cast<size_t>(y) * qualifyWords_;
    for (int word = x0 >> 6; word <= (x1 - 1) >> 6; ++word) {
      const int from = std::max(x0, word << 6), to = std::min(x1, (word << 6) + 64);
      uint64_t bits = 0;
      int x = from;
#if defined(__x86_64__)
      if (avx2_ && threshold >= 0 && threshold <= 255) {
        const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
        for (; x + 16 <= to; x += 16)
          bits |= static_cast<uint64_t>(QualifyBits16(a + 3 * x, b + 3 * x, limit)) << (x & 63);
      }
#endif
      for (; x < to; ++x)
        bits |= static_cast<uint64_t>(std::abs(a[3 * x + 2] - b[3 * x + 2]) >= threshold) << (x & 63);
      const int n = to - from;
      const uint64_t mask = (n == 64 ? ~uint64_t{0} : ((uint64_t{1} << n) - 1)) << (from & 63);
      words[word] = (words[word] & ~mask) | bits;
    }
  }
}

// A stroke at a position found: laid ahead, for a worker to work out.
void TStrokePainter::Lay(int x, int y, int64_t base) {
  if (!ahead_) {
    Paint(x, y, base);
    return;
  }
  const int64_t k = laidCount_;
  if (k - committed_ >= window_) CommitHead();
  TLaidStroke& p = Stroke(k);
  TStrokeSlot& slot = Slot(k);
  // Of a committed stroke, only one shared with its worker can still be read.
  WaitUnread(Index(k));
  Notes(k) = {redoEvery_, false};
  if (tips_.empty() || tips_.back().second != current_) tips_.emplace_back(k, current_);
  // A tip is let go once every slot its strokes had is laid again: a slot
  // is laid only when no worker reads it.
  while (tips_.size() > 1 && tips_[1].first + static_cast<int64_t>(RingSize) <= k) tips_.pop_front();
  p.Tip = current_.get();
  p.Side = p.Tip->Side;
  p.Left = x - halfW_;
  p.Top = y - halfH_;
  p.Base = base;
  slot.State.store(Laid, std::memory_order_release);
  laidCount_ = k + 1;
  laid_.store(k + 1, std::memory_order_release);
  // Every few strokes, sleeping workers are woken when strokes wait for
  // them. A plain look, not an exchange that would stall this thread at
  // every one: a worker that fell asleep just before it, unseen, is seen at
  // the next, and meanwhile this thread, which never waits for a stroke no
  // worker has claimed, only goes without its help.
  if ((k & 15) == 0) {
    if (sleepers_.load(std::memory_order_relaxed) > 0 && k + 1 - nextClaim_.load(std::memory_order_relaxed) >= 8) {
      wake_.fetch_add(1, std::memory_order_seq_cst);
      wake_.notify_all();
    }
  }
  const int s = p.Side;
  const int x0 = std::max(p.Left, 0) >> GridShift, x1 = (std::min(p.Left + s, w_) - 1) >> GridShift;
  const int y0 = std::max(p.Top, 0) >> GridShift, y1 = (std::min(p.Top + s, h_) - 1) >> GridShift;
  for (int gy = y0; gy <= y1; ++gy)
    for (int gx = x0; gx <= x1; ++gx) grid_[static_cast<size_t>(gy) * gridWidth_ + gx] = static_cast<uint32_t>(k + 1);
  // The strokes worked out are committed in runs: a stroke a worker has
  // just decided sits on a line that worker still holds.
  if (window_ == 1) CommitHead();
  else if ((k & 31) == 31) CommitReady();
}

// The last pending stroke whose block holds the pixel and that may still
// paint it, or -1: the pixel is then as the one-thread loop would read it.
int64_t TStrokePainter::Pending(int x, int y) {
  if (grid_[static_cast<size_t>(y >> GridShift) * gridWidth_ + (x >> GridShift)] <= committed_) return -1;
  for (int64_t k = laidCount_ - 1; k >= committed_; --k) {
    const TLaidStroke& p = Stroke(k);
    if (x >= p.Left && x < p.Left + p.Side && y >= p.Top && y < p.Top + p.Side && !Dropped(k, 0)) return k;
  }
  return -1;
}

// Whether pending stroke k is dropped for good: worked out and dropped, and
// every earlier pending stroke over its block dropped for good too, so that
// it read what it will read when its turn comes. Deep chains count as not.
bool TStrokePainter::Dropped(int64_t k, int depth) {
  TStrokeNotes& notes = Notes(k);
  if (notes.Dropped) return true;
  if (notes.Stale || depth > 8 || Slot(k).State.load(std::memory_order_acquire) != Decided || Slot(k).Result.Accepted)
    return false;
  for (int64_t i = committed_; i < k; ++i)
    if (Overlap(Stroke(i), Stroke(k)) && !Dropped(i, depth + 1)) return false;
  notes.Dropped = true;
  return true;
}

void TStrokePainter::CommitUpTo(int64_t last) {
  while (committed_ <= last) CommitHead();
}

// Commits the strokes whose answers are in. Each answer is a line a worker
// wrote: those of the next few are asked for while one is committed.
void TStrokePainter::CommitReady() {
  constexpr int SlotsAhead = 6;
  for (int i = 1; i <= SlotsAhead; ++i) PrefetchSlot(committed_ + i);
  while (committed_ < laidCount_) {
    const int state = Slot(committed_).State.load(std::memory_order_acquire);
    if (state != Decided && state != Withdrawn) return;
    PrefetchSlot(committed_ + SlotsAhead + 1);
    CommitHead();
  }
}

// Commits the oldest pending stroke. Every stroke before it is committed, so
// worked out now it reads what the one-thread loop read. The painting
// thread never waits for a worker's answer: it works the stroke out itself
// when none is there. A kept stroke writes its block once no worker reads
// there; a later pending stroke over that block is withdrawn from the
// workers or marked to be worked out again.
void TStrokePainter::CommitHead() {
  const TLaidStroke& p = Stroke(committed_);
  TStrokeSlot& slot = Slot(committed_);
  TDecision d;
  // A look before the exchange: a stroke worked out needs no line of its own.
  int state = slot.State.load(std::memory_order_acquire);
  bool take = state == Laid && slot.State.compare_exchange_strong(state, Taken, std::memory_order_acquire);
  // While a worker works the head out, this thread works out the next
  // stroke no worker has claimed, as a worker would; a worker the machine
  // has put aside is not waited for long.
  for (int spin = 0, helped = 0; !take && state == Claimed && spin < 256 && helped < 4; ++spin) {
    if (DecideNextLaid()) {
      ++helped;
    } else {
#if defined(__SSE2__)
      _mm_pause();
#endif
    }
    state = slot.State.load(std::memory_order_acquire);
  }
  if (take || (state == Claimed && slot.State.compare_exchange_strong(state, Shared, std::memory_order_acquire))) {
    d = Decide(*p.Tip, p.Left, p.Top, p.Base);
  } else if (state == Withdrawn) {
    d = Decide(*p.Tip, p.Left, p.Top, p.Base);
    if (probe_) ++probe_->Redone;
  } else {
    d = slot.Result;
    if (probe_) ++probe_->Ahead;
    if (Notes(committed_).Stale) {
      d = Decide(*p.Tip, p.Left, p.Top, p.Base);
      if (probe_) ++probe_->Redone;
    }
  }
  if (d.Accepted) {
    // No worker starts on a block the stroke changes; then those reading
    // one are let finish.
    for (int64_t k = committed_ + 1; k < laidCount_; ++k) {
      if (!Overlap(p, Stroke(k))) continue;
      int expected = Laid;
      if (!Slot(k).State.compare_exchange_strong(expected, Withdrawn, std::memory_order_acquire)) Notes(k).Stale = true;
    }
    for (size_t k = 0; k < RingSize; ++k) {
      const TLaidStroke& q = strokes_[k];
      if (!q.Tip || (&q != &p && !Overlap(p, q))) continue;
      WaitUnread(k);
    }
    Write(*p.Tip, p.Left, p.Top, d.Mean);
    if (probe_) ++probe_->Accepted;
  }
  if (probe_) ++probe_->Strokes;
  ++committed_;
}

// Claims the next stroke laid that no worker has claimed, and works it out
// as a worker does; false when there is none.
bool TStrokePainter::DecideNextLaid() {
  int64_t k = nextClaim_.load(std::memory_order_relaxed);
  if (k >= laidCount_ || !nextClaim_.compare_exchange_strong(k, k + 1, std::memory_order_relaxed)) return false;
  TStrokeSlot& slot = Slot(k);
  int expected = Laid;
  if (!slot.State.compare_exchange_strong(expected, Claimed, std::memory_order_acquire)) return false;
  const TLaidStroke& p = Stroke(k);
  slot.Result = Decide(*p.Tip, p.Left, p.Top, p.Base);
  slot.State.store(Decided, std::memory_order_release);
  return true;
}

// A worker: claims laid strokes in their order and works them out on the
// canvas as committed so far; sleeps when none is laid.
void TStrokePainter::Work() {
  int idle = 0;
  while (!stop_.load(std::memory_order_acquire)) {
    int64_t k = nextClaim_.load(std::memory_order_relaxed);
    const int64_t laid = laid_.load(std::memory_order_acquire);
    if (k >= laid) {
      // Spin, then give the processor away for a while, then sleep: a wake
      // costs the painting thread a system call, so it should seldom need one.
      if (++idle < 1000) {
#if defined(__SSE2__)
        _mm_pause();
#endif
        continue;
      }
      if (idle < 4000) {
        std::this_thread::yield();
        continue;
      }
      const uint32_t ticket = wake_.load(std::memory_order_seq_cst);
      sleepers_.fetch_add(1, std::memory_order_seq_cst);
      if (laid_.load(std::memory_order_seq_cst) == laid && !stop_.load(std::memory_order_seq_cst)) wake_.wait(ticket);
      sleepers_.fetch_sub(1, std::memory_order_seq_cst);
      idle = 0;
      continue;
    }
    idle = 0;
    // A long queue is taken a few strokes at a time, so that the workers
    // meet less often on the counter.
    const int64_t n = std::clamp<int64_t>((laid - k) / 8, 1, 4);
    if (!nextClaim_.compare_exchange_weak(k, k + n, std::memory_order_relaxed)) continue;
    // Each stroke is claimed before the one ahead of it is worked out, so
    // that its rows can be fetched meanwhile.
    const auto claim = [&](int64_t i) {
      int expected = Laid;
      const bool mine = Slot(i).State.compare_exchange_strong(expected, Claimed, std::memory_order_acquire);
      if (mine) {
        const TLaidStroke& p = Stroke(i);
        Prefetch(src_, dst_, p.Left, p.Top, p.Side);
      }
      return mine;
    };
    bool mine = claim(k);
    for (int64_t i = k; i < k + n; ++i) {
      const bool next = i + 1 < k + n && claim(i + 1);
      if (mine) {
        TStrokeSlot& slot = Slot(i);
        const TLaidStroke& p = Stroke(i);
        slot.Result = Decide(*p.Tip, p.Left, p.Top, p.Base);
        // The painting thread may have taken the stroke meanwhile: it then
        // only needs to know that the block is no longer read.
        int expected = Claimed;
        if (!slot.State.compare_exchange_strong(expected, Decided, std::memory_order_release, std::memory_order_relaxed))
          slot.State.store(Released, std::memory_order_release);
      }
      mine = next;
    }
  }
}

// Laying strokes ahead costs a map of the picture, a ring and the workers'
// hand-overs; it pays only where the picture is large (its rows miss the
// caches, and the strokes rarely meet in the ring). The pastel stamp's
// strokes too, now that the workers sum them over whole chunks inside
// their blocks and the painting thread hands them over cheaply.
bool TStrokePainter::ChooseLookahead() const {
  const TStrokeLookahead lookahead = probe_ ? probe_->Lookahead : TStrokeLookahead::Normal;
  if (PictureThreadCount() == 1 || lookahead == TStrokeLookahead::OneAtATime || parallel_detail::InsideParallelBody())
    return false;
  if (lookahead != TStrokeLookahead::Normal) return true;
  return static_cast<int64_t>(w_) * h_ >= LookaheadPixels;
}

void TStrokePainter::StartWorkers() {
  const TStrokeLookahead lookahead = probe_ ? probe_->Lookahead : TStrokeLookahead::Normal;
  redoEvery_ = lookahead == TStrokeLookahead::RedoEvery;
  const int threads = PictureThreadCount();
  if (!ahead_) return;
  window_ = static_cast<int64_t>(RingSize);
  stop_.store(false);
  workers_ = std::make_unique<tbb::task_group>();
  // What this thread did before happens before the workers, and they
  // happen before what it does after StopWorkers: oneTBB's own hand-over is
  // not seen by ThreadSanitizer (as in parallel.h). oneTBB copies only a
  // reference to the body, which stays here.
  parallel_detail::MarkRelease(&workerBody_.Start);
  parallel_detail::PictureArena().execute([&] {
    for (int i = 0; i + 1 < threads; ++i) workers_->run(std::cref(workerBody_));
  });
}

void TStrokePainter::StopWorkers() {
  if (!workers_) return;
  stop_.store(true, std::memory_order_seq_cst);
  wake_.fetch_add(1, std::memory_order_seq_cst);
  wake_.notify_all();
  // A worker oneTBB has not started yet starts here and ends at once.
  parallel_detail::PictureArena().execute([&] { workers_->wait(); });
  parallel_detail::MarkAcquire(&workerBody_.End);
  workers_.reset();
}

// Which pixels can be chosen on the blank canvas.
void TStrokePainter::Prepare() {
  qualifyWords_ = (static_cast<size_t>(w_) + 63) / 64;
  qualify_.assign(qualifyWords_ * static_cast<size_t>(h_), 0);
  Requalify(0, 0, std::max(w_, h_));
  gridWidth_ = (w_ >> GridShift) + 1;
  grid_.assign(static_cast<size_t>(gridWidth_) * ((h_ >> GridShift) + 1), 0);
}

void TStrokePainter::Darken(const Bitmap24& guide, int edgeStrength) {
  ParallelFor(0, h_ - 1, RowsPerBatch(w_, 6.0) / 4 + 1, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      uint8_t* d = dst_.Row(y);
      const uint8_t* s = src_.Row(y);
      const uint8_t* g = guide.Row(y);
      for (int x = 0; x + 1 < w_; ++x) {
        int sum = 0;
        for (int c = 0; c < 3; ++c) sum += (std::abs(d[3 * x + c] - s[3 * x + c]) + 2 * (255 - g[3 * x + c])) / 3;
        const int v = (sum / 3) * edgeStrength / 300;
        for (int c = 0; c < 3; ++c) d[3 * x + c] = ClampByte(d[3 * x + c] - v);
      }
    }
  });
}

void TStrokePainter::Run(int minimum, int maximum, int64_t budget, int startSide, int edgeStrength, int precision) {
  (void)maximum;
  w_ = src_.Width();
  h_ = src_.Height();
  if (policy_.StartReport) host_.ShowProgress(0, 10, 1, 2);
  EnhanceLocalContrast(src_, 10, host_);
  bool opening = policy_.OpeningPhase;
  if (policy_.Seeded) RandSeed = 1969;
  factor_ = policy_.AcceptFactor;
  if (probe_) {
    probe_->Budget = budget;
    probe_->StartSide = startSide;
  }
  dst_.Canvas.Brush.Color = policy_.Canvas;
  dst_.Canvas.Pen.Color = clWhite;
  dst_.SetSize(w_, h_);
  dst_.Fill(policy_.Canvas);
  threshold_ = (255 - precision) / 10;
  ahead_ = ChooseLookahead();
  if (ahead_) Prepare();
  reader_ = Reader();

  Bitmap24 guide(w_, h_);
  if (policy_.GuideAlways || !host_.FinishingBusy()) DrawEdgeStrokes(src_, guide, 4, 180, 20, params_, host_);

  s_ = startSide;
  int64_t perStage = budget / (static_cast<int64_t>(s_) * s_);
  tip_.SetSize(s_, s_);
  patch_.SetSize(s_, s_);
  if (policy_.PastelStamp) {
    if (const Bitmap24* stamp = host_.BuiltInPicture("PencilImage")) brush_ = *stamp;
    if (brush_.Empty()) brush_.SetSize(500, 500);
  } else {
    brush_.SetSize(TileSide, TileSide);
    if (const Bitmap24* sheet = host_.BuiltInPicture("Form1ImageList2"))
      ExtractBrushTile(*sheet, brush_, TileSide, TileSide, 0, 0);
  }
  StretchDraw(tip_, {0, 0, s_, s_}, brush_);
  halfW_ = tip_.Width() >> 1;
  halfH_ = tip_.Height() >> 1;
  current_ = BuildTip();
  StartPreviewProgress(host_);
  StartWorkers();
  struct TWorkersStop {
    TStrokePainter& painter;
    ~TWorkersStop() { painter.StopWorkers(); }
  } workersStop{*this};

  const bool final = !IsPreviewRender(host_);
  // The bar moves with the work done, not with the side: every stage lays
  // the same ink, but the small sides' many strokes also cost a search each.
  std::vector<int64_t> stageWork;
  for (int side = s_; minimum + 5 <= side; side = side * 90 / 100)
    stageWork.push_back(1024 + (int64_t{1} << 18) / (static_cast<int64_t>(side) * side));
  int64_t allWork = 0;
  for (int64_t& work : stageWork) {
    allWork += work;
    work = allWork - work;  // the work before the stage
  }
  size_t stage = 0;
  int64_t c = policy_.FirstCounter;
  while (minimum + 5 <= s_) {
    if (!opening || Random(100) <= 15) ++c;
    if (Aborted()) return;
    int x = 0, y = 0;
    bool stop = false;
    if (!FindPosition(x, y, stop)) {
      if (stop) break;
      if (Aborted()) return;
    }
    if (c >= perStage) {
      opening = false;
      s_ = s_ * 90 / 100;
      ++stage;
      perStage = budget / (static_cast<int64_t>(s_) * s_);
      tip_.SetSize(s_, s_);
      patch_.SetSize(s_, s_);
      halfW_ = s_ >> 1;
      halfH_ = s_ >> 1;
      c = 0;
    }
    if (c % 500 == 0) {
      opening = false;
      NewTip();
      host_.ProcessMessages();
      if (final && !(policy_.FinishingQuiet && host_.FinishingBusy()) && stage < stageWork.size()) {
        const int64_t stageEnd = stage + 1 < stageWork.size() ? stageWork[stage + 1] : allWork;
        const int64_t done = stageWork[stage] + (perStage > 0 ? (stageEnd - stageWork[stage]) * std::min(c, perStage) / perStage : 0);
        host_.ShowProgress(static_cast<int>(std::min<int64_t>(999, done * 1000 / allWork)), 1000, 2, 2);
      }
    }
    if (probe_) {
      probe_->StrokeSides.push_back(s_);
      if (opening) ++probe_->OpeningStrokes;
    }
    Lay(x, y, opening ? 300000 : (policy_.PrecisionBase ? static_cast<int64_t>(precision - 255) * halfW_ : 0));
    if (c % policy_.MessageInterval == 0) {
      if (!final && c % 25000 == 0) {
        Commit();
        ShowInPreview(dst_, host_);
        PreviewProgressLine(host_, 200 - (s_ - minimum));
      }
      host_.ProcessMessages();
    }
  }
  Commit();
  StopWorkers();
  host_.ShowProgress(startSide, startSide, 2, 2);
  tip_ = Bitmap24();
  patch_ = Bitmap24();
  Darken(guide, edgeStrength);
  if (policy_.PastelFinish) {
    AdjustSaturation(dst_, 10, host_);
    EnhanceLocalContrast(dst_, 10, host_);
  }
  host_.SetBusy(false);
}

// The stages of effect 15 and of the frame.
void RandomStrokes(Bitmap24& src, Bitmap24& dst, int minimum, int maximum, int density, int edgeStrength,
                   int precision, const TStrokePolicy& policy, const TEffectParameters& params, RenderHost& host,
                   TRandomStrokeProbe* probe) {
  if (IsPreviewRender(host) && host.FinishingBusy()) return;
  CheckRowTable(src.Height());
  CheckColumns(src.Width());
  minimum = std::min(minimum, maximum);
  const int startSide = params.DoubleBrushSize ? maximum * 194 / 100 + 5 : maximum + 6;
  if (startSide > MaxTipSide || startSide < 1) throw RangeError();
  const int64_t area = static_cast<int64_t>(src.Width()) * src.Height();
  int64_t budget = std::min<int64_t>((area / 2) * density / ((maximum - minimum) / 100 + 1) * 4, 700'000'000);
  if (params.MaxBoost) budget *= 3;
  TStrokePolicy p = policy;
  p.AcceptFactor = 2 * static_cast<int64_t>(precision) + 514;
  TStrokePainter(src, dst, p, params, host, probe).Run(minimum, maximum, budget, startSide, edgeStrength, precision);
}

}  // namespace

TStrokeBlockSums SumStrokeBlock(const Bitmap24& tip, const uint8_t* src, const uint8_t* dst, ptrdiff_t stride,
                                int width, int height, int left, int top, bool wide, bool workers) {
#if defined(__x86_64__)
  const bool avx2 = wide && resample_rows::HasAvx2();
#else
  const bool avx2 = false;
  (void)wide;
#endif
  const std::shared_ptr<const TTip> t = MakeTip(tip, stride, workers);
  TStrokeBlockSums sums;
  TStrokeReader{src, dst, stride, width, height, 0, workers, avx2}.Decide(*t, left, top, 0, &sums);
  return sums;
}

void PaintRandomStrokes(Bitmap24& src, Bitmap24& dst, int minimumSize, int maximumSize, int density,
                        int edgeStrength, int precision, const TEffectParameters& params, RenderHost& host,
                        TRandomStrokeProbe* probe) {
  TStrokePolicy policy;
  policy.Canvas = Painting7Canvas;
  policy.OpeningPhase = true;
  RandomStrokes(src, dst, minimumSize, maximumSize, density, edgeStrength, precision, policy, params, host, probe);
}

void PaintFrameStrokes(Bitmap24& src, Bitmap24& dst, int minimumSize, int maximumSize, int density,
                       int edgeStrength, int precision, TColor fillColour, const TEffectParameters& params,
                       RenderHost& host, TRandomStrokeProbe* probe) {
  TStrokePolicy policy;
  policy.Canvas = fillColour;
  policy.OpeningPhase = false;
  RandomStrokes(src, dst, minimumSize, maximumSize, density, edgeStrength, precision, policy, params, host, probe);
}

void ApplyPencilStrokes(Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host,
                        TRandomStrokeProbe* probe) {
  CheckRowTable(src.Height());
  CheckColumns(src.Width());
  const auto& v = params.SliderValues;
  int minimum = v[kStrokesMinSize];
  const int maximum = v[kStrokesMaxSize];
  if (maximum <= minimum) {
    host.SetSliderValue(kStrokesMinSize, maximum);
    minimum = maximum;
  }
  const int startSide = maximum + 6;
  if (startSide > MaxTipSide || startSide < 1) throw RangeError();
  const int64_t area = static_cast<int64_t>(src.Width()) * src.Height();
  const int64_t budget =
      std::min<int64_t>((area / 2) * v[kStrokesCount] / ((maximum - minimum) / 100 + 1) * 2, 5'000'000'000);
  TStrokePolicy policy;
  policy.Canvas = PastelSheet;
  policy.Seeded = false;
  policy.PastelStamp = true;
  policy.PrecisionBase = false;
  policy.AcceptFactor = v[kStrokesPrecision] * 150 / 100 + 640;
  policy.MessageInterval = 10000;
  policy.ClearBusyOnAbort = true;
  policy.GuideAlways = true;
  policy.StartReport = false;
  policy.FirstCounter = 0;
  policy.FinishingQuiet = false;
  policy.PastelFinish = true;
  TStrokePainter(src, dst, policy, params, host, probe).Run(minimum, maximum, budget, startSide, v[kStrokesEdgeIntensity],
                                                           v[kStrokesPrecision]);
}

// --- Chains ------------------------------------------------------------------------

namespace {

// Row 1 may not exceed row 2: the slider is moved without a new preview.
TEffectParameters OrderedSizes(const TEffectParameters& params, RenderHost& host) {
  TEffectParameters p = params;
  if (p.SliderValues[kStrokesMaxSize] < p.SliderValues[kStrokesMinSize]) {
    p.SliderValues[kStrokesMinSize] = p.SliderValues[kStrokesMaxSize];
    host.SetSliderValue(kStrokesMinSize, p.SliderValues[kStrokesMinSize]);
  }
  return p;
}

void Painting7(Bitmap24& in, Bitmap24& out, const TEffectParameters& p, RenderHost& host) {
  const auto& v = p.SliderValues;
  PaintRandomStrokes(in, out, v[kStrokesMinSize], v[kStrokesMaxSize], v[kStrokesCount], v[kStrokesEdgeIntensity],
                     v[kStrokesPrecision], p, host);
}

}  // namespace

void RenderPainting7(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  const TEffectParameters p = OrderedSizes(params, host);
  Bitmap24 in(source);
  Painting7(in, result, p, host);
  ApplyFinishingOptions(result, result, p, host);
}

void PreviewPainting7(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  const TEffectParameters p = OrderedSizes(params, host);
  Bitmap24 t(source);
  Bitmap24 e(source);
  Painting7(t, e, p, host);
  crop = std::move(e);
}

void PatchPainting7(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in(p);
  Painting7(in, q, params, host);
  ApplyFinishingOptions(q, q, params, host);
}

void RenderOilPastel(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in(source);
  ApplyPencilStrokes(in, result, params, host);
  ApplyFinishingOptions(result, result, params, host);
}

void PreviewOilPastel(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 t(source);
  Bitmap24 e(source);
  ApplyPencilStrokes(t, e, params, host);
  crop = std::move(e);
}

void PatchOilPastel(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in(p);
  ApplyPencilStrokes(in, q, params, host);
  ApplyFinishingOptions(q, q, params, host);
}
