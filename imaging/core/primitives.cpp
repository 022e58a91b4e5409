#include "imaging/core/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/resample_rows.h"

namespace {

// a*b/c for non-negative operands, rounded with halves up, in 64 bits so a
// tall picture's step cannot overflow.
int64_t MulDivNonNegative(int64_t a, int64_t b, int64_t c) { return (a * b + c / 2) / c; }

// When a routine is handed the same bitmap as source and destination, it
// works from a copy so that resizing the destination cannot pull the source
// away underneath it.
const Bitmap24& Unaliased(const Bitmap24& src, const Bitmap24& dst, Bitmap24& holder) {
  if (&src != &dst) return src;
  holder = src;
  return holder;
}

bool HasPixels(const Bitmap24& b) { return b.Width() > 0 && b.Height() > 0; }

// Copies the w x h block at (sx, sy) of src to (dx, dy) of dst; whatever
// falls outside either picture is skipped.
void CopyBlock(const Bitmap24& src, int64_t sx, int64_t sy, Bitmap24& dst, int64_t dx, int64_t dy,
               int64_t w, int64_t h) {
  // Clip against the source, then the destination, moving both corners.
  auto clip = [&](int64_t& a, int64_t& b, int64_t& len, int64_t limitA, int64_t limitB) {
    if (a < 0) { len += a; b -= a; a = 0; }
    if (b < 0) { len += b; a -= b; b = 0; }
    len = std::min({len, limitA - a, limitB - b});
  };
  clip(sx, dx, w, src.Width(), dst.Width());
  clip(sy, dy, h, src.Height(), dst.Height());
  if (w <= 0 || h <= 0) return;
  for (int64_t y = 0; y < h; ++y)
    std::memcpy(dst.Row(static_cast<int>(dy + y)) + 3 * dx, src.Row(static_cast<int>(sy + y)) + 3 * sx,
                static_cast<size_t>(w) * 3);
}

// Nearest integer, halves to even, for |v| < 2^51 under the default rounding
// mode: the same result as std::nearbyint without a library call per pixel.
inline int64_t RoundEvenFast(double v) {
  constexpr double shifter = 6755399441055744.0;  // 1.5 * 2^52
  return static_cast<int64_t>((v + shifter) - shifter);
}

// One free-angle turn: the sine and cosine of the angle (positive turns
// clockwise on screen, rows running downward).
struct Turn {
  double s;
  double c;
};

Turn TurnFor(int angle) {
  const double theta = -static_cast<double>(angle) * std::numbers::pi / 180.0;
  return {std::sin(theta), std::cos(theta)};
}

// The turned picture's bounding box.
void BoundingBox(int w, int h, Turn t, int& outW, int& outH) {
  outW = std::abs(RoundHalfEven(h * t.s)) + std::abs(RoundHalfEven(w * t.c));
  outH = std::abs(RoundHalfEven(w * t.s)) + std::abs(RoundHalfEven(h * t.c));
}

// Samples the turned source into a dst of size (wd, hd), centred on the
// source's centre. Coordinates are doubled so that they name pixel centres;
// the products rx*c and rx*s are the same doubles for every row, so they are
// taken once per column.
class TurnSampler {
 public:
  TurnSampler(const Bitmap24& src, int wd, int hd, Turn t)
      : src_(src), w_(src.Width()), h_(src.Height()), hd_(hd), t_(t), rxc_(wd), rxs_(wd) {
    for (int x = 0; x < wd; ++x) {
      const int rx = 2 * (x - (wd - w_) / 2 - w_ / 2) + 1;
      rxc_[x] = rx * t.c;
      rxs_[x] = rx * t.s;
    }
  }

  void SampleRow(Bitmap24& dst, int y) const { SampleColumns(dst.Row(y), y, 0, static_cast<int>(rxc_.size())); }

