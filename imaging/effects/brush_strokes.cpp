#include "imaging/effects/brush_strokes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <tuple>

#include <tbb/parallel_invoke.h>

#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "imaging/effects/colour_walks.h"
#include "imaging/effects/edge_sketches.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/effects/stroke_fit.h"

using brush_detail::NoScore;
using brush_detail::TFittedPlace;
using brush_detail::TStrokeRecord;

namespace {

constexpr int TipCount = 10;
// Pixels the first phase's order walks at once between two fitted places.
constexpr int SkipBlock = 8;
constexpr int TileSide = 250;
// A tip pixel takes part where its red byte is below this (ink above 10).
constexpr int InkLimit = 245;

// One inked pixel of a tip: its place in the tip and its red byte.
struct TInk {
  int16_t I, J;
  uint8_t Red;
  int32_t Offset;  // bytes from the tip's top-left pixel in a picture of the working stride
};

struct TTip {
  Bitmap24 Picture;
  std::vector<TInk> Inks;
};

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The program's generator on a local copy of the seed, for the hot loops;
// Store() hands the seed back before anything else may draw.
class TLocalRandom {
 public:
  TLocalRandom() : seed_(RandSeed) {}
  int operator()(int n) {
    seed_ = seed_ * 134775813u + 1u;
    return n <= 0 ? 0 : static_cast<int>((static_cast<uint64_t>(seed_) * static_cast<uint32_t>(n)) >> 32);
  }
  void Store() const { RandSeed = seed_; }
  // Eight draws of Random(3) at once: each seed from the first by its own
  // affine step, so the multiplications do not wait for one another.
  void EightOfThree(int* r) {
    static constexpr auto steps = RandomAffineSteps<8>();
    const uint32_t s = seed_;
    for (int k = 0; k < 8; ++k) {
      const uint32_t sk = s * steps[k][0] + steps[k][1];
      r[k] = static_cast<int>((static_cast<uint64_t>(sk) * 3u) >> 32);
    }
    seed_ = s * steps[7][0] + steps[7][1];
  }
  void Load() { seed_ = RandSeed; }

 private:
  uint32_t seed_;
};

// The engine's base tip: the custom brush at its own size, or the built-in
// tile of the pass.
Bitmap24 BaseTip(int pass, const TEffectParameters& params, const RenderHost& host) {
  if (params.UseCustomBrush) {
    if (const Bitmap24* custom = host.BuiltInPicture("CustomBrush"); custom && !custom->Empty()) return *custom;
  }
  Bitmap24 base(TileSide, TileSide);
  if (const Bitmap24* sheet = host.BuiltInPicture("Form1ImageList2"))
    ExtractBrushTile(*sheet, base, TileSide, TileSide, 1, pass == 1 ? 2 : 7);
  return base;
}

// The edge map's red values: the source's difference to the mean of its
// eight neighbours, 0 on the border.
// Made whole by the rows' tasks, border included, so not cleared first.
std::unique_ptr<uint8_t[]> EdgeMap(const Bitmap24& src) {
  const int w = src.Width(), h = src.Height();
  std::unique_ptr<uint8_t[]> e(new uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h)]);
  ParallelFor(0, h, RowsPerBatch(w, 4.0), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      uint8_t* out = e.get() + static_cast<size_t>(y) * w;
      if (y == 0 || y == h - 1) {
        std::fill_n(out, w, uint8_t{0});
        continue;
      }
      out[0] = out[w - 1] = 0;
      const uint8_t* up = src.Row(y - 1);
      const uint8_t* mid = src.Row(y);
      const uint8_t* down = src.Row(y + 1);
      for (int x = 1; x + 1 < w; ++x) {
        int d = 0;
        for (int c = 0; c < 3; ++c) {
          const int k = 3 * x + c;
          const int sum =
              up[k - 3] + up[k] + up[k + 3] + mid[k - 3] + mid[k + 3] + down[k - 3] + down[k] + down[k + 3];
          d += std::abs(mid[k] - (sum >> 3));
        }
        out[x] = static_cast<uint8_t>(d / 3);
      }
    }
  });
  return e;
}

class TEngine {
 public:
  TEngine(const Bitmap24& src, Bitmap24& dst, int size, int budget, int range, int pass, TBrushProgress progress,
          const TEffectParameters& params, RenderHost& host, TBrushStrokeProbe* probe, TBrushSourceMaps* maps)
      : maps_(maps ? *maps : ownMaps_), src_(src), dst_(dst), size_(size), half_(size / 2), budget_(budget),
        range_(range), pass_(pass), progress_(progress), params_(params), host_(host), probe_(probe),
        plain_(probe && probe->PlainCode), vector_(!plain_ && !(probe && probe->InkListFit) && stroke_fit::Available()),
        w_(src.Width()), h_(src.Height()), stride_(src.Stride()) {}

  void Run();

 private:
  TBrushSourceMaps ownMaps_;
  TBrushSourceMaps& maps_;
  // The mean colours (red, green, blue) a decision worked out over the
  // dense block for tips 0 .. Known - 1, which the fit then reads.
  struct TTipMeans {
    uint8_t Known = 0;
    uint8_t Rgb[TipCount][3];
  };
  // A place the first phase fitted, in stroke order: what the one-thread
  // loop decided there, and its jitter when it paints.
  struct TPlace {
    int32_t X, Y;
    int8_t Dx, Dy;
    bool Paints;
    // A tip's record that every tip before it scored more than, or Found
    // false: the fit goes on from the tip after it. Once the place is laid,
    // the record of its fit.
    bool Found;
    TStrokeRecord Record;
    TTipMeans Means;
  };
  struct TDecision {
    bool Paints, Excellent;
    bool Found;
    TStrokeRecord Record;
  };

  void MakeTips();
  void Fit(int x, int y, TStrokeRecord& rec, int firstTip = 0, const TTipMeans* means = nullptr) const;
  void FitPlain(int x, int y, TStrokeRecord& rec) const;
  void FitClipped(int x, int y, TStrokeRecord& rec, int firstTip = 0) const;
  TDecision Decide(int x, int y, int64_t t, TTipMeans& known) const;
  void Stamp(int x, int y, const TStrokeRecord& rec, int dx, int dy, int clipLeft = 0, int clipRight = INT_MAX);
  void PaintCellStroke(int x, int y, const TStrokeRecord& rec, int d, int clipLeft = 0, int clipRight = INT_MAX);
  bool FirstPhasePlain(int64_t t0, int jitterSpread, int coolDown);
  bool FirstPhase(int64_t t0, int jitterSpread, int coolDown);
  // The first phase's pixels from one progress point to the next.
  struct TBatch {
    std::vector<TPlace> Places;
    int First = 0, End = 0;
    bool HasPlaces = false;
    // The generator after the first fitted place's draws (where a stop
    // seen there leaves it) and after the batch; the cool-down after it.
    uint32_t SeedAtFirstPlace = 0, SeedAtEnd = 0;
    int CoolAtEnd = 0;
    int StampedFirst = INT_MAX, StampedLast = INT_MIN;
  };
  void DecideBatch(uint32_t& seed, int& c, int first, int64_t t0, int jitterSpread, int coolDown, TBatch& b) const;
  void LayPlaces(std::vector<TPlace>& places);
  // The cells of row gy, from the places the first phase fitted: each
  // cell's picks, best first, from cellPicks_[cellStart_[gx]] on.
  void CollectCellRow(int gy, int64_t t2);
  bool RowIsPoint(int y) const { return y % 15 == 0 || (progress_ == TBrushProgress::Expressive && y % 10 == 0); }
  int TileColumns() const { return std::max(64, 2 * size_); }
  void FirstPhaseRowDone(int y);
  void CellDone(int gy, const TRect& changed);
  void ShowChange(const TRect& changed);
  bool Final() const { return !IsPreviewRender(host_); }

