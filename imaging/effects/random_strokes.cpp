#include "imaging/effects/random_strokes.h"

#include <algorithm>
#include <cstdlib>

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
  bool Interior;  // off the tip's outer ring, where the stroke blends
  int32_t Offset;       // in the pictures
  int32_t PatchOffset;  // in the work patch
};

inline int Diff3(const uint8_t* a, const uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

class TStrokePainter {
 public:
  TStrokePainter(Bitmap24& src, Bitmap24& dst, const TStrokePolicy& policy, const TEffectParameters& params,
                 RenderHost& host, TRandomStrokeProbe* probe)
      : src_(src), dst_(dst), policy_(policy), params_(params), host_(host), probe_(probe) {}

  void Run(int minimum, int maximum, int64_t budget, int startSide, int edgeStrength, int precision);

 private:
  void NewTip();
  void BuildInks();
  bool FindPosition(int threshold, int& x, int& y, bool& stop);
  void Stroke(int x, int y, int64_t base);
  void InsideEvenStroke(int left, int top, int64_t base);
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
  Bitmap24 brush_;  // the picture the tips are made from
  Bitmap24 tip_, patch_;
  std::vector<TInk> inks_;
  std::vector<uint8_t> blended_;
  int64_t factor_ = 0;
  int64_t failedSearches_ = 0;
};

void TStrokePainter::BuildInks() {
  inks_.clear();
  const ptrdiff_t stride = dst_.Stride();
  const ptrdiff_t patchStride = static_cast<ptrdiff_t>(Bitmap24::StrideFor(tip_.Width()));
  for (int j = 0; j < tip_.Height(); ++j) {
    const uint8_t* row = tip_.Row(j);
    for (int i = 0; i < tip_.Width(); ++i)
      if (row[3 * i + 2] < InkLimit)
        inks_.push_back({static_cast<int16_t>(i), static_cast<int16_t>(j), row[3 * i + 2],
                         i > 0 && i < tip_.Width() - 1 && j > 0 && j < tip_.Height() - 1,
                         static_cast<int32_t>(j * stride + 3 * i), static_cast<int32_t>(j * patchStride + 3 * i)});
  }
  blended_.resize(inks_.size() * 3);
}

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
  BuildInks();
}

bool TStrokePainter::Aborted() {
  if (!host_.AbortRendering()) return false;
  host_.ShowProgress(101, 100, 1, 1);
  if (policy_.ClearBusyOnAbort) host_.SetBusy(false);
  return true;
}

// Draws positions until one differs from the canvas enough in red. A long
// fruitless search looks at the whole picture once: where no pixel
// qualifies, none ever will (only strokes change the canvas, and a stroke
// needs a position), so the stages end.
bool TStrokePainter::FindPosition(int threshold, int& x, int& y, bool& stop) {
  const int64_t patience = std::max<int64_t>(4 * static_cast<int64_t>(w_) * h_, 4096);
  int64_t failed = 0;
  bool scanned = false;
  for (;;) {
    x = Random(w_);
    y = Random(h_);
    if (std::abs(src_.Row(y)[3 * x + 2] - dst_.Row(y)[3 * x + 2]) >= threshold) return true;
    ++failed;
    if ((failed & 0xFFFF) == 0) {
      host_.ProcessMessages();
      if (host_.AbortRendering()) return false;
    }
    if (!scanned && failed >= patience) {
      scanned = true;
      if (probe_) ++probe_->Scans;
      bool any = false;
      for (int yy = 0; yy < h_ && !any; ++yy) {
        const uint8_t* a = src_.Row(yy);
        const uint8_t* b = dst_.Row(yy);
        for (int xx = 0; xx < w_; ++xx)
          if (std::abs(a[3 * xx + 2] - b[3 * xx + 2]) >= threshold) {
            any = true;
            break;
          }
      }
      if (!any) {
        stop = true;
        if (probe_) probe_->NoPosition = true;
        return false;
      }
    }
  }
}

