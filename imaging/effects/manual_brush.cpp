/*
 * Sizes the retouch cursor and tip, turns tip greys into mask values, stamps the tip into a shared
 * opacity mask while tinting an overlay, and blends a rendered patch into the result through that
 * mask. Stamps only ever lower mask values and grow a TStrokeBox over the lowered pixels. Widened
 * turns the box into the clipped rectangle that BlendThroughMask reads the mask and patch over.
 */
#include "imaging/effects/manual_brush.h"

#include <algorithm>
#include <cstring>

#include "imaging/core/primitives.h"

int BrushCursorSide(int zoomPercent, int brushSize, bool doubled) {
  // The product is formed in long long so it cannot overflow. Zoom 100 with size 99 gives 9900 /
  // 120 = 82, so the side is 83; zoom 10 with size 5 gives 0, clamped to 16, so the side is 17.
  const long long r = std::clamp<long long>(static_cast<long long>(zoomPercent) * brushSize / 120, 16, 250);
  const int side = static_cast<int>(r) + 1;
  return doubled ? 2 * side : side;
}

int ManualBrushTipSide(int brushSize, bool doubled) {
  // An odd size is rounded up to even: 99 becomes 100, while 100 stays 100.
  const int s = brushSize + brushSize % 2;
  return doubled ? 2 * s : s;
}

int MaskValueForTip(int tipRed, int strength) {
  // Strength 100 returns the tip red unchanged. Strength 50 with a black tip gives 0 + 50 * 255 /
  // 100 = 127, so weaker strengths never make the mask fully transparent.
  return tipRed * strength / 100 + (100 - strength) * 255 / 100;
}

int BrushSizeAfterWheel(int size, bool wheelUp) {
  // Wheel up shrinks the brush and wheel down grows it, each by 5 and held inside
  // MinBrushSize..MaxBrushSize.
  return wheelUp ? std::max(MinBrushSize, size - 5) : std::min(MaxBrushSize, size + 5);
}

Bitmap24 MakeManualBrushTip(const Bitmap24& tipPicture, int side) {
  // A negative side is treated as 0, which gives an empty tip.
  Bitmap24 tip(std::max(side, 0), std::max(side, 0));
  StretchBilinear(tipPicture, tip);
  return tip;
}

TRgb TintPixel(TRgb pixel, int tipRed) {
  // From here t is below 250. With t = 0, red and blue are raised to at least 150 and green is
  // forced to 0.
  if (tipRed >= 250) return pixel;
  const int t = std::clamp(tipRed, 0, 255);
  pixel.R = static_cast<uint8_t>(std::max<int>(pixel.R, 150 - t));
  pixel.G = static_cast<uint8_t>(std::min<int>(pixel.G, 3 * t));
  pixel.B = static_cast<uint8_t>(std::max<int>(pixel.B, 150 - t));
  return pixel;
}

void TBrushMask::Reset(int width, int height) {
  Free();
  // A non-positive size leaves the mask freed and Empty.
  if (width <= 0 || height <= 0) return;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The budget is charged before the vector allocates. If either step throws, the mask stays in
  // the freed state left by Free().
  PictureMemory::Reservation reservation(bytes);
  values_.assign(bytes, 255);
  reservation_ = std::move(reservation);
  width_ = width;
  height_ = height;
}

void TBrushMask::Clear() { std::fill(values_.begin(), values_.end(), uint8_t{255}); }

void TBrushMask::Free() {
  // Swapping with an empty vector also releases the capacity, which clear() would keep.
  std::vector<uint8_t>().swap(values_);
  reservation_ = PictureMemory::Reservation();
  width_ = height_ = 0;
}

void TStrokeBox::Add(int x, int y) {
  // The first point added sets all four bounds.
  if (Empty()) {
    MinX = MaxX = x;
    MinY = MaxY = y;
    return;
  }
  MinX = std::min(MinX, x), MaxX = std::max(MaxX, x);
  MinY = std::min(MinY, y), MaxY = std::max(MaxY, y);
}

void TStrokeBox::Add(const TStrokeBox& other) {
  if (other.Empty()) return;
  Add(other.MinX, other.MinY);
  Add(other.MaxX, other.MaxY);
}

TRect TStrokeBox::Widened(int width, int height) const {
  if (Empty()) return {};
  // The right and bottom bounds are clipped to width and height and are used as exclusive.
  return {std::max(0, MinX - StrokeBoxMargin), std::max(0, MinY - StrokeBoxMargin),
          std::min(width, MaxX + StrokeBoxMargin), std::min(height, MaxY + StrokeBoxMargin)};
}