  const Bitmap24& src_;
  Bitmap24& dst_;
  const int size_, half_, budget_, range_, pass_;
  const TBrushProgress progress_;
  const TEffectParameters& params_;
  RenderHost& host_;
  TBrushStrokeProbe* probe_;
  const bool plain_;
  // The fit over the dense block (planes and tip rows) in place of the ink lists.
  const bool vector_;
  const int w_, h_;
  const ptrdiff_t stride_;
  std::array<TTip, TipCount> tips_;
  std::array<stroke_fit::TTipRows, TipCount> tipRows_;
  const stroke_fit::TPlanes& planes_ = maps_.Planes;
  // The records and the edge map are picture-sized: charged to the budget
  // so a huge picture fails before they are made.
  PictureMemory::Reservation charge_;
  const uint8_t* edges_ = nullptr;
  // One record a pixel for the plain loops; the fast ones keep the records
  // of the fitted places only, in stroke order (rows, then columns).
  std::unique_ptr<TStrokeRecord[]> records_;
  std::vector<TFittedPlace> fitted_;
  // A row of cells' picks: cell gx's from cellStart_[gx], cellPicks_ of them.
  std::vector<TFittedPlace> cellEntries_;
  std::vector<size_t> cellStart_, cellPicks_;
  // The preview shows dst but for the block changed since it was last
  // drawn; false at the start of each phase. What runs in a pump may draw on
  // the preview too: the host's count of pumps that ran events when it was
  // last drawn tells.
  bool previewShown_ = false;
  int64_t previewShownAtPasses_ = -1;
  // The first phase's rows stamped since the preview was last drawn.
  int firstStampedRow_ = INT_MAX, lastStampedRow_ = INT_MIN;
};

void TEngine::MakeTips() {
  const Bitmap24 base = BaseTip(pass_, params_, host_);
  for (int i = 0; i < TipCount; ++i) {
    Bitmap24 resized(size_, size_);
    StretchBilinear(base, resized);
    Bitmap24& tip = tips_[static_cast<size_t>(i)].Picture;
    tip.SetSize(size_, size_);
    if (i == 0)
      Rotate90Copy(0, resized, tip);
    else if (i == 5)
      Rotate90Copy(90, resized, tip);
    else
      RotateBitmap(resized, tip, 18 * i, host_);
    std::vector<TInk>& inks = tips_[static_cast<size_t>(i)].Inks;
    if (vector_) {
      std::vector<uint8_t> red(static_cast<size_t>(size_) * size_);
      for (int j = 0; j < size_; ++j)
        for (int ii = 0; ii < size_; ++ii) red[static_cast<size_t>(j) * size_ + ii] = tip.Row(j)[3 * ii + 2];
      stroke_fit::MakeTipRows(red.data(), size_, tipRows_[static_cast<size_t>(i)]);
    }
    for (int j = 0; j < size_; ++j) {
      const uint8_t* row = tip.Row(j);
      for (int ii = 0; ii < size_; ++ii) {
        const uint8_t red = row[3 * ii + 2];
        if (red < InkLimit)
          inks.push_back({static_cast<int16_t>(ii), static_cast<int16_t>(j), red,
                          static_cast<int32_t>(j * stride_ + 3 * ii)});
      }
    }
  }
}

int MeanOf(int64_t sum, int64_t count) { return count ? static_cast<int>(sum / count) : 0; }

// A tip whose score beats the record's becomes the record.
void KeepIfBetter(TStrokeRecord& rec, int64_t score, int n, int mr, int mg, int mb) {
  if (rec.Score > score)
    rec = {static_cast<int32_t>(score), static_cast<uint8_t>(n), static_cast<uint8_t>(mr), static_cast<uint8_t>(mg),
           static_cast<uint8_t>(mb)};
}

// The plain fit: every tip pixel with its bounds tests.
void TEngine::FitPlain(int x, int y, TStrokeRecord& rec) const {
  for (int n = 0; n < TipCount; ++n) {
    const Bitmap24& tip = tips_[static_cast<size_t>(n)].Picture;
    int64_t sr = 0, sg = 0, sb = 0, count = 0;
    for (int j = 0; j < size_; ++j) {
      const int sy = y + j - half_;
      for (int i = 0; i < size_; ++i) {
        const int sx = x + i - half_;
        if (tip.Row(j)[3 * i + 2] >= InkLimit) continue;
        if (sx < 0 || sx > w_ - 2 || sy < 0 || sy > h_ - 2) continue;
        const uint8_t* p = src_.Row(sy) + 3 * sx;
        sb += p[0];
        sg += p[1];
        sr += p[2];
        ++count;
      }
    }
    const int mr = MeanOf(sr, count), mg = MeanOf(sg, count), mb = MeanOf(sb, count);
    int64_t score = 0;
    for (int sy = std::max(y - half_, 0); sy <= std::min(h_, y + half_) - 1; ++sy)
      for (int sx = std::max(x - half_, 0); sx <= std::min(w_, x + half_) - 1; ++sx) {
        const int a = 255 - tip.Row(sy - y + half_)[3 * (sx - x + half_) + 2];
        if (a <= 10) continue;
        const uint8_t* p = src_.Row(sy) + 3 * sx;
        score += ((std::abs(p[2] - mr) + std::abs(p[1] - mg) + std::abs(p[0] - mb)) * a) >> 5;
      }
    KeepIfBetter(rec, score, n, mr, mg, mb);
  }
}