  // Columns x0 .. x0 + n - 1 of turned row y into out[0 .. 3n).
  void SampleColumns(uint8_t* out, int y, int x0, int n) const {
    const int ry = 2 * (y - (hd_ - h_) / 2 - h_ / 2) + 1;
    const double rys = ry * t_.s, ryc = ry * t_.c;
    const uint8_t* base = src_.Row(0);
    const ptrdiff_t stride = src_.Stride();
    const double* rxc = rxc_.data() + x0;
    const double* rxs = rxs_.data() + x0;
    // Each pixel stands alone, so the columns may run in memory order.
    for (int x = 0; x < n; ++x) {
      const int64_t j = RoundEvenFast(rxc[x] - rys);
      const int64_t k = RoundEvenFast(rxs[x] + ryc);
      const int64_t sx = (j - 1) / 2 + w_ / 2;
      const int64_t sy = (k - 1) / 2 + h_ / 2;
      uint8_t* p = out + 3 * x;
      if (sx >= 0 && sx < w_ && sy >= 0 && sy < h_) {
        const uint8_t* q = base + sy * stride + 3 * sx;
        p[0] = q[0];
        p[1] = q[1];
        p[2] = q[2];
      } else {
        p[0] = p[1] = p[2] = 255;
      }
    }
  }

