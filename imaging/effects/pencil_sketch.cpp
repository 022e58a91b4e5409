#include "imaging/effects/pencil_sketch.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "imaging/filters/blur_filters.h"
#include "imaging/core/drawing.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"

namespace {

constexpr int TextureWidth = 512;
constexpr int TextureHeight = 166;

// The grey of every texture pixel, (B + R + G) div 3, row by row. Without
// the built-in picture the grain is a flat mid grey, which adds no grain.
struct PencilTexture {
  int width = TextureWidth;
  int height = TextureHeight;
  std::vector<uint8_t> grey;

  explicit PencilTexture(const Bitmap24* picture) {
    if (picture && picture->Width() >= 1 && picture->Height() >= 4) {
      width = picture->Width();
      height = picture->Height();
      grey.resize(static_cast<size_t>(width) * height);
      for (int y = 0; y < height; ++y) {
        const uint8_t* p = picture->Row(y);
        for (int x = 0; x < width; ++x, p += 3) grey[static_cast<size_t>(y) * width + x] = (p[0] + p[2] + p[1]) / 3;
      }
    } else {
      grey.assign(static_cast<size_t>(width) * height, 128);
    }
  }

  // Column 2Q of the row; a narrower texture repeats its last column.
  int At(int row, int column) const {
    if (column >= width) column = width - 1;
    return grey[static_cast<size_t>(row) * width + column];
  }
};

// Pixels that came out nearly black (mean exactly 1) or nearly white are
// blended with their neighbours, in place and in reading order.
void SoftenExtremes(Bitmap24& dst) {
  const int w = dst.Width(), h = dst.Height();
  for (int y = 1; y <= h - 2; ++y) {
    const uint8_t* up = dst.Row(y - 1);
    uint8_t* row = dst.Row(y);
    const uint8_t* down = dst.Row(y + 1);
    for (int x = 1; x <= w - 2; ++x) {
      uint8_t* p = row + 3 * x;
      const int mean = (p[0] + p[1] + p[2]) / 3;
      if (mean != 1 && mean < 254) continue;
      for (int c = 0; c < 3; ++c) {
        const int i = 3 * x + c;
        const int sum = up[i - 3] + up[i] + up[i + 3] + row[i - 3] + row[i + 3] + down[i - 3] + down[i] + down[i + 3];
        p[c] = static_cast<uint8_t>((2 * p[c] + sum) / 10);
      }
    }
  }
}

inline int AbsDiff(int a, int b) { return a > b ? a - b : b - a; }

void SketchRows(const Bitmap24& src, Bitmap24& dst, const PencilTexture& texture, const TEffectParameters& params,
                RenderHost& host, bool& aborted) {
  const int w = src.Width(), h = src.Height();
  const auto& v = params.SliderValues;
  const int threshold = v[0], edgeIntensity = v[1], colour = v[2], darken = v[3], contrast = v[4];
  const int th = texture.height;
  bool flip = false;
  aborted = false;
  // The generator's seed stays in a register along a row and goes back to
  // RandSeed before the host is called.
  const uint32_t threeSteps = RandomSeedAfter(0, 3), threeStepsMultiplier = RandomSeedAfter(1, 3) - threeSteps;
  for (int y = 1; y <= h - 2; ++y) {
    if (host.Busy()) {
      host.ShowProgress(y - 1, h - 3, 2, 3);
      host.ProcessMessages();
    }
    if (host.AbortRendering()) {
      aborted = true;
      return;
    }
    uint32_t seed = RandSeed;
    int textureRow = y % (th - 2) + 1;
    const uint8_t* up = src.Row(y - 1);
    const uint8_t* row = src.Row(y);
    const uint8_t* down = src.Row(y + 1);
    uint8_t* out = dst.Row(y - 1);
    for (int x = 1; x <= w - 2; ++x) {
      const uint8_t* c = row + 3 * x;
      const uint8_t* left = c - 3;
      const uint8_t* upperLeft = up + 3 * (x - 1);
      const uint8_t* above = up + 3 * x;
      const uint8_t* lowerLeft = down + 3 * (x - 1);
      const int q = (3 * c[2] + 6 * c[1] + c[0]) / 10;
      if (RandomFrom(seed, 100) >= 92) {
        textureRow = RandomFrom(seed, th - 3) + 1;
        flip = RandomFrom(seed, 100) >= 51;
      }
      int s1 = 0, s2 = 0;
      for (int k = 0; k < 3; ++k) {
        s1 += AbsDiff(c[k], left[k]) + AbsDiff(c[k], upperLeft[k]);
        s2 += AbsDiff(c[k], above[k]) + AbsDiff(c[k], lowerLeft[k]);
      }
      const int e1 = s1 / 4, e2 = s2 / 4;
      uint8_t* o = out + 3 * (x - 1);
      if (e1 >= threshold || e2 >= threshold) {
        flip = RandomFrom(seed, 100) >= 51;
        textureRow = RandomFrom(seed, th - 3) + 1;
        int vc[3];
        for (int k = 0; k < 3; ++k) vc[k] = ClampByte(left[k] - 2 * edgeIntensity + 255 - e1 - e2);
        const int greyPart = (100 - colour) * (vc[0] + vc[1] + vc[2]) / 3;
        for (int k = 0; k < 3; ++k) o[k] = ClampByte((greyPart + colour * vc[k]) / 100);
      } else {
        seed = seed * threeStepsMultiplier + threeSteps;  // three draws of Random(1)
        const int t = texture.At(textureRow, 2 * q);
        int n[3];
        for (int k = 0; k < 3; ++k) n[k] = left[k] / 10 * 10;
        int value = q - t + 2 * (darken - 127);
        if (flip && !params.SoftenEdges) value += q / 2;
        const int u = value + (q * contrast) / 64 - contrast;
        const int g = ClampByte(u + (n[0] + n[1] + n[2]) / 3);
        for (int k = 0; k < 3; ++k) {
          const int a = ClampByte(u + n[k]);
          o[k] = ClampByte((colour * a + (100 - colour) * g) / 100);
        }
      }
    }
    RandSeed = seed;
  }
}

}  // namespace

