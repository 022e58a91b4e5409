/*
 * Sets a drawing into a frame picture and makes triptychs, checking size and memory before any
 * large allocation. FindFrameOpening measures the white opening, PlaceInFrame turns it into a
 * scale and placement, and PictureWouldFit checks the limits and the budget. AddPictureFrame
 * chains these steps and replaces the drawing only on success. AddTriptych builds the three panels
 * by copying into a new picture. StretchDrawTriptych samples each target pixel back into the
 * source with the same layout and shading, so the preview matches without the full-size result.
 */
#include "imaging/effects/frames.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/primitives.h"

namespace {

bool WhiteAt(const Bitmap24& f, int x, int y) {
  const uint8_t* p = f.Row(y) + 3 * x;
  return IsFrameWhite(p[2], p[1], p[0]);
}

}  // namespace

TFrameOpening FindFrameOpening(const Bitmap24& f) {
  TFrameOpening o;
  const int w = f.Width(), h = f.Height();
  if (w <= 0 || h <= 0) return o;
  const int midY = h / 2, midX = w / 2;
  // The walk goes outward from the quarter point while pixels stay white. For w 400 with white
  // from 30 to 370 on the middle row, Left ends at 30 and Right at 400 - 370 - 3 = 27. A non-white
  // quarter point leaves the border at 0.
  for (int x = w / 4; x > 0 && WhiteAt(f, x, midY); --x) o.Left = x;
  for (int x = w - w / 4; x < w - 1 && WhiteAt(f, x, midY); ++x) o.Right = w - x - 3;
  for (int y = h / 4; y > 0 && WhiteAt(f, midX, y); --y) o.Top = y;
  for (int y = h - h / 4; y < h - 1 && WhiteAt(f, midX, y); ++y) o.Bottom = h - y - 3;
  return o;
}

bool PlaceInFrame(int frameWidth, int frameHeight, const TFrameOpening& o, int w, int h, TFramePlacement& p) {
  const int64_t openW = int64_t{frameWidth} - o.Left - o.Right, openH = int64_t{frameHeight} - o.Top - o.Bottom;
  if (openW <= 0 || openH <= 0) return false;
  // Frame 400 with opening 400 - 30 - 27 = 343 and drawing width 686 gives ScaleX 40000 (twice).
  // Width is then 800 and X is 30 * 2 = 60.
  p.ScaleX = int64_t{w} * 20000 / openW;
  p.ScaleY = int64_t{h} * 20000 / openH;
  p.Width = frameWidth * p.ScaleX / 20000;
  p.Height = frameHeight * p.ScaleY / 20000 - 1;
  p.X = o.Left * p.ScaleX / 20000;
  p.Y = o.Top * p.ScaleY / 20000;
  return true;
}

bool PictureWouldFit(int64_t width, int64_t height) {
  if (width < 1 || height < 1 || width > MaxImageColumns || height > MaxImageRows) return false;
  const size_t bytes = Bitmap24::StrideFor(static_cast<int>(width)) * static_cast<size_t>(height);
  const size_t used = PictureMemory::InUse() - PictureMemory::Pooled();
  // used is checked against the budget before the subtraction, so the unsigned difference cannot
  // wrap; pooled memory counts as free.
  return used <= PictureMemory::Budget() && bytes <= PictureMemory::Budget() - used;
}