// The plain fit near the border, over the tips' ink lists: the mean over
// the inks in columns 0..w-2 and rows 0..h-2, the score over those inside.
void TEngine::FitClipped(int x, int y, TStrokeRecord& rec, int firstTip) const {
  const int left = x - half_, top = y - half_;
  for (int n = firstTip; n < TipCount; ++n) {
    const std::vector<TInk>& inks = tips_[static_cast<size_t>(n)].Inks;
    int64_t sr = 0, sg = 0, sb = 0, count = 0;
    for (const TInk& ink : inks) {
      const int sx = left + ink.I, sy = top + ink.J;
      if (sx < 0 || sx > w_ - 2 || sy < 0 || sy > h_ - 2) continue;
      const uint8_t* p = src_.Row(sy) + 3 * sx;
      sb += p[0];
      sg += p[1];
      sr += p[2];
      ++count;
    }
    const int mr = MeanOf(sr, count), mg = MeanOf(sg, count), mb = MeanOf(sb, count);
    int64_t score = 0;
    for (const TInk& ink : inks) {
      const int sx = left + ink.I, sy = top + ink.J;
      if (sx < 0 || sx >= w_ || sy < 0 || sy >= h_) continue;
      const uint8_t* p = src_.Row(sy) + 3 * sx;
      score += ((std::abs(p[2] - mr) + std::abs(p[1] - mg) + std::abs(p[0] - mb)) * (255 - ink.Red)) >> 5;
    }
    KeepIfBetter(rec, score, n, mr, mg, mb);
  }
}

// The fast fit: the tips' ink lists; inside the picture without bounds
// tests, and a tip's score stops growing once it can no longer win.
void TEngine::Fit(int x, int y, TStrokeRecord& rec, int firstTip, const TTipMeans* means) const {
  const bool inside = x - half_ >= 0 && y - half_ >= 0 && x + half_ <= w_ - 1 && y + half_ <= h_ - 1;
  if (!inside) {
    FitClipped(x, y, rec, firstTip);
    return;
  }
  if (vector_) {
    for (int n = firstTip; n < TipCount; ++n) {
      const stroke_fit::TTipRows& rows = tipRows_[static_cast<size_t>(n)];
      int mr, mg, mb;
      if (means && n < means->Known) {
        const uint8_t* m = means->Rgb[n];
        mr = m[0];
        mg = m[1];
        mb = m[2];
      } else {
        const int64_t count = static_cast<int64_t>(tips_[static_cast<size_t>(n)].Inks.size());
        int64_t sums[3];
        stroke_fit::InkSums(planes_, rows, x - half_, y - half_, sums);
        mr = MeanOf(sums[2], count);
        mg = MeanOf(sums[1], count);
        mb = MeanOf(sums[0], count);
      }
      // A score that has reached the best one so far cannot replace it.
      const int64_t score = stroke_fit::Score(planes_, rows, x - half_, y - half_, mr, mg, mb, int64_t{rec.Score} - 1);
      KeepIfBetter(rec, score, n, mr, mg, mb);
    }
    return;
  }
  const uint8_t* origin = src_.Row(y - half_) + 3 * (x - half_);
  for (int n = firstTip; n < TipCount; ++n) {
    const std::vector<TInk>& inks = tips_[static_cast<size_t>(n)].Inks;
    int64_t sr = 0, sg = 0, sb = 0;
    for (const TInk& ink : inks) {
      const uint8_t* p = origin + ink.Offset;
      sb += p[0];
      sg += p[1];
      sr += p[2];
    }
    const int64_t count = static_cast<int64_t>(inks.size());
    const int mr = MeanOf(sr, count), mg = MeanOf(sg, count), mb = MeanOf(sb, count);
    const int64_t best = rec.Score;
    int64_t score = 0;
    // Checked in blocks, so the test costs little; a score that has reached
    // the best one so far cannot replace it.
    size_t k = 0;
    const size_t total = inks.size();
    while (k < total) {
      const size_t end = std::min(total, k + 64);
      for (; k < end; ++k) {
        const TInk& ink = inks[k];
        const uint8_t* p = origin + ink.Offset;
        score += ((std::abs(p[2] - mr) + std::abs(p[1] - mg) + std::abs(p[0] - mb)) * (255 - ink.Red)) >> 5;
      }
      if (score >= best) break;
    }
    KeepIfBetter(rec, score, n, mr, mg, mb);
  }
}

// What the first phase's order needs from a fit: whether the best score
// paints (at most t) and whether it is excellent (at most t shr 3). Tips are
// tried in order and a score stops once past the bound, so an excellent tip
// 0, the usual case, ends the search; the records themselves are worked
// out later by Fit, from the tip that settled the decision and the means
// found on the way (known).
TEngine::TDecision TEngine::Decide(int x, int y, int64_t t, TTipMeans& known) const {
  known.Known = 0;
  const int64_t excellent = t >> 3;
  // The record starts at NoScore, so a bound at or above it is always met.
  if (NoScore <= excellent) return {true, true, false, {}};
  const int left = x - half_, top = y - half_;
  const bool inside = left >= 0 && top >= 0 && x + half_ <= w_ - 1 && y + half_ <= h_ - 1;
  const bool dense = inside && vector_;
  const uint8_t* origin = inside ? src_.Row(top) + 3 * left : nullptr;
  int means[TipCount][3];
  // The mean counts the inks in columns 0..w-2 and rows 0..h-2, as Fit does.
  const auto findMean = [&](int n) {
    const std::vector<TInk>& inks = tips_[static_cast<size_t>(n)].Inks;
    int64_t sums[3] = {0, 0, 0};
    int64_t count = static_cast<int64_t>(inks.size());
    if (dense) {
      stroke_fit::InkSums(planes_, tipRows_[static_cast<size_t>(n)], left, top, sums);
    } else if (inside) {
      for (const TInk& ink : inks) {
        const uint8_t* p = origin + ink.Offset;
        for (int c = 0; c < 3; ++c) sums[c] += p[c];
      }
    } else {
      count = 0;
      for (const TInk& ink : inks) {
        const int sx = left + ink.I, sy = top + ink.J;
        if (sx < 0 || sx > w_ - 2 || sy < 0 || sy > h_ - 2) continue;
        const uint8_t* p = src_.Row(sy) + 3 * sx;
        for (int c = 0; c < 3; ++c) sums[c] += p[c];
        ++count;
      }
    }
    means[n][0] = MeanOf(sums[2], count);
    means[n][1] = MeanOf(sums[1], count);
    means[n][2] = MeanOf(sums[0], count);
    if (dense) {
      for (int c = 0; c < 3; ++c) known.Rgb[n][c] = static_cast<uint8_t>(means[n][c]);
      known.Known = static_cast<uint8_t>(n + 1);
    }
  };
  // The score of tip n, or once it has passed bound, any value above it.
  const auto score = [&](int n, int64_t bound) -> int64_t {
    const int mr = means[n][0], mg = means[n][1], mb = means[n][2];
    if (dense) return stroke_fit::Score(planes_, tipRows_[static_cast<size_t>(n)], left, top, mr, mg, mb, bound);
    const std::vector<TInk>& inks = tips_[static_cast<size_t>(n)].Inks;
    int64_t sum = 0;
    size_t k = 0;
    const size_t total = inks.size();
    while (k < total) {
      const size_t end = std::min(total, k + 64);
      for (; k < end; ++k) {
        const TInk& ink = inks[k];
        const uint8_t* p;
        if (inside) {
          p = origin + ink.Offset;
        } else {
          const int sx = left + ink.I, sy = top + ink.J;
          if (sx < 0 || sx >= w_ || sy < 0 || sy >= h_) continue;
          p = src_.Row(sy) + 3 * sx;
        }
        sum += ((std::abs(p[2] - mr) + std::abs(p[1] - mg) + std::abs(p[0] - mb)) * (255 - ink.Red)) >> 5;
      }
      if (sum > bound) return sum;
    }
    return sum;
  };
  for (int n = 0; n < TipCount; ++n) {
    findMean(n);
    const int64_t s = score(n, excellent);
    if (s <= excellent)
      return {true, true, true,
              {static_cast<int32_t>(s), static_cast<uint8_t>(n), static_cast<uint8_t>(means[n][0]),
               static_cast<uint8_t>(means[n][1]), static_cast<uint8_t>(means[n][2])}};
  }
  if (NoScore <= t) return {true, false, false, {}};
  // The first tip at most t: every tip before it scored more.
  for (int n = 0; n < TipCount; ++n)
    if (const int64_t s = score(n, t); s <= t)
      return {true, false, true,
              {static_cast<int32_t>(s), static_cast<uint8_t>(n), static_cast<uint8_t>(means[n][0]),
               static_cast<uint8_t>(means[n][1]), static_cast<uint8_t>(means[n][2])}};
  return {false, false, false, {}};
}