void StampManualBrush(const Bitmap24& tip, int strength, int x, int y, TBrushMask& mask, TStrokeBox& box,
                      const Bitmap24* result, Bitmap32* tint) {
  // Only the tip's part over the mask (the result's size) is visited.
  const int i0 = std::max(0, -x), j0 = std::max(0, -y);
  // i is limited so that x + i stays inside 0..mask width, and likewise for j.
  const int i1 = std::min(tip.Width(), mask.Width() - x), j1 = std::min(tip.Height(), mask.Height() - y);
  if (i0 >= i1 || j0 >= j1) return;
  // Only the mask changes unless the result and the tint both exist and both match the mask's
  // size.
  const bool tinting = result && tint && tint->Width() == mask.Width() && tint->Height() == mask.Height() &&
                       result->Width() == mask.Width() && result->Height() == mask.Height();
  // The mask value of each tip grey, once.
  uint8_t value[256];
  for (int t = 0; t < 256; ++t) value[t] = static_cast<uint8_t>(std::clamp(MaskValueForTip(t, strength), 0, 255));
  TStrokeBox lowered;
  for (int j = j0; j < j1; ++j) {
    const uint8_t* t = tip.Row(j);
    // The row pointer is taken at column 0 and indexed by the absolute column px.
    uint8_t* m = &mask.At(0, y + j);
    int first = -1, last = -1;
    for (int i = i0; i < i1; ++i) {
      const int red = t[3 * i + 2];
      const int px = x + i;
      const uint8_t v = value[red];
      if (v < m[px]) m[px] = v;
      // This also catches pixels lowered by earlier stamps, so the row's first..last span covers
      // every value below 255 under this stamp.
      if (m[px] < 255) {
        if (first < 0) first = px;
        last = px;
      }
      if (tinting && red < 250) {
        uint8_t* d = tint->Pixel(px, y + j);
        TRgb c;
        // A nonzero alpha means the pixel is already tinted, so the new tint starts from that
        // colour. Bytes are stored in B, G, R order.
        if (d[3]) {
          c = {d[2], d[1], d[0]};
        } else {
          const uint8_t* s = result->Row(y + j) + 3 * px;
          c = {s[2], s[1], s[0]};
        }
        c = TintPixel(c, red);
        d[0] = c.B, d[1] = c.G, d[2] = c.R, d[3] = 255;
      }
    }
    if (first >= 0) {
      lowered.Add(first, y + j);
      lowered.Add(last, y + j);
    }
  }
  box.Add(lowered);
}

namespace {
// a / n rounded to the nearest integer, halves away from zero (n > 0).
int RoundedQuotient(int64_t a, int64_t n) { return static_cast<int>(a >= 0 ? (2 * a + n) / (2 * n) : -((-2 * a + n) / (2 * n))); }
}  // namespace

std::vector<TPoint> StampCentresAlong(TPoint from, TPoint to, int spacing) {
  spacing = std::max(1, spacing);
  const int64_t dx = static_cast<int64_t>(to.X) - from.X, dy = static_cast<int64_t>(to.Y) - from.Y;
  const int64_t longest = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  // From (0,0) to (10,3) with spacing 4: longest is 10, giving 3 steps, so the centres are (3,1),
  // (7,2) and (10,3). When the two points are equal, a single step lands on to.
  const int64_t steps = std::max<int64_t>(1, (longest + spacing - 1) / spacing);
  std::vector<TPoint> centres;
  centres.reserve(static_cast<size_t>(steps));
  for (int64_t i = 1; i <= steps; ++i)
    centres.push_back({from.X + RoundedQuotient(dx * i, steps), from.Y + RoundedQuotient(dy * i, steps)});
  return centres;
}

// A side of 100 gives a spacing of 12.
int StampSpacing(int tipSide) { return std::max(1, tipSide / 8); }

void StampManualBrushAlong(const Bitmap24& tip, int strength, TPoint from, TPoint to, TBrushMask& mask,
                           TStrokeBox& box, const Bitmap24* result, Bitmap32* tint) {
  const int w = tip.Width(), h = tip.Height();
  for (const TPoint c : StampCentresAlong(from, to, StampSpacing(std::max(w, h))))
    StampManualBrush(tip, strength, c.X - w / 2, c.Y - h / 2, mask, box, result, tint);
}

void BlendThroughMask(Bitmap24& result, const Bitmap24& q, const TBrushMask& mask, const TRect& box) {
  const int left = std::max({0, box.Left}), top = std::max({0, box.Top});
  const int right = std::min({box.Right, result.Width(), mask.Width()});
  const int bottom = std::min({box.Bottom, result.Height(), mask.Height()});
  for (int y = top; y < bottom; ++y) {
    uint8_t* p = result.Row(y);
    // The patch q has its top-left corner at the box's corner.
    const int qy = y - box.Top;
    const bool qRow = qy >= 0 && qy < q.Height();
    const uint8_t* qr = qRow ? q.Row(qy) : nullptr;
    for (int x = left; x < right; ++x) {
      const int m = mask.At(x, y);
      if (m == 255) continue;
      const int qx = x - box.Left;
      const bool inQ = qRow && qx >= 0 && qx < q.Width();
      for (int c = 0; c < 3; ++c) {
        // Pixels that fall outside q are blended with white.
        const int qc = inQ ? qr[3 * qx + c] : 255;
        p[3 * x + c] = static_cast<uint8_t>(BlendThroughMaskChannel(m, p[3 * x + c], qc));
      }
    }
  }
}

void CopyClippedBlock(const Bitmap24& from, int x, int y, Bitmap24& to) {
  // The block is filled white first so that any part lying outside from stays white.
  to.Fill(clWhite);
  const int i0 = std::max(0, -x), j0 = std::max(0, -y);
  const int i1 = std::min(to.Width(), from.Width() - x), j1 = std::min(to.Height(), from.Height() - y);
  if (i0 >= i1 || j0 >= j1) return;
  for (int j = j0; j < j1; ++j)
    std::memcpy(to.Row(j) + 3 * i0, from.Row(y + j) + 3 * (x + i0), static_cast<size_t>(i1 - i0) * 3);
}