 private:
  const Bitmap24& src_;
  int w_, h_, hd_;
  Turn t_;
  std::vector<double> rxc_, rxs_;
};

// dst (already sized src.Height() x src.Width()) becomes src turned by a
// quarter. Walks dst in square tiles so that the column-wise reads of src stay
// in cache.
void QuarterTurn(const Bitmap24& src, Bitmap24& dst, bool clockwise) {
  constexpr int tile = 8;
  const int w = src.Width(), h = src.Height();
  const int wd = dst.Width(), hd = dst.Height();  // h x w
  const uint8_t* base = src.Height() > 0 ? src.Row(0) : nullptr;
  const ptrdiff_t stride = src.Stride();
  ParallelBands(0, hd, tile, [&](int, int ty, int yEnd) {
    for (int tx = 0; tx < wd; tx += tile) {
      const int xEnd = std::min(tx + tile, wd);
      for (int y = ty; y < yEnd; ++y) {
        uint8_t* out = dst.Row(y);
        // Clockwise: dst(x, y) = src(y, h-1-x); anticlockwise: src(w-1-y, x).
        const int sx = clockwise ? y : w - 1 - y;
        for (int x = tx; x < xEnd; ++x) {
          const int sy = clockwise ? h - 1 - x : x;
          const uint8_t* q = base + sy * stride + 3 * sx;
          uint8_t* p = out + 3 * x;
          p[0] = q[0];
          p[1] = q[1];
          p[2] = q[2];
        }
      }
    }
  });
}

// The horizontal taps of a resampler, fixed for the whole call: per
// destination column the byte offsets of its left and right source pixels,
// and per destination byte the column's fraction.
struct ColumnTaps {
  std::vector<uint32_t> left, right;
  std::vector<uint16_t> fraction;  // 3 per column
  int pairedLoads = 0;  // leading columns whose right pixel is the next one, with two bytes after it
  // Where the processor shuffles bytes (AVX2): the leading columns in groups
  // of groupPixels whose taps all lie in 16 source bytes, each group's load
  // offset and its two shuffle masks (see resample_rows::GatherGroupsAvx2).
  int groupPixels = 0, groups = 0;
  std::vector<uint32_t> groupStart;
  std::vector<uint8_t> groupMasks;
};

#if defined(__x86_64__) && !defined(VELLUMINE_SINGLE_TARGET)
// The longest run of leading groups of k columns that one 16-byte load
// serves, each load inside the source row and each 16-byte store inside the
// planes (3 dstW + 1 bytes).
int GroupsServed(const ColumnTaps& taps, int k, int srcW) {
  const int columns = static_cast<int>(taps.left.size());
  int g = 0;
  for (; (g + 1) * k <= columns; ++g) {
    const int64_t start = taps.left[static_cast<size_t>(g * k)];
    const int64_t last = taps.right[static_cast<size_t>(g * k + k - 1)] + 2;
    if (last - start > 15 || start + 16 > 3 * int64_t{srcW} || int64_t{3} * k * g + 16 > 3 * int64_t{columns} + 1)
      break;
  }
  return g;
}
#endif

void PlanGroups(ColumnTaps& taps, int srcW) {
#if defined(__x86_64__) && !defined(VELLUMINE_SINGLE_TARGET)
  if (!resample_rows::HasAvx2()) return;
  // The group size that serves the most columns (five at most: 15 bytes).
  int best = 0, bestGroups = 0;
  for (int k = 5; k >= 2; --k) {
    const int g = GroupsServed(taps, k, srcW);
    if (g * k > best * bestGroups) {
      best = k;
      bestGroups = g;
    }
  }
  if (bestGroups == 0) return;
  taps.groupPixels = best;
  taps.groups = bestGroups;
  taps.groupStart.resize(static_cast<size_t>(bestGroups));
  taps.groupMasks.assign(32 * static_cast<size_t>(bestGroups), 0x80);
  for (int g = 0; g < bestGroups; ++g) {
    const uint32_t start = taps.left[static_cast<size_t>(g * best)];
    taps.groupStart[static_cast<size_t>(g)] = start;
    uint8_t* mask = taps.groupMasks.data() + 32 * static_cast<size_t>(g);
    for (int j = 0; j < best; ++j) {
      const size_t i = static_cast<size_t>(g * best + j);
      for (int c = 0; c < 3; ++c) {
        mask[3 * j + c] = static_cast<uint8_t>(taps.left[i] - start + c);
        mask[16 + 3 * j + c] = static_cast<uint8_t>(taps.right[i] - start + c);
      }
    }
  }
#else
  (void)taps;
  (void)srcW;
#endif
}

ColumnTaps MakeColumnTaps(int srcW, int dstW, int64_t step, int shift) {
  ColumnTaps taps;
  taps.left.resize(static_cast<size_t>(dstW));
  taps.right.resize(static_cast<size_t>(dstW));
  taps.fraction.resize(3 * static_cast<size_t>(dstW));
  const int64_t mask = (int64_t{1} << shift) - 1;
  for (int i = 0; i < dstW; ++i) {
    const int64_t sx = i * step;
    // The clamps only bite for a source one pixel wide, where the right
    // neighbour's weight is 0.
    const int64_t x0 = std::min<int64_t>(sx >> shift, srcW - 1);
    const int64_t x1 = std::min<int64_t>(x0 + 1, srcW - 1);
    taps.left[static_cast<size_t>(i)] = static_cast<uint32_t>(3 * x0);
    taps.right[static_cast<size_t>(i)] = static_cast<uint32_t>(3 * x1);
    // The 15-bit resampler takes its fractions doubled (see resample_rows.h).
    const int64_t fraction = shift == 15 ? 2 * (sx & mask) : sx & mask;
    for (int k = 0; k < 3; ++k) taps.fraction[3 * static_cast<size_t>(i) + k] = static_cast<uint16_t>(fraction);
    // Monotone in i, so these columns are a prefix.
    if (x1 == x0 + 1 && 3 * x0 + 8 <= 3 * int64_t{srcW}) taps.pairedLoads = i + 1;
  }
  PlanGroups(taps, srcW);
  return taps;
}

// One source row's taps laid out like a destination row: the left and the
// right neighbour of every destination byte, each in its own plane.
void GatherRow(const uint8_t* row, const ColumnTaps& taps, uint8_t* left, uint8_t* right) {
  // Locals, since the byte stores below could otherwise alias the taps.
  const int columns = static_cast<int>(taps.left.size()), paired = taps.pairedLoads;
  const uint32_t* lefts = taps.left.data();
  const uint32_t* rights = taps.right.data();
  int i = 0;
#if defined(__x86_64__)
  if (taps.groups > 0) {
    resample_rows::GatherGroupsAvx2(row, taps.groupStart.data(), taps.groupMasks.data(),
                                    static_cast<size_t>(taps.groups), 3 * static_cast<size_t>(taps.groupPixels), left,
                                    right);
    i = taps.groups * taps.groupPixels;
  }
#endif
  // While eight bytes from the left pixel are there to read, one load holds
  // both neighbours (the right one is the next pixel); four-byte stores whose
  // fourth byte the next column overwrites (the planes have a spare byte).
  for (; i < paired; ++i) {
    uint64_t both;
    std::memcpy(&both, row + lefts[i], 8);
    const uint32_t l = static_cast<uint32_t>(both), r = static_cast<uint32_t>(both >> 24);
    std::memcpy(left + 3 * i, &l, 4);
    std::memcpy(right + 3 * i, &r, 4);
  }
  for (; i < columns; ++i) {
    std::memcpy(left + 3 * i, row + lefts[i], 3);
    std::memcpy(right + 3 * i, row + rights[i], 3);
  }
}

// The gathered planes of the two source rows a destination row reads, kept
// while the next destination rows read the same source rows.
class GatheredRows {
 public:
  GatheredRows(const Bitmap24& src, const ColumnTaps& taps)
      : src_(src), taps_(taps), bytes_(3 * taps.left.size() + 1), planes_(4 * bytes_) {}