void TEngine::Stamp(int x, int y, const TStrokeRecord& rec, int dx, int dy, int clipLeft, int clipRight) {
  const Bitmap24& tip = tips_[rec.Tip].Picture;
  const int ax = std::abs(dx), ay = std::abs(dy);
  const int m[3] = {rec.Blue, rec.Green, rec.Red};
  const int y0 = std::max(y - half_ + ay, 0), y1 = std::min(y + half_ - 1 - ay, h_ - 1);
  const int x0 = std::max({x - half_ + ax, 0, clipLeft}), x1 = std::min({x + half_ - 1 - ax, w_ - 1, clipRight - 1});
  if (!plain_) {
    // Over the ink list: tip pixel (I, J) lands on the picture's pixel
    // (left + I, top + J); each lands once, so the order does not matter.
    const int left = x - half_ + dx, top = y - half_ + dy;
    for (const TInk& ink : tips_[rec.Tip].Inks) {
      const int px = left + ink.I, py = top + ink.J;
      if (px < x0 || px > x1 || py < y0 || py > y1) continue;
      const int a = ink.Red;
      uint8_t* p = dst_.Row(py) + 3 * px;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + m[c] * (255 - a)) >> 8);
    }
    return;
  }
  for (int py = y0; py <= y1; ++py) {
    const uint8_t* trow = tip.Row(py - y + half_ - dy);
    uint8_t* drow = dst_.Row(py);
    for (int px = x0; px <= x1; ++px) {
      const int a = trow[3 * (px - x + half_ - dx) + 2];
      if (a >= InkLimit) continue;
      uint8_t* p = drow + 3 * px;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + m[c] * (255 - a)) >> 8);
    }
  }
}

// One cell stroke, painted in place: the block it covers always lies inside
// the picture, so copying it out and back changes nothing else.
void TEngine::PaintCellStroke(int x, int y, const TStrokeRecord& rec, int d, int clipLeft, int clipRight) {
  const TTip& tip = tips_[rec.Tip];
  // The columns of the block this call may change: inks I from first to last - 1.
  const int first = std::max(0, clipLeft - (x - half_)), last = std::min(size_, clipRight - (x - half_));
  const int m[3] = {rec.Blue, rec.Green, rec.Red};
  uint8_t* origin = dst_.Row(y - half_) + 3 * (x - half_);
  const bool edgeStroke = d <= 2 && edges_[static_cast<size_t>(y) * w_ + x] >= 10;
  if (edgeStroke) {
    int v[3];
    for (int c = 0; c < 3; ++c) v[c] = ClampInt(m[c] + d - 1, 0, 255);
    for (const TInk& ink : tip.Inks) {
      const int a = ink.Red;
      if (a >= 240 || ink.I < first || ink.I >= last) continue;
      uint8_t* p = origin + ink.Offset;
      for (int c = 0; c < 3; ++c) {
        const int w = p[c];
        p[c] = static_cast<uint8_t>(((w + v[c]) / 2 + ((w * a + m[c] * (255 - a)) >> 8)) >> 1);
      }
    }
  } else {
    for (const TInk& ink : tip.Inks) {
      if (ink.I < first || ink.I >= last) continue;
      const int a = ink.Red;
      uint8_t* p = origin + ink.Offset;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + m[c] * (255 - a)) >> 8);
    }
  }
}

void TEngine::FirstPhaseRowDone(int y) {
  if (probe_) probe_->FirstPhaseRows = y + 1;
  if (y % 15 == 0) {
    if (y % 45 == 0 && !host_.BrushMode()) host_.RepaintResultPane();
    host_.ProcessMessages();
  }
  if (progress_ != TBrushProgress::Expressive || y % 10 != 0) return;
  if (Final()) {
    host_.ShowProgress(y, h_, 2 * pass_ - 1, 4);
  } else {
    // A stamp at row r changes rows r - half .. r + half - 1 at most.
    ShowChange(firstStampedRow_ <= lastStampedRow_
                   ? TRect{0, firstStampedRow_ - half_, w_, lastStampedRow_ + half_}
                   : TRect{w_, h_, 0, 0});
    firstStampedRow_ = INT_MAX;
    lastStampedRow_ = INT_MIN;
    host_.ProcessMessages();
    if (pass_ == 1) PreviewProgressLine(host_, y * 150 / h_);
  }
}

void TEngine::ShowChange(const TRect& changed) {
  const int64_t passes = host_.EventPasses();
  if (!previewShown_ || plain_ || passes < 0 || passes != previewShownAtPasses_)
    ShowInPreview(dst_, host_);
  else
    ShowChangeInPreview(dst_, changed, host_);
  previewShown_ = true;
  previewShownAtPasses_ = passes;
}

void TEngine::CellDone(int gy, const TRect& changed) {
  if (progress_ == TBrushProgress::None) return;
  if (Final()) {
    host_.ShowProgress(h_ - gy * size_, h_, progress_ == TBrushProgress::Expressive ? 2 * pass_ : 3, 4);
  } else if (progress_ == TBrushProgress::Expressive) {
    // Between two cells only the cell's strokes changed the picture.
    ShowChange(changed);
    if (pass_ == 1) PreviewProgressLine(host_, 150 + (gy * size_ + half_) * 50 / h_);
  }
}

