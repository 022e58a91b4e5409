#include "imaging/effects/pencil_sketch.h"

#include <algorithm>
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
// blended with their neighbours, in place and in reading order. Only the left
// neighbour can have changed within the row, so it is carried in registers;
// everything else a pixel reads is final (the row above) or untouched (the
// pixel itself, the right neighbour and the row below).
void SoftenExtremes(Bitmap24& dst) {
  const int w = dst.Width(), h = dst.Height();
  for (int y = 1; y <= h - 2; ++y) {
    const uint8_t* up = dst.Row(y - 1);
    uint8_t* row = dst.Row(y);
    const uint8_t* down = dst.Row(y + 1);
    int left[3] = {row[0], row[1], row[2]};
    for (int x = 1; x <= w - 2; ++x) {
      uint8_t* p = row + 3 * x;
      const int sum = p[0] + p[1] + p[2];
      // (sum div 3) is 1 or at least 254.
      if ((sum < 3 || sum > 5) && sum < 762) {
        left[0] = p[0];
        left[1] = p[1];
        left[2] = p[2];
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        const int i = 3 * x + c;
        const int rest = 2 * p[c] + up[i - 3] + up[i] + up[i + 3] + row[i + 3] + down[i - 3] + down[i] + down[i + 3];
        left[c] = (rest + left[c]) / 10;
        p[c] = static_cast<uint8_t>(left[c]);
      }
    }
  }
}

// |a - b| in byte lanes (maximum less minimum), which vectorises.
inline uint8_t ByteDiff(uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::max(a, b) - std::min(a, b)); }

// Seed steps as one multiply-add: k steps from s are s * Mul[k] + Add[k].
struct SeedSteps {
  uint32_t mul[4], add[4];
  SeedSteps() {
    for (int k = 0; k < 4; ++k) {
      add[k] = RandomSeedAfter(0, static_cast<uint64_t>(k));
      mul[k] = RandomSeedAfter(1, static_cast<uint64_t>(k)) - add[k];
    }
  }
  uint32_t After(uint32_t s, int k) const { return s * mul[k] + add[k]; }
};

// Random(100) >= n after the step to s, as a comparison of s itself:
// (s * 100) div 2^32 >= n exactly when s >= ceil(n * 2^32 / 100).
constexpr uint32_t DrawAtLeast(uint64_t n) { return static_cast<uint32_t>(((n << 32) + 99) / 100); }

