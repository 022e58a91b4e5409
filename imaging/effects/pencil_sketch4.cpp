#include "imaging/effects/pencil_sketch4.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/filters/blur_filters.h"
#include "imaging/core/drawing.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"

std::array<std::unique_ptr<Bitmap24>, 360> PencilStrokeTable;

void ClearPencilStrokeTable() {
  for (auto& entry : PencilStrokeTable) entry.reset();
}

namespace {

constexpr int StampSide = 100;

// Lets the table's rotations run to the end: they see no stop request,
// report no progress and let no events in. Failures still reach the program.
class UninterruptedHost : public RenderHost {
 public:
  explicit UninterruptedHost(RenderHost& host) : host_(host) {}
  bool AbortRendering() const override { return false; }
  void SetAbortRendering() override { host_.SetAbortRendering(); }
  void SetStopBatch() override { host_.SetStopBatch(); }
  bool Busy() const override { return host_.Busy(); }
  void SetBusy(bool busy) override { host_.SetBusy(busy); }
  bool FinishingBusy() const override { return host_.FinishingBusy(); }
  int CurrentEffect() const override { return host_.CurrentEffect(); }
  TRenderMode RenderMode() const override { return host_.RenderMode(); }
  void ProcessMessages() override {}
  void ShowProgress(int, int, int, int) override {}
  Bitmap24& PreviewImage() override { return host_.PreviewImage(); }
  void RepaintPreview() override {}
  void ShowMessage(const std::string& text) override { host_.ShowMessage(text); }
  void ShowResultPane() override { host_.ShowResultPane(); }

 private:
  RenderHost& host_;
};

// Builds every missing table entry. Returns false when one could not be
// built (the rotation ran out of memory); that entry stays empty.
bool BuildPencilStrokeTable(const Bitmap24& stroke, const Bitmap24& stroke2, RenderHost& host) {
  UninterruptedHost quiet(host);
  Bitmap24 scratch(StampSide, StampSide);
  for (int a = 0; a < 360; ++a) {
    auto& entry = PencilStrokeTable[static_cast<size_t>(a)];
    if (entry) continue;
    auto turned = std::make_unique<Bitmap24>(StampSide, StampSide);
    if (a % 60 == 0 && a > 0) {
      host.PreviewTextOut(90, 92, std::string(static_cast<size_t>(a / 60), '.'));
      host.RepaintPreview();
      host.ProcessMessages();
    }
    StretchBilinear(a % 3 == 0 ? stroke2 : stroke, scratch);
    if (!RotateBitmap(scratch, *turned, a, quiet)) return false;
    if (a % 2 == 0) BoxBlur3x3(*turned);
    // Keep the central 100 x 100 of the turned stroke.
    scratch.Fill(clWhite);
    Draw(scratch, (StampSide - turned->Width()) / 2, (StampSide - turned->Height()) / 2, *turned);
    turned->SetSize(StampSide, StampSide);
    turned->Fill(clWhite);
    Draw(*turned, 0, 0, scratch);
    entry = std::move(turned);
  }
  return true;
}

// A resized stamp reduced to the pixels that draw: light pixels (any channel
// above 240) never touch the sheet.
struct StampPixel {
  int16_t Dx, Dy;
  uint8_t B, G, R;
};

// Resized stamps by (degree, size), made once per run: a run resizes the
// same few stamps millions of times.
class StampCache {
 public:
  const std::vector<StampPixel>& Get(int degree, int size) {
    if (size >= static_cast<int>(MaxSize)) {
      oversize_ = Make(*PencilStrokeTable[static_cast<size_t>(degree)], size);
      return oversize_;
    }
    const size_t key = static_cast<size_t>(degree) * MaxSize + static_cast<size_t>(size);
    if (key >= stamps_.size()) stamps_.resize(key + 1);
    if (key >= built_.size()) built_.resize(key + 1, 0);
    if (!built_[key]) {
      if (bytes_ > MaxBytes) Clear();
      stamps_[key] = Make(*PencilStrokeTable[static_cast<size_t>(degree)], size);
      bytes_ += stamps_[key].size() * sizeof(StampPixel);
      built_[key] = 1;
    }
    return stamps_[key];
  }

 private:
  static constexpr size_t MaxSize = 1024;
  static constexpr size_t MaxBytes = size_t{64} << 20;