// The one-thread first phase, as written: fit, decide and stamp at each
// place in turn. False on an abort.
bool TEngine::FirstPhasePlain(int64_t t0, int jitterSpread, int coolDown) {
  int c = 0;
  TLocalRandom random;
  for (int y = 0; y < h_; ++y) {
    const uint8_t* edgeRow = edges_ + static_cast<size_t>(y) * w_;
    for (int x = 0; x < w_; ++x) {
      const int64_t t = random(jitterSpread) + t0;
      const int e = edgeRow[x];
      if (e >= 5) c = 0;
      if (c > 0) --c;
      const int r = random(range_);
      if (r < 97 - e || c != 0) continue;
      if (host_.AbortRendering()) {
        random.Store();
        return false;
      }
      TStrokeRecord& rec = records_[static_cast<size_t>(y) * w_ + x];
      FitPlain(x, y, rec);
      if (rec.Score > t) continue;
      if (rec.Score <= (t >> 3)) c = coolDown;
      const int j = 14 - std::min(e, 12);
      const int dx = random(j) - j / 2;
      const int dy = random(j) - j / 2;
      if (probe_) ++probe_->Stamps;
      Stamp(x, y, rec, dx, dy);
      firstStampedRow_ = std::min(firstStampedRow_, y);
      lastStampedRow_ = y;
    }
    random.Store();
    FirstPhaseRowDone(y);
    random.Load();
  }
  random.Store();
  return true;
}

// The program's generator as the first phase draws from it, on a seed of
// its own so that the batch ahead can be drawn off the calling thread.
inline int DrawFrom(uint32_t& seed, int n) {
  seed = seed * 134775813u + 1u;
  return n <= 0 ? 0 : static_cast<int>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(n)) >> 32);
}

// Runs both at once, each on a thread of the picture threads (the calling
// thread takes one); on one thread, first then second. What the caller did
// before happens before both, and both before what it does after; the two
// stay unordered between themselves.
template <class First, class Second>
void RunBoth(First&& first, Second&& second) {
  if (PictureThreadCount() == 1 || parallel_detail::InsideParallelBody()) {
    first();
    second();
    return;
  }
  // The halves are made before the fork is marked, and they acquire it at
  // fixed addresses before reading anything the caller wrote.
  static char fork = 0, joinFirst = 0, joinSecond = 0;
  const auto firstHalf = [&] {
    parallel_detail::MarkAcquire(&fork);
    first();
    parallel_detail::MarkRelease(&joinFirst);
  };
  const auto secondHalf = [&] {
    parallel_detail::MarkAcquire(&fork);
    second();
    parallel_detail::MarkRelease(&joinSecond);
  };
  parallel_detail::MarkRelease(&fork);
  parallel_detail::PictureArena().execute([&] { tbb::parallel_invoke(firstHalf, secondHalf); });
  parallel_detail::MarkAcquire(&joinFirst);
  parallel_detail::MarkAcquire(&joinSecond);
}

// The one-thread loop's pixels of one batch, from row first through the
// next progress point: the draws, the cool-down and each fitted place's
// decision, with no call on the host, so any thread may run it.
void TEngine::DecideBatch(uint32_t& seed, int& c, int first, int64_t t0, int jitterSpread, int coolDown,
                          TBatch& b) const {
  b.Places.clear();
  b.First = first;
  b.HasPlaces = false;
  b.StampedFirst = INT_MAX;
  b.StampedLast = INT_MIN;
  // Most pixels are passed over with their two draws: they are walked eight
  // at a time, every seed of the eight worked out from the first by its own
  // affine step, so the multiplications do not wait for one another.
  static constexpr auto steps = RandomAffineSteps<2 * SkipBlock>();
  const auto scaled = [](uint32_t s, int n) {
    return n <= 0 ? 0 : static_cast<int>((static_cast<uint64_t>(s) * static_cast<uint32_t>(n)) >> 32);
  };
  int y = first;
  for (; y < h_; ++y) {
    const uint8_t* edgeRow = edges_ + static_cast<size_t>(y) * w_;
    for (int x = 0; x < w_;) {
      const int block = std::min(SkipBlock, w_ - x);
      // The first pixel of the block the loop takes, if any, with the
      // cool-down as the pixel leaves it.
      int taken = -1;
      for (int i = 0; i < block; ++i) {
        const int e = edgeRow[x + i];
        if (e >= 5) c = 0;
        if (c > 0) --c;
        if (c != 0) continue;
        const uint32_t rs = seed * steps[static_cast<size_t>(2 * i + 1)][0] + steps[static_cast<size_t>(2 * i + 1)][1];
        if (scaled(rs, range_) < 97 - e) continue;
        taken = i;
        break;
      }
      if (taken < 0) {
        seed = seed * steps[static_cast<size_t>(2 * block - 1)][0] + steps[static_cast<size_t>(2 * block - 1)][1];
        x += block;
        continue;
      }
      const uint32_t ts = seed * steps[static_cast<size_t>(2 * taken)][0] + steps[static_cast<size_t>(2 * taken)][1];
      const int64_t t = scaled(ts, jitterSpread) + t0;
      seed = seed * steps[static_cast<size_t>(2 * taken + 1)][0] + steps[static_cast<size_t>(2 * taken + 1)][1];
      x += taken;
      const int e = edgeRow[x];
      if (!b.HasPlaces) {
        b.HasPlaces = true;
        b.SeedAtFirstPlace = seed;
      }
      TTipMeans means{};
      const TDecision d = Decide(x, y, t, means);
      if (!d.Paints) {
        b.Places.push_back({x, y, 0, 0, false, d.Found, d.Record, means});
        ++x;
        continue;
      }
      if (d.Excellent) c = coolDown;
      const int j = 14 - std::min(e, 12);
      const int dx = DrawFrom(seed, j) - j / 2;
      const int dy = DrawFrom(seed, j) - j / 2;
      b.Places.push_back({x, y, static_cast<int8_t>(dx), static_cast<int8_t>(dy), true, d.Found, d.Record, means});
      b.StampedFirst = std::min(b.StampedFirst, y);
      b.StampedLast = y;
      ++x;
    }
    if (RowIsPoint(y)) {
      ++y;
      break;
    }
  }
  b.End = y;
  b.SeedAtEnd = seed;
  b.CoolAtEnd = c;
}