void SketchRows(const Bitmap24& src, Bitmap24& dst, const PencilTexture& texture, const TEffectParameters& params,
                RenderHost& host, bool& aborted) {
  const int w = src.Width(), h = src.Height();
  const auto& v = params.SliderValues;
  const int threshold = v[kPencilEdgeThreshold], edgeIntensity = v[kPencilEdgeIntensity], colour = v[kPencilColour],
            darken = v[kPencilDarken], contrast = v[kPencilContrast];
  const int th = texture.height;
  const uint32_t rowDraw = static_cast<uint32_t>(th - 3);
  const bool flipLightens = !params.SoftenEdges;
  aborted = false;
  const int columns = std::max(w - 2, 0);
  // Locals: the byte stores below could otherwise alias the texture.
  const uint8_t* const grey = texture.grey.data();
  const int textureWidth = texture.width;
  // The texture column each Q reads (a narrower texture repeats its last
  // column) and the neighbours' channels cut down to multiples of ten.
  int columnOf[256], tens[256];
  for (int i = 0; i < 256; ++i) {
    columnOf[i] = std::min(2 * i, textureWidth - 1);
    tens[i] = i / 10 * 10;
  }
  // Per byte of a row, the two halves of the edge measures: |c - left| +
  // |c - upper left| and |c - above| + |c - lower left|, for the whole row
  // at once so that the compiler can use vector lanes.
  std::vector<uint16_t> towardLeft(3 * static_cast<size_t>(columns)), towardAbove(3 * static_cast<size_t>(columns));
  uint16_t* const measureLeft = towardLeft.data();
  uint16_t* const measureAbove = towardAbove.data();
  // A fill pixel's U less its texture sample, by Q, and what the flip adds
  // (nothing while the edges are softened).
  int fillBase[256], flipLift[256];
  for (int q = 0; q < 256; ++q) {
    fillBase[q] = q + 2 * (darken - 127) + (q * contrast) / 64 - contrast;
    flipLift[q] = flipLightens ? q / 2 : 0;
  }
  // With the colour intensity a percentage, a fill channel's blend of a
  // and g, (colour a + (100 - colour) g) div 100, is a byte: a table [g][a].
  std::vector<uint8_t> mixTable;
  const uint8_t* mix = nullptr;
  if (colour >= 0 && colour <= 100 && columns > 0) {
    mixTable.resize(256 * 256);
    for (int g = 0; g < 256; ++g)
      for (int a = 0; a < 256; ++a)
        mixTable[static_cast<size_t>(256 * g + a)] = static_cast<uint8_t>((colour * a + (100 - colour) * g) / 100);
    mix = mixTable.data();
  }
  const SeedSteps steps;
  constexpr uint32_t textureChange = DrawAtLeast(92), flipOn = DrawAtLeast(51);
  int textureRow = 0;
  bool flip = false;
  for (int y = 1; y <= h - 2; ++y) {
    if (host.Busy()) {
      host.ShowProgress(y - 1, h - 3, 2, 3);
      host.ProcessMessages();
    }
    if (host.AbortRendering()) {
      aborted = true;
      return;
    }
    textureRow = y % (th - 2) + 1;
    const uint8_t* up = src.Row(y - 1);
    const uint8_t* row = src.Row(y);
    const uint8_t* down = src.Row(y + 1);
    uint8_t* out = dst.Row(y - 1);

    // One pass in pixel order. The generator: Random(100), on 92 or more a
    // new texture row and flip; then an edge pixel's flip and texture row,
    // or the three Random(1) of a fill pixel. Only the rare change of the
    // first draw branches, so the edge test does not stall the generator.
    const size_t bytes = 3 * static_cast<size_t>(columns);
    for (size_t i = 0; i < bytes; ++i) {
      const uint8_t c = row[i + 3];
      measureLeft[i] = static_cast<uint16_t>(ByteDiff(c, row[i]) + ByteDiff(c, up[i]));
      measureAbove[i] = static_cast<uint16_t>(ByteDiff(c, up[i + 3]) + ByteDiff(c, down[i]));
    }
    uint32_t seed = RandSeed;
    for (int j = 0; j < columns; ++j) {
      const uint8_t* c = row + 3 * (j + 1);
      const uint8_t* left = row + 3 * j;
      const uint16_t* ml = measureLeft + 3 * j;
      const uint16_t* ma = measureAbove + 3 * j;
      const int e1 = (ml[0] + ml[1] + ml[2]) / 4, e2 = (ma[0] + ma[1] + ma[2]) / 4;
      const bool isEdge = e1 >= threshold || e2 >= threshold;
      uint32_t base = steps.After(seed, 1);
      if (base >= textureChange) [[unlikely]] {
        const uint32_t s = steps.After(base, 1);
        textureRow = static_cast<int>((uint64_t{s} * rowDraw) >> 32) + 1;
        base = steps.After(s, 1);
        flip = base >= flipOn;
      }
      const uint32_t edgeFlip = steps.After(base, 1), edgeRow = steps.After(base, 2);
      const uint32_t fill = steps.After(base, 3);
      const int newRow = static_cast<int>((uint64_t{edgeRow} * rowDraw) >> 32) + 1;
      flip = isEdge ? edgeFlip >= flipOn : flip;
      textureRow = isEdge ? newRow : textureRow;
      seed = isEdge ? edgeRow : fill;

      uint8_t* o = out + 3 * j;
      if (isEdge) {
        const int e = 255 - e1 - e2 - 2 * edgeIntensity;
        int vc[3];
        for (int k = 0; k < 3; ++k) vc[k] = ClampByte(left[k] + e);
        const int greyPart = (100 - colour) * (vc[0] + vc[1] + vc[2]) / 3;
        for (int k = 0; k < 3; ++k) o[k] = ClampByte((greyPart + colour * vc[k]) / 100);
      } else {
        const int q = (3 * c[2] + 6 * c[1] + c[0]) / 10;
        const int t = grey[textureRow * textureWidth + columnOf[q]];
        int n[3];
        for (int k = 0; k < 3; ++k) n[k] = tens[left[k]];
        const int u = fillBase[q] - t + (flip ? flipLift[q] : 0);
        const int g = ClampByte(u + (n[0] + n[1] + n[2]) / 3);
        if (mix) {
          const uint8_t* mixRow = mix + 256 * g;
          for (int k = 0; k < 3; ++k) o[k] = mixRow[ClampByte(u + n[k])];
        } else {
          for (int k = 0; k < 3; ++k) {
            const int a = ClampByte(u + n[k]);
            o[k] = ClampByte((colour * a + (100 - colour) * g) / 100);
          }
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
  // The sketch is drawn on the picture turned by 40 degrees, which every
  // routine after the turn must still hold.
  int turnedWidth = 0, turnedHeight = 0;
  TurnedImageSize(source.Width(), source.Height(), 40, turnedWidth, turnedHeight);
  if (turnedWidth > MaxImageColumns || turnedHeight > MaxImageRows)
    throw RangeError("The picture is too large for this effect, which turns it by 40 degrees: turned, it would be " +
                     std::to_string(turnedWidth) + " x " + std::to_string(turnedHeight) + " pixels, at most " +
                     std::to_string(MaxImageColumns) + " x " + std::to_string(MaxImageRows));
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

void RenderPencilSketch1(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                         RenderHost& host) {
  if (!RenderPencilSketch1Final(source, result, params, host)) throw TFailureShown{};
}

void RenderPencilSketch1Preview(const Bitmap24& crop, Bitmap24& previewCrop, const TEffectParameters& params,
                                RenderHost& host) {
  Bitmap24 d = crop;
  Bitmap24 t;
  RotateImage(d, t, 30, host);
  ApplyPencilSketch(t, d, params, host);
  // Only the centre of the backward turn is kept, so only the centre is
  // turned (the same pixels as turning all of it and drawing it back).
  int wd = 0, hd = 0;
  TurnedImageSize(d.Width(), d.Height(), -30, wd, hd);
  const int left = -((crop.Width() - wd) / 2), top = -((crop.Height() - hd) / 2);
  if (left >= 0 && top >= 0 && left + crop.Width() <= wd && top + crop.Height() <= hd) {
    Bitmap24 centre(crop.Width(), crop.Height(), kEveryPixelWritten);
    RotateImageWindow(d, t, -30, host, left, top, centre);
    centre.Canvas = d.Canvas;
    previewCrop = std::move(centre);
    return;
  }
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