  // The left and right planes of source row y.
  std::pair<const uint8_t*, const uint8_t*> Row(int y, int keep) {
    int slot = rows_[0] == y ? 0 : rows_[1] == y ? 1 : -1;
    if (slot < 0) {
      slot = rows_[0] == keep ? 1 : 0;
      GatherRow(src_.Row(y), taps_, Plane(2 * slot), Plane(2 * slot + 1));
      rows_[slot] = y;
    }
    return {Plane(2 * slot), Plane(2 * slot + 1)};
  }

 private:
  uint8_t* Plane(int k) { return planes_.data() + static_cast<size_t>(k) * bytes_; }
  const Bitmap24& src_;
  const ColumnTaps& taps_;
  size_t bytes_;
  std::vector<uint8_t> planes_;
  int rows_[2] = {-1, -1};
};

}  // namespace

void CropBitmap(Bitmap24& bitmap, int x1, int y1, int x2, int y2) {
  const int64_t w = std::llabs(int64_t{x1} - x2), h = std::llabs(int64_t{y1} - y2);
  if (w > INT32_MAX || h > INT32_MAX) throw RangeError();
  Bitmap24 block(static_cast<int>(w), static_cast<int>(h));
  CopyBlock(bitmap, x1, y1, block, 0, 0, w, h);
  block.Canvas = bitmap.Canvas;
  bitmap = std::move(block);
}

void InvertColours(Bitmap24& bitmap) {
  CheckRowTable(bitmap.Height());
  CheckColumns(bitmap.Width());
  const size_t bytes = static_cast<size_t>(bitmap.Width()) * 3;
  ParallelFor(0, bitmap.Height(), GrainRows(bitmap.Width()), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      // The row's end in a local: a byte written may alias anything, so a
      // length read through the capture is read again at every byte and the
      // loop is not vectorised.
      uint8_t* p = bitmap.Row(y);
      uint8_t* const end = p + bytes;
      for (; p < end; ++p) *p = static_cast<uint8_t>(255 - *p);
    }
  });
}

void StretchBilinear(const Bitmap24& src, Bitmap24& dst) {
  if (&src == &dst) return;
  const int w = src.Width(), h = src.Height(), wd = dst.Width(), hd = dst.Height();
  if (w == wd && h == hd) {
    if (w <= 0) return;
    ParallelFor(0, h, GrainRows(w, 16384), [&](int first, int last) {
      for (int y = first; y < last; ++y) std::memcpy(dst.Row(y), src.Row(y), static_cast<size_t>(w) * 3);
    });
    return;
  }
  if (!HasPixels(src) || !HasPixels(dst)) return;
  CheckColumns(w);
  CheckColumns(wd);

  const int64_t stepX = MulDivNonNegative(w - 1, 65536, wd);
  const int64_t stepY = MulDivNonNegative(h - 1, 65536, hd);
  const ColumnTaps taps = MakeColumnTaps(w, wd, stepX, 16);
  static const resample_rows::MixRowFn mixRow = resample_rows::WidestMixRow16();
  const size_t n = 3 * static_cast<size_t>(wd);
  // Each task gathers its own source rows; destination row j samples j stepY.
  ParallelFor(0, hd, GrainRows(wd), [&](int first, int last) {
    GatheredRows rows(src, taps);
    int64_t sy = first * stepY;
    for (int j = first; j < last; ++j, sy += stepY) {
      const int y0 = static_cast<int>(std::min<int64_t>(sy >> 16, h - 1));
      const int y1 = y0 < h - 1 ? y0 + 1 : y0;
      const uint32_t fy = static_cast<uint32_t>(sy & 65535);
      const auto [tl, tr] = rows.Row(y0, y1);
      const auto [bl, br] = rows.Row(y1, y0);
      mixRow(tl, tr, bl, br, taps.fraction.data(), fy, dst.Row(j), n);
    }
  });
}