// The first phase in batches that end at its progress points. A batch's
// pixels are walked in order with the draws and the cool-down, deciding
// each fitted place; its records are then fitted and its strokes stamped on
// the other threads while the next batch is decided; then its points report
// as the one-thread loop did, on the same picture. The host changes the
// stop flag only within its calls, so testing it once before a batch with
// places is testing it at each of them.
bool TEngine::FirstPhase(int64_t t0, int jitterSpread, int coolDown) {
  int c = 0;
  uint32_t seed = RandSeed;
  TBatch batches[2];
  int current = 0;
  DecideBatch(seed, c, 0, t0, jitterSpread, coolDown, batches[0]);
  for (;;) {
    TBatch& b = batches[current];
    TBatch& next = batches[current ^ 1];
    if (b.HasPlaces && host_.AbortRendering()) {
      RandSeed = b.SeedAtFirstPlace;
      return false;
    }
    const bool more = b.End < h_;
    RunBoth([&] { LayPlaces(b.Places); },
            [&] {
              if (more) DecideBatch(seed, c, b.End, t0, jitterSpread, coolDown, next);
            });
    if (probe_)
      probe_->Stamps += std::count_if(b.Places.begin(), b.Places.end(), [](const TPlace& p) { return p.Paints; });
    for (const TPlace& p : b.Places) fitted_.push_back({p.X, p.Y, p.Record});
    firstStampedRow_ = std::min(firstStampedRow_, b.StampedFirst);
    if (b.StampedLast != INT_MIN) lastStampedRow_ = b.StampedLast;
    RandSeed = b.SeedAtEnd;
    for (int row = b.First; row < b.End; ++row) FirstPhaseRowDone(row);
    if (!more) return true;
    // A report that drew from the generator changes what follows: the
    // batch ahead is drawn again from there.
    if (RandSeed != b.SeedAtEnd) {
      seed = RandSeed;
      c = b.CoolAtEnd;
      DecideBatch(seed, c, b.End, t0, jitterSpread, coolDown, next);
    }
    current ^= 1;
  }
}

// Fits the places' records and lays their strokes. A record reads only the
// source and the tips; the strokes go on in column tiles, each tile taking
// in stroke order the strokes that reach into it, so every pixel gets them
// in the one-thread order.
void TEngine::LayPlaces(std::vector<TPlace>& places) {
  const int count = static_cast<int>(places.size());
  ParallelFor(0, count, 8, [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      TPlace& p = places[static_cast<size_t>(i)];
      const int firstTip = p.Found ? p.Record.Tip + 1 : 0;
      if (!p.Found) p.Record = {NoScore, 0, 0, 0, 0};
      Fit(p.X, p.Y, p.Record, firstTip, &p.Means);
    }
  });
  const int tile = TileColumns();
  ParallelFor(0, (w_ + tile - 1) / tile, 1, [&](int firstTile, int lastTile) {
    const int left = firstTile * tile, right = std::min(w_, lastTile * tile);
    for (const TPlace& p : places) {
      // A stroke at x covers columns x - half .. x + half - 1 at most.
      if (!p.Paints || p.X + half_ <= left || p.X - half_ >= right) continue;
      Stamp(p.X, p.Y, p.Record, p.Dx, p.Dy, left, right);
    }
  });
}

void TEngine::Run() {
  const size_t pixels = static_cast<size_t>(w_) * static_cast<size_t>(h_);
  // Charged as a record a pixel in every path, so that the pictures too
  // large for the budget are the same whichever path runs.
  charge_ = PictureMemory::Reservation(pixels * (sizeof(TStrokeRecord) + sizeof(uint8_t)));
  RandSeed = 1969;
  if (plain_) {
    records_.reset(new TStrokeRecord[pixels]);
    std::fill_n(records_.get(), pixels, TStrokeRecord{NoScore, 0, 0, 0, 0});
  }
  if (!maps_.Edges || maps_.Width != w_ || maps_.Height != h_) {
    maps_ = TBrushSourceMaps{};
    maps_.Edges = EdgeMap(src_);
    maps_.Width = w_;
    maps_.Height = h_;
  }
  edges_ = maps_.Edges.get();
  if (vector_ && !maps_.Planes.Blue) {
    maps_.PlanesCharge = PictureMemory::Reservation(3 * (pixels + 32 * static_cast<size_t>(h_)));
    stroke_fit::MakePlanes(src_, maps_.Planes);
  }
  host_.ProcessMessages();
  MakeTips();

  int64_t ink = 0;
  for (const TInk& i : tips_[0].Inks) ink += 255 - i.Red;
  // Painting 1's strokes read the same two slots as the expressive painting's.
  const int64_t t0 = (125 - params_.SliderValues[kPainting8Precision]) * ink / 5;
  const int jitterSpread = static_cast<int>(std::clamp<int64_t>(t0 >> 3, 0, INT32_MAX));
  const int coolDown = 33 - (params_.SliderValues[kPainting8Strokes] >> 3);
  if (!(plain_ ? FirstPhasePlain(t0, jitterSpread, coolDown) : FirstPhase(t0, jitterSpread, coolDown))) return;

  const int64_t t2 = t0 * 100 / 250;
  previewShown_ = false;
  const int cellColumns = w_ / size_;
  // The preview of effect 20 shows every cell as it is painted; elsewhere
  // a cell shows nothing but a progress figure, so a row of cells reports
  // first and is then painted at once in column tiles, as far as the cell
  // after which a stop was seen.
  const bool cellByCell = plain_ || (!Final() && progress_ == TBrushProgress::Expressive);
  std::vector<TFittedPlace> scanned;
  for (int gy = h_ / size_ - 1; gy >= 1; --gy) {
    if (!plain_) CollectCellRow(gy, t2);
    const auto picksOf = [&](int gx) -> std::pair<const TFittedPlace*, size_t> {
      return {cellEntries_.data() + cellStart_[static_cast<size_t>(gx)], cellPicks_[static_cast<size_t>(gx)]};
    };
    if (!cellByCell) {
      if (cellColumns <= 1) continue;
      int lastCell = 1;
      bool stopped = false;
      for (int gx = cellColumns - 1; gx >= 1; --gx) {
        const size_t picks = picksOf(gx).second;
        if (probe_) {
          ++probe_->Cells;
          probe_->CellStrokes += static_cast<int64_t>(picks);
        }
        CellDone(gy, TRect{w_, h_, 0, 0});
        if (gx > 1 && host_.AbortRendering()) {
          stopped = true;
          lastCell = gx;
          break;
        }
      }
      const int tile = TileColumns();
      ParallelFor(0, (w_ + tile - 1) / tile, 1, [&](int firstTile, int lastTile) {
        const int left = firstTile * tile, right = std::min(w_, lastTile * tile);
        for (int gx = cellColumns - 1; gx >= lastCell; --gx) {
          // The cell's strokes cover columns gx * size - size .. gx * size + size - 1.
          if (gx * size_ + size_ <= left || gx * size_ - size_ >= right) continue;
          const auto [picked, count] = picksOf(gx);
          for (size_t k = count; k-- > 0;)
            PaintCellStroke(picked[k].X, picked[k].Y, picked[k].Record, static_cast<int>(k), left, right);
        }
      });
      if (!stopped) host_.ProcessMessages();
      if (stopped || host_.AbortRendering()) {
        host_.ShowProgress(101, 100, 1, 1);
        return;
      }
      continue;
    }
    for (int gx = cellColumns - 1; gx >= 1; --gx) {
      const TFittedPlace* picked;
      size_t count;
      if (plain_) {
        const TRect window{gx * size_ - half_, gy * size_ - half_, gx * size_ + half_, gy * size_ + half_};
        scanned.clear();
        for (const TPoint p : brush_detail::CollectCellByScan(records_.get(), w_, window, budget_, t2))
          scanned.push_back({p.X, p.Y, records_[static_cast<size_t>(p.Y) * w_ + p.X]});
        picked = scanned.data();
        count = scanned.size();
      } else {
        std::tie(picked, count) = picksOf(gx);
      }
      TRect changed{w_, h_, 0, 0};
      for (size_t k = count; k-- > 0;) {
        const TFittedPlace& p = picked[k];
        PaintCellStroke(p.X, p.Y, p.Record, static_cast<int>(k));
        if (probe_) ++probe_->CellStrokes;
        changed = {std::min(changed.Left, p.X - half_), std::min(changed.Top, p.Y - half_),
                   std::max(changed.Right, p.X + half_), std::max(changed.Bottom, p.Y + half_)};
      }
      if (probe_) ++probe_->Cells;
      CellDone(gy, changed);
      if (gx == 1) host_.ProcessMessages();
      if (host_.AbortRendering()) {
        host_.ShowProgress(101, 100, 1, 1);
        return;
      }
    }
  }
  host_.ProcessMessages();
}