void ApplyPencilSketch(const Bitmap24& srcIn, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 holder;
  const Bitmap24* from = &srcIn;
  if (&srcIn == &dst) {
    holder = srcIn;
    from = &holder;
  }
  const Bitmap24& src = *from;
  CheckRowTable(src.Height());
  CheckColumns(src.Width());
  RandSeed = 1969;
  dst.SetSize(src.Width(), src.Height());
  dst.Canvas.Pen.Color = clWhite;
  dst.Canvas.Brush.Color = clWhite;
  dst.Fill(clWhite);

  const PencilTexture texture(host.BuiltInPicture(PencilTexturePictureName));
  bool aborted = false;
  SketchRows(src, dst, texture, params, host, aborted);
  if (aborted) return;

  if (params.SoftenEdges) SoftenExtremes(dst);
  const Bitmap24* tile = host.PaperTile();
  if (params.UseTexture && tile && !tile->Empty())
    ApplyPaperTexture(dst, TextureStrengthValue(params.TextureStrength), *tile, tile->Width(), tile->Height());
}

bool RenderPencilSketch1Final(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                              RenderHost& host) {
  try {
    Bitmap24 work(source.Width(), source.Height());
    host.ShowProgress(0, 100, 1, 3);
    host.ProcessMessages();
    host.HideResultPane();
    if (!RotateBitmap(source, result, 40, host)) {
      // The turn has shown the message and the result pane again.
      host.ShowProgress(101, 100, 3, 3);
      host.ProcessMessages();
      host.SetBusy(false);
      return false;
    }
    ApplyPencilSketch(result, work, params, host);
    if (!RotateBitmap(work, result, -40, host)) {
      host.ShowProgress(101, 100, 3, 3);
      host.ProcessMessages();
      host.SetBusy(false);
      return false;
    }
    work = Bitmap24();
    host.ProcessMessages();
    const int left = (result.Width() - source.Width()) / 2;
    const int top = (result.Height() - source.Height()) / 2;
    CropBitmap(result, left, top, left + source.Width(), top + source.Height());
    host.ShowProgress(95, 100, 3, 3);
    host.ProcessMessages();
    Soften3x3(result);
    host.ShowProgress(100, 100, 3, 3);
    host.ProcessMessages();
    host.ShowResultPane();
    return true;
  } catch (const std::bad_alloc&) {
    host.SetAbortRendering();
    host.SetStopBatch();
    host.ShowProgress(101, 100, 3, 3);
    host.ProcessMessages();
    host.SetBusy(false);
    host.ShowMessage(NotEnoughMemoryMessage);
    host.ShowResultPane();
    return false;
  }
}

void RenderPencilSketch1Preview(const Bitmap24& crop, Bitmap24& previewCrop, const TEffectParameters& params,
                                RenderHost& host) {
  Bitmap24 d = crop;
  Bitmap24 t;
  RotateImage(d, t, 30, host);
  ApplyPencilSketch(t, d, params, host);
  RotateImage(d, t, -30, host);
  d.SetSize(crop.Width(), crop.Height());
  Draw(d, (d.Width() - t.Width()) / 2, (d.Height() - t.Height()) / 2, t);
  previewCrop = std::move(d);
}

void SoftenPencilSketch1Preview(Bitmap24& preview) { Soften3x3(preview); }

void PatchPencilSketch1(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 a = p;
  Bitmap24 b = q;
  RotateImage(b, a, 40, host);
  ApplyPencilSketch(a, b, params, host);
  RotateImage(b, a, -40, host);
  b = Bitmap24(p.Width(), p.Height());
  Draw(b, (b.Width() - a.Width()) / 2, (b.Height() - a.Height()) / 2, a);
  Soften3x3(b);
  q = std::move(b);
}