void TStrokePainter::Stroke(int x, int y, int64_t base) {
  const int s = s_;
  const int left = x - halfW_, top = y - halfH_;
  const bool inside = left >= 1 && top >= 1 && left + s - 1 <= w_ - 2 && top + s - 1 <= h_ - 2;
  const auto strictlyInside = [&](const TInk& ink) {
    const int px = left + ink.I, py = top + ink.J;
    return inside || (px > 0 && px < w_ - 1 && py > 0 && py < h_ - 1);
  };
  const ptrdiff_t originOffset = static_cast<ptrdiff_t>(top) * dst_.Stride() + 3 * static_cast<ptrdiff_t>(left);
  // A pixel's pointer is formed only for inks on the canvas.
  const auto srcAt = [&](const TInk& ink) { return src_.Row(0) + (originOffset + ink.Offset); };
  const auto dstAt = [&](const TInk& ink) { return dst_.Row(0) + (originOffset + ink.Offset); };

  if (inside && s % 2 == 0) {
    InsideEvenStroke(left, top, base);
    return;
  }
  int64_t sr = 0, sg = 0, sb = 0, count = 0, e0 = 0;
  for (const TInk& ink : inks_) {
    if (!strictlyInside(ink)) continue;
    const uint8_t* p = srcAt(ink);
    const uint8_t* q = dstAt(ink);
    sb += p[0];
    sg += p[1];
    sr += p[2];
    e0 += Diff3(p, q);
    ++count;
  }
  const int m[3] = {count ? static_cast<int>(sb / count) : 0, count ? static_cast<int>(sg / count) : 0,
                    count ? static_cast<int>(sr / count) : 0};
  e0 = std::max<int64_t>(e0 + base, 0);
  const int64_t limit = (e0 >> 10) * factor_;

  int64_t e1 = 0;
  if (s % 2 == 0) {
    // An even side copies the block unscaled: the patch is the canvas there,
    // so the stroke is worked out in place and written only when kept.
    size_t k = 0;
    for (const TInk& ink : inks_) {
      uint8_t* out = &blended_[3 * k++];
      const bool blend = ink.I > 0 && ink.I < s - 1 && ink.J > 0 && ink.J < s - 1;
      const int px = left + ink.I, py = top + ink.J;
      const bool onCanvas = inside || (px >= 0 && px < w_ && py >= 0 && py < h_);
      if (!onCanvas) continue;
      const uint8_t* q = dstAt(ink);
      const int a = ink.Red;
      for (int c = 0; c < 3; ++c)
        out[c] = blend ? static_cast<uint8_t>((q[c] * a + (255 - a) * m[c]) >> 8) : q[c];
      if (strictlyInside(ink)) e1 += Diff3(srcAt(ink), out);
    }
    if (e1 < limit) {
      k = 0;
      for (const TInk& ink : inks_) {
        const uint8_t* in = &blended_[3 * k++];
        const int px = left + ink.I, py = top + ink.J;
        if (!(inside || (px >= 0 && px < w_ && py >= 0 && py < h_))) continue;
        uint8_t* q = dstAt(ink);
        q[0] = in[0];
        q[1] = in[1];
        q[2] = in[2];
      }
      if (probe_) ++probe_->Accepted;
    }
    return;
  }
  // An odd side stretches the block of 2 * half pixels over the whole patch:
  // patch pixel d takes block pixel d - 1 (0 takes 0) on both axes.
  if (inside) {
    for (int j = 0; j < s; ++j) {
      const uint8_t* from = dst_.Row(top + std::max(j - 1, 0)) + 3 * left;
      uint8_t* to = patch_.Row(j);
      std::copy(from, from + 3, to);
      std::copy(from, from + 3 * (s - 1), to + 3);
    }
  } else {
    // Over an edge, a patch pixel whose block pixel lies off the canvas takes
    // the nearest canvas pixel: the patch pixel that lands on row 0 or
    // column 0 has its block pixel just outside.
    for (int j = 0; j < s; ++j) {
      const uint8_t* from = dst_.Row(std::clamp(top + std::max(j - 1, 0), 0, h_ - 1));
      uint8_t* to = patch_.Row(j);
      for (int i = 0; i < s; ++i) {
        const uint8_t* p = from + 3 * std::clamp(left + std::max(i - 1, 0), 0, w_ - 1);
        to[3 * i] = p[0];
        to[3 * i + 1] = p[1];
        to[3 * i + 2] = p[2];
      }
    }
  }
  uint8_t* const patch = patch_.Row(0);
  for (const TInk& ink : inks_) {
    if (!ink.Interior) continue;
    uint8_t* w = patch + ink.PatchOffset;
    const int a = ink.Red;
    for (int c = 0; c < 3; ++c) w[c] = static_cast<uint8_t>((w[c] * a + (255 - a) * m[c]) >> 8);
  }
  for (const TInk& ink : inks_)
    if (strictlyInside(ink)) e1 += Diff3(srcAt(ink), patch + ink.PatchOffset);
  if (e1 < limit) {
    Draw(dst_, left, top, patch_);
    if (probe_) ++probe_->Accepted;
  }
}