// Cell (gx, gy) reads the records of columns gx * size - half ..
// gx * size + half - 1 and as many rows: a place belongs to the cell
// ((x + half) / size, (y + half) / size). The fitted places are in row
// order, so a row of cells' places are one run of them; they are dealt to
// their cells, and the cells pick from their own in parallel.
void TEngine::CollectCellRow(int gy, int64_t t2) {
  const int cellColumns = w_ / size_;
  const size_t cells = static_cast<size_t>(std::max(cellColumns, 1));
  const int top = gy * size_ - half_, bottom = gy * size_ + half_;
  const auto rowLess = [](const TFittedPlace& p, int y) { return p.Y < y; };
  const auto first = std::lower_bound(fitted_.begin(), fitted_.end(), top, rowLess);
  const auto last = std::lower_bound(first, fitted_.end(), bottom, rowLess);
  const auto cellOf = [&](const TFittedPlace& p) { return (p.X + half_) / size_; };
  cellStart_.assign(cells + 1, 0);
  for (auto it = first; it != last; ++it) {
    const int gx = cellOf(*it);
    if (gx >= 1 && gx < cellColumns) ++cellStart_[static_cast<size_t>(gx) + 1];
  }
  for (size_t gx = 1; gx <= cells; ++gx) cellStart_[gx] += cellStart_[gx - 1];
  cellEntries_.resize(cellStart_[cells]);
  cellPicks_ = cellStart_;
  for (auto it = first; it != last; ++it) {
    const int gx = cellOf(*it);
    if (gx >= 1 && gx < cellColumns) cellEntries_[cellPicks_[static_cast<size_t>(gx)]++] = *it;
  }
  cellPicks_.assign(cells, 0);
  ParallelFor(1, cellColumns, 1, [&](int firstCell, int lastCell) {
    for (int gx = firstCell; gx < lastCell; ++gx) {
      TFittedPlace* cell = cellEntries_.data() + cellStart_[static_cast<size_t>(gx)];
      const size_t n = cellStart_[static_cast<size_t>(gx) + 1] - cellStart_[static_cast<size_t>(gx)];
      cellPicks_[static_cast<size_t>(gx)] = brush_detail::CollectCellFromPlaces(cell, cell + n, budget_, t2);
    }
  });
}

}  // namespace

namespace brush_detail {

std::vector<TPoint> CollectCellByScan(TStrokeRecord* records, int width, TRect window, int budget,
                                      int64_t threshold) {
  std::vector<TPoint> picked;
  for (int k = budget; k >= 0; --k) {
    int32_t best = NoScore;
    TPoint at{-1, -1};
    for (int x = window.Left; x < window.Right; ++x)
      for (int y = window.Top; y < window.Bottom; ++y) {
        const int32_t s = records[static_cast<size_t>(y) * width + x].Score;
        if (s < best) {
          best = s;
          at = {x, y};
        }
      }
    // A window with no fitted record left has nothing more to give.
    if (at.X < 0) break;
    records[static_cast<size_t>(at.Y) * width + at.X].Score = NoScore;
    if (best > threshold) break;
    picked.push_back(at);
  }
  return picked;
}

size_t CollectCellFromPlaces(TFittedPlace* first, TFittedPlace* last, int budget, int64_t threshold) {
  TFittedPlace* const end = std::partition(first, last, [&](const TFittedPlace& p) {
    return p.Record.Score < NoScore && p.Record.Score <= threshold;
  });
  // The scan takes the lowest score first, then the lowest column, then row.
  const auto less = [](const TFittedPlace& a, const TFittedPlace& b) {
    return std::tie(a.Record.Score, a.X, a.Y) < std::tie(b.Record.Score, b.X, b.Y);
  };
  const size_t keep = std::min(static_cast<size_t>(end - first), static_cast<size_t>(budget) + 1);
  std::partial_sort(first, first + keep, end, less);
  return keep;
}

std::vector<TPoint> CollectCellBySort(const TStrokeRecord* records, int width, TRect window, int budget,
                                      int64_t threshold) {
  struct TEntry {
    int32_t Score;
    int16_t X, Y;
  };
  std::vector<TEntry> entries;
  for (int x = window.Left; x < window.Right; ++x)
    for (int y = window.Top; y < window.Bottom; ++y) {
      const int32_t s = records[static_cast<size_t>(y) * width + x].Score;
      if (s < NoScore && s <= threshold) entries.push_back({s, static_cast<int16_t>(x), static_cast<int16_t>(y)});
    }
  // Column-major gathering makes (score, column, row) the scan's order.
  const auto less = [](const TEntry& a, const TEntry& b) {
    return std::tie(a.Score, a.X, a.Y) < std::tie(b.Score, b.X, b.Y);
  };
  const size_t keep = std::min(entries.size(), static_cast<size_t>(budget) + 1);
  std::partial_sort(entries.begin(), entries.begin() + static_cast<ptrdiff_t>(keep), entries.end(), less);
  std::vector<TPoint> picked;
  picked.reserve(keep);
  for (size_t i = 0; i < keep; ++i) picked.push_back({entries[i].X, entries[i].Y});
  return picked;
}

}  // namespace brush_detail