  void Clear() {
    for (auto& s : stamps_) std::vector<StampPixel>().swap(s);
    std::fill(built_.begin(), built_.end(), 0);
    bytes_ = 0;
  }

  std::vector<StampPixel> Make(const Bitmap24& entry, int size) {
    stamp_.SetSize(size, size);
    StretchBilinear(entry, stamp_);
    std::vector<StampPixel> out;
    const int half = size / 2;
    for (int sy = 0; sy < size; ++sy) {
      const uint8_t* p = stamp_.Row(sy);
      for (int sx = 0; sx < size; ++sx, p += 3)
        if (p[0] <= 240 && p[1] <= 240 && p[2] <= 240)
          out.push_back({static_cast<int16_t>(sx - half), static_cast<int16_t>(sy - half), p[0], p[1], p[2]});
    }
    return out;
  }

  std::vector<std::vector<StampPixel>> stamps_;
  std::vector<uint8_t> built_;
  std::vector<StampPixel> oversize_;
  size_t bytes_ = 0;
  Bitmap24 stamp_;
};

// Lays a stamp centred on (x, y); targets beyond the last-but-one column or
// row are skipped. Each channel d with stamp channel s becomes
// clamp((keep * d + (d * lum + s * (256 - lum)) div 256) div (keep + 1) + tint).
void LayStamp(Bitmap24& dst, const std::vector<StampPixel>& stamp, int x, int y, int lum, int keep,
              const int tint[3]) {
  const int maxX = dst.Width() - 2, maxY = dst.Height() - 2;
  uint8_t* base = dst.Row(0);
  const ptrdiff_t stride = dst.Stride();
  const int inv = 256 - lum, div = keep + 1;
  for (const StampPixel& s : stamp) {
    const int tx = x + s.Dx, ty = y + s.Dy;
    if (tx < 0 || ty < 0 || tx > maxX || ty > maxY) continue;
    uint8_t* d = base + ty * stride + 3 * tx;
    const int sv[3] = {s.B, s.G, s.R};
    for (int c = 0; c < 3; ++c) d[c] = ClampByte((keep * d[c] + (d[c] * lum + sv[c] * inv) / 256) / div + tint[c]);
  }
}

int Lum(const uint8_t* p) { return (p[0] + p[1] + p[2]) / 3; }
int TwoThirdsSum(const uint8_t* p) { return (2 * (p[0] + p[1] + p[2])) / 3; }

void EndRun(RenderHost& host) { host.ShowProgress(101, 100, 1, 1); }

void StopRun(RenderHost& host) {
  EndRun(host);
  host.PreviewImage().Canvas.Pen.Color = clBlack;
}

}  // namespace