void StretchBilinear15(const Bitmap24& srcIn, Bitmap24& dst) {
  if (!HasPixels(srcIn) || !HasPixels(dst)) return;
  Bitmap24 holder;
  const Bitmap24& src = Unaliased(srcIn, dst, holder);
  const int w = src.Width(), h = src.Height(), wd = dst.Width(), hd = dst.Height();
  CheckColumns(w, MaxStretch15Columns);
  CheckColumns(wd, MaxStretch15Columns);

  const int64_t stepX = (int64_t{w - 1} << 15) / wd;
  const int64_t stepY = (int64_t{h - 1} << 15) / hd;
  const ColumnTaps taps = MakeColumnTaps(w, wd, stepX, 15);
  static const resample_rows::MixRowFn mixRow = resample_rows::WidestMixRow15();
  const size_t n = 3 * static_cast<size_t>(wd);
  ParallelFor(0, hd, GrainRows(wd), [&](int first, int last) {
    GatheredRows rows(src, taps);
    int64_t sy = first * stepY;
    for (int j = first; j < last; ++j, sy += stepY) {
      const int y0 = static_cast<int>(std::min<int64_t>(sy >> 15, h - 1));
      // Clamped for a source one row high, where the bottom weight is 0.
      const int y1 = std::min(y0 + 1, h - 1);
      const uint32_t fy = static_cast<uint32_t>(sy & 32767);
      const auto [tl, tr] = rows.Row(y0, y1);
      const auto [bl, br] = rows.Row(y1, y0);
      mixRow(tl, tr, bl, br, taps.fraction.data(), fy, dst.Row(j), n);
    }
  });
}

namespace {

// The rows of RotateImage from the bottom up with its pumps, progress and
// abort test; sample(y) turns row y. Returns the last row sampled (hd when
// none was).
// Rows go bottom up: step i of the loop is row hd - 1 - i, the polls on the
// calling thread in that order and the rows they let through split among
// threads.
template <class Poll, class Sample>
bool TurnRowsBottomUp(int wd, int hd, Poll&& poll, Sample&& sample) {
  return ParallelPolledRows(
      0, hd, RowsPerBatch(wd, 3.0), GrainRows(wd), [&](int i) { return poll(hd - 1 - i); },
      [&](int first, int last) {
        for (int i = first; i < last; ++i) sample(hd - 1 - i);
      });
}

template <class Sample>
int TurnImageRows(int angle, int wd, int hd, RenderHost& host, Sample&& sample) {
  const bool preview = IsPreviewRender(host);
  int stoppedAt = -1;
  auto poll = [&](int y) {
    if (y % 50 == 0) {
      host.ProcessMessages();
      // The forward turn of a sketch is pass 1 of 3, the backward turn pass 3.
      if (!preview) {
        if (angle > 0)
          host.ShowProgress(hd - 1 - y, hd - 1, 1, 3);
        else
          host.ShowProgress((hd - 1 - y) * 95 / 100, hd - 1, 3, 3);
      }
    }
    if (host.AbortRendering()) {
      stoppedAt = y;
      return false;
    }
    if (preview && y % 10 == 0) PreviewProgressLine(host, (angle > 0 ? 100 : 200) - y * 100 / hd);
    return true;
  };
  return TurnRowsBottomUp(wd, hd, poll, sample) ? 0 : stoppedAt + 1;
}

}  // namespace

void TurnedImageSize(int w, int h, int angle, int& wd, int& hd) { BoundingBox(w, h, TurnFor(angle), wd, hd); }

void RotateImage(const Bitmap24& srcIn, Bitmap24& dst, int angle, RenderHost& host) {
  StartPreviewProgress(host);
  Bitmap24 holder;
  const Bitmap24& src = Unaliased(srcIn, dst, holder);
  CheckColumns(src.Width());
  const Turn t = TurnFor(angle);
  int wd = 0, hd = 0;
  BoundingBox(src.Width(), src.Height(), t, wd, hd);
  CheckColumns(wd);
  dst.SetSize(wd, hd);
  const TurnSampler sampler(src, wd, hd, t);
  TurnImageRows(angle, wd, hd, host, [&](int y) { sampler.SampleRow(dst, y); });
}