TFramingOutcome AddPictureFrame(Bitmap24& drawing, Bitmap24 frame, const TColourOffsets* offsets) {
  const int w = drawing.Width(), h = drawing.Height();
  // An empty drawing or frame is reported as NoOpening.
  if (w <= 0 || h <= 0 || frame.Empty()) return TFramingOutcome::NoOpening;
  try {
    // The frame is rotated before measuring, so the opening is found in its final orientation.
    if (w < h && frame.Width() > frame.Height()) Rotate90InPlace(frame, 90);
    const int fw = frame.Width(), fh = frame.Height();
    const TFrameOpening opening = FindFrameOpening(frame);
    TFramePlacement place;
    if (!PlaceInFrame(fw, fh, opening, w, h, place)) return TFramingOutcome::NoOpening;
    // Every refusal comes before the large allocation, so the drawing stays as it was.
    if (place.Width > MaxImageColumns || place.Height > MaxImageRows) return TFramingOutcome::TooLarge;
    if (place.Width < 1 || place.Height < 1) return TFramingOutcome::TooLarge;
    if (!PictureWouldFit(place.Width, place.Height)) return TFramingOutcome::NoMemory;

    if (offsets) {
      // After the measurement: the opening is found on the unshifted frame.
      uint8_t lut[3][256];
      // The offsets are listed blue, green, red to match the byte order of each pixel.
      const int add[3] = {offsets->Blue, offsets->Green, offsets->Red};
      for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) lut[c][v] = ClampByte(v + add[c]);
      for (int y = 0; y < fh; ++y) {
        uint8_t* row = frame.Row(y);
        for (int x = 0; x < 3 * fw; x += 3) {
          row[x] = lut[0][row[x]];
          row[x + 1] = lut[1][row[x + 1]];
          row[x + 2] = lut[2][row[x + 2]];
        }
      }
    }

    Bitmap24 framed(static_cast<int>(place.Width), static_cast<int>(place.Height), kEveryPixelWritten);
    // StretchBilinear writes every pixel of framed.
    StretchBilinear(frame, framed);
    // The frame's memory is released before the drawing is copied in.
    frame = Bitmap24();
    Draw(framed, static_cast<int>(place.X), static_cast<int>(place.Y), drawing);
    framed.Canvas = drawing.Canvas;
    // The drawing is replaced only here, keeping its canvas state.
    drawing = std::move(framed);
    return TFramingOutcome::Framed;
  } catch (const std::bad_alloc&) {
    return TFramingOutcome::NoMemory;
  }
}

void ShadePanelEdges(Bitmap24& picture, int x0, int y0, int x1, int y1) {
  const int left = std::max(x0, 0), top = std::max(y0, 0);
  const int right = std::min(x1, picture.Width()), bottom = std::min(y1, picture.Height());
  // Only the first 11 rows and columns of the rectangle change.
  for (int y = top; y < bottom; ++y) {
    const int dy = y - y0;
    uint8_t* row = picture.Row(y);
    // Past the first 11 rows, only columns x0..x0+10 can change.
    const int xEnd = dy <= 10 ? right : std::min(right, x0 + 11);
    for (int x = left; x < xEnd; ++x) {
      const int dx = x - x0;
      int by = 0;
      // dy 0, dx 5 darkens by 80 in the top band. dx 3, dy 7 darkens by 56 in the left band. dx =
      // dy = 2 falls to the left band, by 64. dx 15, dy 12 is untouched.
      if (dy <= 10 && dy < dx)
        by = (10 - dy) * 8;
      else if (dx <= 10 && dx <= dy)
        by = (10 - dx) * 8;
      if (by == 0) continue;
      uint8_t* p = row + 3 * x;
      for (int c = 0; c < 3; ++c) p[c] = ClampByte(p[c] - by);
    }
  }
}