void PaintBrushStrokes(const Bitmap24& src, Bitmap24& dst, int size, int budget, int range, int pass,
                       TBrushProgress progress, const TEffectParameters& params, RenderHost& host,
                       TBrushStrokeProbe* probe, TBrushSourceMaps* maps) {
  if (host.AbortRendering()) return;
  if (size < 1 || size > 256 || budget < 0 || budget > 2500) throw RangeError();
  CheckRowTable(src.Height());
  CheckColumns(src.Width());
  if (dst.Width() != src.Width() || dst.Height() != src.Height()) throw RangeError("Picture sizes differ");
  size += size & 1;
  TEngine(src, dst, size, budget, range, pass, progress, params, host, probe, maps).Run();
}

// --- Effect 4 -------------------------------------------------------------------

namespace {

// The per-pixel steps after the walks: each row on its own.
template <class Body>
void EachRow(const Bitmap24& b, double nsPerPixel, Body&& body) {
  ParallelFor(0, b.Height(), RowsPerBatch(b.Width(), nsPerPixel) / 4 + 1, [&](int first, int last) {
    for (int y = first; y < last; ++y) body(y);
  });
}

void SaturateByTwelvePercent(Bitmap24& b) {
  EachRow(b, 4.0, [&](int y) {
    uint8_t* row = b.Row(y);
    for (int x = 0; x < b.Width(); ++x) {
      uint8_t* p = row + 3 * x;
      const int m = (p[0] + p[1] + p[2]) / 3;
      for (int c = 0; c < 3; ++c) p[c] = ClampByte(p[c] + (p[c] - m) * 12 / 100);
    }
  });
}

void MultiplyStrokeLayer(Bitmap24& dst, const Bitmap24& layer, int weight) {
  EachRow(dst, 4.0, [&](int y) {
    uint8_t* row = dst.Row(y);
    const uint8_t* lrow = layer.Row(y);
    for (int x = 0; x < dst.Width(); ++x) {
      if (lrow[3 * x + 2] >= 254) continue;
      for (int c = 0; c < 3; ++c) {
        const int v = row[3 * x + c];
        const int q = v * lrow[3 * x + c] / 255;
        row[3 * x + c] = static_cast<uint8_t>((v * (255 - weight) + weight * q) / 255);
      }
    }
  });
}

void WatercolourTexture(Bitmap24& dst, int strength, RenderHost& host) {
  EnsurePaintTextures(host);
  const int mean = WatercolorTextureMean;
  EachRow(dst, 4.0, [&](int y) {
    uint8_t* row = dst.Row(y);
    const int ty = y % 767;
    for (int x = 0; x < dst.Width(); ++x) {
      const int t = WatercolorTextureTable[PaintTextureIndex(x % 1023, ty)];
      const int delta = (mean - t) * strength / 255;
      for (int c = 0; c < 3; ++c) row[3 * x + c] = ClampByte(row[3 * x + c] + delta);
    }
  });
  // Each channel's index draws Random(1) twice, always 0, but the draws count.
  RandomSkip(6ull * static_cast<uint64_t>(dst.Width()) * static_cast<uint64_t>(dst.Height()));
}

}  // namespace

void ApplyPainting(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  try {
    StartPreviewProgress(host);
    host.ShowProgress(0, 100, 1, 4);
    const int edge = params.SliderValues[kPainting1EdgeIntensity];
    Bitmap24 layer(src.Width(), src.Height());
    if (edge > 10) {
      {
        Bitmap24 edges(src.Width(), src.Height());
        DrawEdgeStrokes(src, edges, 15, 180 + edge / 20, 15 + edge / 20, params, host);
        host.ProcessMessages();
        EnhanceLocalContrast(edges, 35, host);
        host.ShowProgress(100, 100, 2, 4);
        host.ProcessMessages();
        PaintBrushStrokes(edges, layer, 10, 100, 100, 2, TBrushProgress::Watercolour, params, host);
        host.ProcessMessages();
      }
      EnhanceLocalContrast(layer, 35, host);
      host.ProcessMessages();
    }
    dst = src;
    if (!ColourWalks(dst, params, host)) return;
    AdjustBrightness(dst, (params.SliderValues[kPainting1Darken] - 127) / 3);
    SaturateByTwelvePercent(dst);
    EnhanceLocalContrast(dst, 25, host);
    if (edge > 10) MultiplyStrokeLayer(dst, layer, edge);
    WatercolourTexture(dst, params.SliderValues[kPainting1Texture], host);
    host.ShowProgress(101, 100, 4, 4);
    host.SetBusy(false);
  } catch (...) {
    // The caller's failure path tells the user; the display must not hang.
    host.ShowProgress(101, 100, 4, 4);
    throw;
  }
}

// --- Effect 20 ------------------------------------------------------------------------

TExpressiveSizes ExpressiveSizes(const TEffectParameters& params) {
  const auto& v = params.SliderValues;
  const int size = v[kPainting8BrushSize] / 4 + 15;
  return {size, size * 100 / 185, v[kPainting8Precision] * size * size / 256, v[kPainting8Strokes] / 4 + 98,
          v[kPainting8Details] / 3 + 25};
}

void ApplyExpressivePainting(Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  if (!IsPreviewRender(host)) host.SetBusy(true);
  const auto& v = params.SliderValues;
  EnhanceLocalContrast(src, v[kPainting8Contrast] / 5, host);
  const TExpressiveSizes s = ExpressiveSizes(params);
  // Both passes read the same source: its edge map and planes are made once.
  TBrushSourceMaps maps;
  PaintBrushStrokes(src, dst, s.LargeSize, s.Budget, s.LargeRange, 1, TBrushProgress::Expressive, params, host,
                    nullptr, &maps);
  if (host.AbortRendering()) {
    host.ShowProgress(101, 100, 4, 4);
    return;
  }
  Sharpen3x3(dst);
  if (v[kPainting8Details] > 0)
    PaintBrushStrokes(src, dst, s.SmallSize, s.Budget, s.SmallRange, 2, TBrushProgress::Expressive, params, host,
                      nullptr, &maps);
  EnhanceLocalContrast(dst, v[kPainting8Contrast] / 4, host);
  host.ShowProgress(101, 100, 4, 4);
}

// --- Chains ------------------------------------------------------------------------------

void RenderPainting1(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 out(source.Width(), source.Height());
  ApplyPainting(source, out, params, host);
  ApplyFinishingOptions(out, result, params, host);
}

void PreviewPainting1(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  ApplyPainting(source, crop, params, host);
}

void PatchPainting1(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  ApplyPainting(p, q, params, host);
  ApplyFinishingOptions(q, q, params, host);
}

void RenderPainting8(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in(source);
  ApplyExpressivePainting(in, result, params, host);
  ApplyFinishingOptions(result, result, params, host);
}

void PreviewPainting8(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 t(source);
  crop = source;
  ApplyExpressivePainting(t, crop, params, host);
}

void PatchPainting8(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in(p);
  ApplyExpressivePainting(in, q, params, host);
  ApplyFinishingOptions(q, q, params, host);
}