// The common stroke: an even side wholly inside the picture, so every ink
// counts and no test of bounds is needed. A stroke whose new error has
// reached the limit is dropped without finishing the sum.
void TStrokePainter::InsideEvenStroke(int left, int top, int64_t base) {
  const uint8_t* sp = src_.Row(top) + 3 * left;
  uint8_t* dp = dst_.Row(top) + 3 * left;
  int64_t sr = 0, sg = 0, sb = 0, e0 = 0;
  for (const TInk& ink : inks_) {
    const uint8_t* p = sp + ink.Offset;
    const uint8_t* q = dp + ink.Offset;
    sb += p[0];
    sg += p[1];
    sr += p[2];
    e0 += Diff3(p, q);
  }
  const int64_t count = static_cast<int64_t>(inks_.size());
  const int m[3] = {count ? static_cast<int>(sb / count) : 0, count ? static_cast<int>(sg / count) : 0,
                    count ? static_cast<int>(sr / count) : 0};
  e0 = std::max<int64_t>(e0 + base, 0);
  const int64_t limit = (e0 >> 10) * factor_;
  int64_t e1 = 0;
  size_t k = 0;
  const size_t total = inks_.size();
  while (k < total) {
    const size_t end = std::min(total, k + 64);
    for (; k < end; ++k) {
      const TInk& ink = inks_[k];
      const uint8_t* p = sp + ink.Offset;
      const uint8_t* q = dp + ink.Offset;
      uint8_t* out = &blended_[3 * k];
      if (ink.Interior) {
        const int a = ink.Red;
        for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((q[c] * a + (255 - a) * m[c]) >> 8);
        e1 += Diff3(p, out);
      } else {
        e1 += Diff3(p, q);
      }
    }
    if (e1 >= limit) return;
  }
  for (k = 0; k < total; ++k) {
    const TInk& ink = inks_[k];
    if (!ink.Interior) continue;
    uint8_t* q = dp + ink.Offset;
    const uint8_t* in = &blended_[3 * k];
    q[0] = in[0];
    q[1] = in[1];
    q[2] = in[2];
  }
  if (probe_) ++probe_->Accepted;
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
  BuildInks();
  StartPreviewProgress(host_);

  const int threshold = (255 - precision) / 10;
  const bool final = !IsPreviewRender(host_);
  int64_t c = policy_.FirstCounter;
  while (minimum + 5 <= s_) {
    if (!opening || Random(100) <= 15) ++c;
    if (Aborted()) return;
    int x = 0, y = 0;
    bool stop = false;
    if (!FindPosition(threshold, x, y, stop)) {
      if (stop) break;
      if (Aborted()) return;
    }
    if (c >= perStage) {
      opening = false;
      s_ = s_ * 90 / 100;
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
      if (final && !(policy_.FinishingQuiet && host_.FinishingBusy()))
        host_.ShowProgress(startSide - s_, startSide - minimum, 2, 2);
    }
    if (probe_) {
      probe_->StrokeSides.push_back(s_);
      if (opening) ++probe_->OpeningStrokes;
    }
    Stroke(x, y, opening ? 300000 : (policy_.PrecisionBase ? static_cast<int64_t>(precision - 255) * halfW_ : 0));
    if (c % policy_.MessageInterval == 0) {
      if (!final && c % 25000 == 0) {
        ShowInPreview(dst_, host_);
        PreviewProgressLine(host_, 200 - (s_ - minimum));
      }
      host_.ProcessMessages();
    }
  }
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
  int minimum = v[0];
  const int maximum = v[1];
  if (maximum <= minimum) {
    host.SetSliderValue(0, maximum);
    minimum = maximum;
  }
  const int startSide = maximum + 6;
  if (startSide > MaxTipSide || startSide < 1) throw RangeError();
  const int64_t area = static_cast<int64_t>(src.Width()) * src.Height();
  const int64_t budget =
      std::min<int64_t>((area / 2) * v[2] / ((maximum - minimum) / 100 + 1) * 2, 5'000'000'000);
  TStrokePolicy policy;
  policy.Canvas = PastelSheet;
  policy.Seeded = false;
  policy.PastelStamp = true;
  policy.PrecisionBase = false;
  policy.AcceptFactor = v[4] * 150 / 100 + 640;
  policy.MessageInterval = 10000;
  policy.ClearBusyOnAbort = true;
  policy.GuideAlways = true;
  policy.StartReport = false;
  policy.FirstCounter = 0;
  policy.FinishingQuiet = false;
  policy.PastelFinish = true;
  TStrokePainter(src, dst, policy, params, host, probe).Run(minimum, maximum, budget, startSide, v[3], v[4]);
}

// --- Chains ------------------------------------------------------------------------

namespace {

// Row 1 may not exceed row 2: the slider is moved without a new preview.
TEffectParameters OrderedSizes(const TEffectParameters& params, RenderHost& host) {
  TEffectParameters p = params;
  if (p.SliderValues[1] < p.SliderValues[0]) {
    p.SliderValues[0] = p.SliderValues[1];
    host.SetSliderValue(0, p.SliderValues[0]);
  }
  return p;
}

void Painting7(Bitmap24& in, Bitmap24& out, const TEffectParameters& p, RenderHost& host) {
  const auto& v = p.SliderValues;
  PaintRandomStrokes(in, out, v[0], v[1], v[2], v[3], v[4], p, host);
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