TFramingOutcome AddTriptych(Bitmap24& picture, int margin, int gap, TColor background) {
  margin = std::max(margin, 0);
  gap = std::max(gap, 0);
  const int w = picture.Width(), h = picture.Height();
  // A picture too small to split is returned unchanged, as Framed.
  if (w < 3 || h < 2) return TFramingOutcome::Framed;
  const int64_t tw = TriptychWidth(w, margin, gap), th = TriptychHeight(h, margin);
  if (tw > MaxImageColumns || th > MaxImageRows || tw < 1 || th < 1) return TFramingOutcome::TooLarge;
  if (!PictureWouldFit(tw, th)) return TFramingOutcome::NoMemory;
  try {
    // Take w 300, h 200, margin 40 and gap 20: the picture becomes 339 x 240 with p 100 and a 20.
    // The panels start at 20, 140 and 260, and the last is clipped to 79 columns.
    const int p = w / 3, a = margin / 2;
    Bitmap24 t;
    t.Canvas.Brush.Color = background;
    t.SetSize(static_cast<int>(tw), static_cast<int>(th));
    for (int k = 0; k < 3; ++k) {
      const int x = k * (p + gap) + a;
      // Panel k: columns kp..(k+1)p-1, rows 0..h-2; the part outside the new
      // picture (margin 0 and a width of 3p) is left out.
      const int cols = std::clamp(static_cast<int>(tw) - x, 0, p);
      // Only h - 1 rows are copied; the panel's last row keeps the background.
      const int rows = std::clamp(static_cast<int>(th) - a, 0, h - 1);
      for (int y = 0; y < rows; ++y)
        std::memcpy(t.Row(a + y) + 3 * static_cast<size_t>(x), picture.Row(y) + 3 * static_cast<size_t>(k) * p,
                    3 * static_cast<size_t>(cols));
      // The shading rectangle reaches a + h and is clipped to the picture.
      ShadePanelEdges(t, x, a, x + p, a + h);
    }
    t.Canvas = picture.Canvas;
    picture = std::move(t);
    return TFramingOutcome::Framed;
  } catch (const std::bad_alloc&) {
    return TFramingOutcome::NoMemory;
  }
}

void StretchDrawTriptych(Bitmap24& dst, const TRect& r, const Bitmap24& src, int margin, int gap, TColor background) {
  margin = std::max(margin, 0);
  gap = std::max(gap, 0);
  const int w = src.Width(), h = src.Height();
  const int64_t tw = TriptychWidth(w, margin, gap), th = TriptychHeight(h, margin);
  // Where AddTriptych leaves the picture as it is, so does its preview.
  if (w < 3 || h < 2 || tw > MaxImageColumns || th > MaxImageRows) {
    StretchDraw(dst, r, src);
    return;
  }
  const int64_t rw = int64_t{r.Right} - r.Left, rh = int64_t{r.Bottom} - r.Top;
  if (rw <= 0 || rh <= 0 || dst.Empty()) return;
  const int x0 = static_cast<int>(std::max<int64_t>(r.Left, 0)), x1 = static_cast<int>(std::min<int64_t>(r.Right, dst.Width()));
  const int y0 = static_cast<int>(std::max<int64_t>(r.Top, 0)), y1 = static_cast<int>(std::min<int64_t>(r.Bottom, dst.Height()));
  if (x0 >= x1 || y0 >= y1) return;
  const int p = w / 3, a = margin / 2;
  const uint8_t bg[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
  for (int y = y0; y < y1; ++y) {
    // Nearest sampling maps each target pixel back into the triptych's coordinates. The 64-bit
    // products cannot overflow for large pictures.
    const int ty = static_cast<int>(static_cast<uint64_t>(y - r.Top) * static_cast<uint64_t>(th) / static_cast<uint64_t>(rh));
    uint8_t* out = dst.Row(y);
    for (int x = x0; x < x1; ++x) {
      const int tx = static_cast<int>(static_cast<uint64_t>(x - r.Left) * static_cast<uint64_t>(tw) / static_cast<uint64_t>(rw));
      uint8_t* q = out + 3 * x;
      q[0] = bg[0], q[1] = bg[1], q[2] = bg[2];
      // Columns in the left margin give k -1 and keep the background.
      const int k = tx < a ? -1 : (tx - a) / (p + gap);
      if (k < 0 || k > 2) continue;
      const int dx = tx - a - k * (p + gap), dy = ty - a;
      // Gap columns and rows outside a panel keep the background unshaded.
      if (dx >= p || dy < 0 || dy >= h) continue;
      // A panel's last row keeps the background but is still shaded, as in AddTriptych.
      if (dy < h - 1) {
        const uint8_t* s = src.Row(dy) + 3 * (static_cast<size_t>(k) * p + dx);
        q[0] = s[0], q[1] = s[1], q[2] = s[2];
      }
      int by = 0;
      if (dy <= 10 && dy < dx)
        by = (10 - dy) * 8;
      else if (dx <= 10 && dx <= dy)
        by = (10 - dx) * 8;
      for (int c = 0; c < 3; ++c) q[c] = ClampByte(q[c] - by);
    }
  }
}