void RotateImageWindow(const Bitmap24& src, const Bitmap24& before, int angle, RenderHost& host, int left, int top,
                       Bitmap24& window) {
  StartPreviewProgress(host);
  CheckColumns(src.Width());
  const Turn t = TurnFor(angle);
  int wd = 0, hd = 0;
  BoundingBox(src.Width(), src.Height(), t, wd, hd);
  CheckColumns(wd);
  const int w = window.Width(), h = window.Height();
  if (left < 0 || top < 0 || left + w > wd || top + h > hd) throw RangeError("Turned window outside the picture");
  const TurnSampler sampler(src, wd, hd, t);
  const int sampledFrom = TurnImageRows(angle, wd, hd, host, [&](int y) {
    if (y >= top && y < top + h) sampler.SampleColumns(window.Row(y - top), y, left, w);
  });
  // Rows above the abort keep what the turned picture's SetSize kept of
  // `before`: its pixels at the top left, its brush colour elsewhere.
  const TColor fill = before.Canvas.Brush.Color;
  for (int y = top; y < std::min(sampledFrom, top + h); ++y) {
    uint8_t* out = window.Row(y - top);
    for (int x = left; x < left + w; ++x) {
      uint8_t* p = out + 3 * (x - left);
      if (x < before.Width() && y < before.Height()) {
        const uint8_t* q = before.Row(y) + 3 * x;
        p[0] = q[0];
        p[1] = q[1];
        p[2] = q[2];
      } else {
        p[0] = GetBValue(fill);
        p[1] = GetGValue(fill);
        p[2] = GetRValue(fill);
      }
    }
  }
}

bool RotateBitmap(const Bitmap24& srcIn, Bitmap24& dst, int angle, RenderHost& host) {
  try {
    Bitmap24 holder;
    const Bitmap24& src = Unaliased(srcIn, dst, holder);
    CheckColumns(src.Width());
    const Turn t = TurnFor(angle);
    int wd = src.Width(), hd = src.Height();
    if (angle == 40) BoundingBox(src.Width(), src.Height(), t, wd, hd);
    CheckColumns(wd);
    dst.SetSize(wd, hd);
    const TurnSampler sampler(src, wd, hd, t);
    const bool preview = IsPreviewRender(host);
    auto poll = [&](int y) {
      if (!preview && y % 50 == 0) {
        if (angle == 40)
          host.ShowProgress(hd - y * 6 / 10, hd, 1, 3);
        else if (angle == -40)
          host.ShowProgress(hd - y * 6 / 10, hd, 3, 3);
        host.ProcessMessages();
      }
      return !host.AbortRendering();
    };
    TurnRowsBottomUp(wd, hd, poll, [&](int y) { sampler.SampleRow(dst, y); });
    return true;
  } catch (...) {
    host.ShowMessage(NotEnoughMemoryMessage);
    host.SetAbortRendering();
    host.SetStopBatch();
    host.ShowProgress(101, 100, 1, 1);
    host.ShowResultPane();
    return false;
  }
}

void Rotate90Copy(int direction, const Bitmap24& srcIn, Bitmap24& dst) {
  Bitmap24 holder;
  const Bitmap24& src = Unaliased(srcIn, dst, holder);
  CheckColumns(src.Width());
  CheckColumns(src.Height());
  dst.SetSize(src.Height(), src.Width());
  QuarterTurn(src, dst, direction > 0);
}

void Rotate90InPlace(Bitmap24& bitmap, int angle) {
  CheckColumns(bitmap.Width());
  CheckColumns(bitmap.Height());
  const int w = bitmap.Width(), h = bitmap.Height();
  Bitmap24 old = std::move(bitmap);
  try {
    bitmap.SetSize(h, w);
  } catch (...) {
    bitmap = std::move(old);
    throw;
  }
  QuarterTurn(old, bitmap, angle == 90);
}

void ExtractBrushTile(const Bitmap24& sheet, Bitmap24& dst, int w, int h, int c, int r) {
  if (w <= 0 || h <= 0) return;
  CopyBlock(sheet, int64_t{c} * w, int64_t{r} * h, dst, 0, 0, w, h);
}