void ApplyNewPencilSketch(const Bitmap24& source, Bitmap24& dst, int threshold, int strokes, int length,
                          int abstraction, int colour, RenderHost& host) {
  const int w = source.Width(), h = source.Height();
  CheckRowTable(h);
  CheckColumns(w);
  if (dst.Width() != w || dst.Height() != h) dst.SetSize(w, h);
  dst.Fill(clWhite);

  const bool preview = IsPreviewRender(host);
  Bitmap24& previewImage = host.PreviewImage();
  previewImage.Canvas.Pen.Color = PreviewProgressColour;
  previewImage.Canvas.Brush.Color = clWhite;
  previewImage.Canvas.Brush.Style = TBrushStyle::bsSolid;
  if (preview) {
    FillRect(previewImage, {1, 1, 199, 199});
    host.RepaintPreview();
    host.ProcessMessages();
  }
  RandSeed = 1969;
  const int64_t area = int64_t{w} * h;
  if (!preview) host.ShowProgress(0, static_cast<int>((area / 200) * strokes), 1, 1);

  const Bitmap24* stroke = host.BuiltInPicture("PencilStroke");
  const Bitmap24* stroke2 = host.BuiltInPicture("PencilStroke2");
  const bool tableMissing = std::any_of(PencilStrokeTable.begin(), PencilStrokeTable.end(),
                                        [](const auto& e) { return !e; });
  if (tableMissing) {
    if (!stroke || !stroke2 || stroke->Empty() || stroke2->Empty()) {
      EndRun(host);
      return;
    }
    // A stop asked while the table was built takes effect here, after it.
    if (!BuildPencilStrokeTable(*stroke, *stroke2, host) || host.AbortRendering()) {
      StopRun(host);
      return;
    }
  }
  if (w < 3 || h < 3) {
    EndRun(host);
    ShowInPreview(dst, host);
    return;
  }

  const int n = strokes + length / 2;
  const int64_t total = (area / 200) * n;
  const int64_t shrinkEvery = total / 20;
  const int64_t lineScale = (area * n) / 200;
  StampCache cache;
  const uint8_t* src0 = source.Row(0);
  const ptrdiff_t stride = source.Stride();
  auto px = [&](int x, int y) { return src0 + y * stride + 3 * x; };

  for (int64_t k = 0; k <= total; ++k) {
    if (shrinkEvery > 0 && k % shrinkEvery == 0 && length > 10) length = length * 95 / 100;
    const int x = Random(w - 2) + 1;
    const int y = Random(h - 2) + 1;
    const int g1 = Lum(px(x - 1, y - 1)) + TwoThirdsSum(px(x - 1, y)) + Lum(px(x - 1, y + 1)) -
                   Lum(px(x + 1, y - 1)) - TwoThirdsSum(px(x + 1, y)) - Lum(px(x + 1, y + 1));
    const int g2 = Lum(px(x - 1, y - 1)) + TwoThirdsSum(px(x, y - 1)) + Lum(px(x + 1, y - 1)) -
                   Lum(px(x - 1, y + 1)) - TwoThirdsSum(px(x, y + 1)) - Lum(px(x + 1, y + 1));
    const int strength = (std::abs(g1) + std::abs(g2)) / 8;
    const double theta = g1 != 0 ? std::atan(static_cast<double>(g2) / g1) + 1.5708 : 0.0;
    const int dir = static_cast<int>(std::floor(57.0 * theta + Random(2)));
    const uint8_t* s = px(x, y);
    const int rgb[3] = {s[0], s[1], s[2]};
    int lum = (rgb[0] + rgb[1] + rgb[2]) / 3;

    if (strength >= threshold) {
      const int size = Random(length) / 2 + (length * strength) / 170 + 7;
      int tint[3];
      for (int c = 0; c < 3; ++c) tint[c] = ((colour * rgb[c] + (255 - colour) * lum) / 255 - 130) / 3;
      LayStamp(dst, cache.Get(dir, size), x, y, lum, 4, tint);
    } else if (abstraction < 255) {
      const int u = Random(256 - lum);
      const int v = Random(8 * abstraction);
      if (u >= v) {
        lum = lum * 108 / 100;
        const int size = Random(length) + 7;
        const int r = Random(100);
        int degree;
        if (r >= 15)
          degree = (y % 5 == 0 ? 38 : 325) + Random(2);
        else
          degree = Random(5) + (rgb[2] * 138) / 100;
        int tint[3];
        for (int c = 0; c < 3; ++c) tint[c] = ((colour * rgb[c] + (255 - colour) * lum) / 255 - 115) / 4;
        LayStamp(dst, cache.Get(degree, size), x, y, lum, 5, tint);
      }
    }

    if (host.AbortRendering()) {
      StopRun(host);
      return;
    }
    if (Random(1000) >= 998) {
      if (!preview) {
        if (k % 2 == 0) host.ShowProgress(static_cast<int>(k), static_cast<int>(total), 1, 1);
        host.RepaintResultPane();
      } else {
        ShowInPreview(dst, host);
        if (lineScale > 0) PreviewProgressLine(host, static_cast<int>((k * 200) / lineScale));
      }
      host.ProcessMessages();
    }
  }
  EndRun(host);
  ShowInPreview(dst, host);
}

void RenderNewPencilSketch(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                           RenderHost& host) {
  const auto& v = params.SliderValues;
  ApplyNewPencilSketch(source, result, v[0], v[1] + 1, v[2], v[3], v[4], host);
  const Bitmap24 sketch = result;
  ApplyFinishingOptions(sketch, result, params, host);
}

void PreviewNewPencilSketch(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params,
                            RenderHost& host) {
  const auto& v = params.SliderValues;
  const Bitmap24 copy = source;
  crop.Canvas.Brush.Color = clWhite;
  ApplyNewPencilSketch(copy, crop, v[0], v[1] + 1, v[2], v[3], v[4], host);
  ApplyFinishingOptions(crop, crop, params, host);
}
