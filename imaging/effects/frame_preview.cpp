/*
 * Draws the frames window's square preview, style by style, straight from the scene's values.
 * Realistic and coloured frames stretch the frame picture over 700 x 700, so only its top-left
 * part lands in the preview; the opening's corner is found on row and column 180 and the source is
 * set into it. The triptych draws a scaled band through StretchDrawTriptych. Brush strokes call
 * the window's stroke painter for two bands. Solid and lined frames lay the fill and source on
 * grey. Every style ends with the 2-pixel border, which also resets the canvas.
 */
#include "imaging/effects/frame_preview.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"

namespace {

constexpr int Side = FramePreviewSide;
// A colour value below this is a frame pixel in the preview's search.
constexpr TColor PreviewFrameBelow = 0xD2F000;
// The triptych preview's ground is white under a darker fill, grey under a lighter one.
constexpr TColor TriptychGroundBelow = 0xA279C0;

TColor ValueAt(const Bitmap24& b, int x, int y) {
  // Bytes are stored blue, green, red; RGB rebuilds the colour value so it compares against the
  // TColor constants.
  const uint8_t* p = b.Row(y) + 3 * x;
  return RGB(p[2], p[1], p[0]);
}

void FillArea(Bitmap24& b, TRect r, TColor c) {
  // The canvas is saved and restored so the brush change does not leak to later drawing.
  const TCanvasState keep = b.Canvas;
  b.Canvas.Brush = TBrush{c, TBrushStyle::bsSolid};
  FillRect(b, r);
  b.Canvas = keep;
}

void Line(Bitmap24& b, TColor c, std::initializer_list<TPoint> points) {
  b.Canvas.Pen = TPen{c, 1, TPenStyle::psSolid};
  // At least one point is required, because the first one is read before the loop. The pen is left
  // set afterwards.
  auto p = points.begin();
  MoveTo(b, p->X, p->Y);
  for (++p; p != points.end(); ++p) LineTo(b, p->X, p->Y);
}

void AddOffsets(Bitmap24& b, const TColourOffsets& o) {
  for (int y = 0; y < b.Height(); ++y) {
    uint8_t* row = b.Row(y);
    for (int x = 0; x < b.Width(); ++x) {
      uint8_t* p = row + 3 * x;
      p[0] = ClampByte(p[0] + o.Blue);
      p[1] = ClampByte(p[1] + o.Green);
      p[2] = ClampByte(p[2] + o.Red);
    }
  }
}

// (preview * 5d + D * (100 - 5d)) div 100 per channel.
void MixInto(uint8_t* p, const uint8_t* d, int k) {
  // k 1 keeps 5% of the preview, k 10 gives half and half, and k 20 keeps only the preview. With
  // preview 200, strokes 100 and k 10: (200 * 50 + 100 * 50) / 100 = 150.
  for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * 5 * k + d[c] * (100 - 5 * k)) / 100);
}

// The brush-stroke band: strokes painted over the band of the preview and
// blended in, fading over 20 pixels from the band's middle. False when the
// window was closed before painting.
bool BrushBand(Bitmap24& preview, bool top, int g, int size, const TFramePreviewScene& scene,
               const TFramePreviewHooks& hooks) {
  // The top band is Side wide and g high; the left band is g wide and Side high. Both take the
  // preview's top-left corner as the stroke source.
  Bitmap24 s = top ? Bitmap24(Side, g) : Bitmap24(g, Side);
  CopyRect(s, TRect{0, 0, s.Width(), s.Height()}, preview, TRect{0, 0, s.Width(), s.Height()});
  Bitmap24 d;
  d.Canvas.Brush.Color = scene.Fill;
  // The strokes are painted onto a bitmap already filled with the scene's fill.
  d.SetSize(s.Width(), s.Height());
  d.Fill(scene.Fill);
  // A closed window is checked before the slow stroke painting starts.
  if (hooks.Closed && hooks.Closed()) return false;
  if (hooks.PaintStrokes) {
    if (top)
      hooks.PaintStrokes(s, d, size, 190, 0, 40, 150);
    else
      hooks.PaintStrokes(s, d, size, 230, 0, 55, 150);
  }
  const int half = g / 2;
  for (int y = 0; y < std::min(top ? g : Side, Side); ++y) {
    uint8_t* row = preview.Row(y);
    const uint8_t* drow = d.Row(y);
    for (int x = 0; x < (top ? Side : std::min(g, Side)); ++x) {
      // i is the distance from the outer edge: the row for the top band, the column for the left
      // one.
      const int i = top ? y : x;
      uint8_t* p = row + 3 * x;
      const uint8_t* q = drow + 3 * x;
      // With g 100 (half 50), depths up to 51 take the strokes outright, 52..70 blend with k
      // 2..20, and deeper pixels keep the preview.
      if (i <= half + 1)
        std::copy(q, q + 3, p);
      else if (i - half <= 20)
        MixInto(p, q, i - half);
    }
  }
  return true;
}

}  // namespace

TBrushPreviewBands BrushPreviewBands(int margin) {
  TBrushPreviewBands b;
  if (margin >= 350) return b;
  b.Painted = true;
  // The band is the margin rounded down to even, at least 10. Margin 150 gives band 150, top size
  // 70 and left size 68; margin 5 gives band 10.
  b.Band = std::max(10, margin / 2 * 2);
  b.TopSize = std::min(b.Band / 3 + 20, 120);
  b.LeftSize = std::min(b.Band / 3 + 18, 100);
  return b;
}

void RenderFramePreview(Bitmap24& preview, const TFramePreviewScene& scene, const TFramePreviewHooks& hooks) {
  // The preview is reallocated only when its size is not Side x Side.
  if (preview.Width() != Side || preview.Height() != Side) preview = Bitmap24(Side, Side);
  preview.Canvas = TCanvasState{};
  // A negative margin counts as 0; the source is drawn half a margin in.
  const int m = std::max(0, scene.Margin), half = m / 2;
  const Bitmap24 none;
  const Bitmap24& source = scene.Source ? *scene.Source : none;
  switch (scene.Style) {
    case frRealistic:
    case frColored: {
      const Bitmap24 empty(1, 1);
      // A missing frame picture is stretched from a 1 x 1 bitmap.
      StretchDraw(preview, TRect{0, 0, 700, 700}, scene.FramePicture ? *scene.FramePicture : empty);
      int t = 0, u = 0;
      // The lowest frame pixel on column 180 gives the opening's top; it stays 0 when none is
      // found.
      for (int y = Side - 1; y >= 0; --y)
        if (ValueAt(preview, 180, y) < PreviewFrameBelow) {
          t = y;
          break;
        }
      for (int x = Side - 1; x >= 0; --x)
        if (ValueAt(preview, x, 180) < PreviewFrameBelow) {
          u = x;
          break;
        }
      // Offsets are added after the search, so the opening is found on the unshifted frame.
      if (scene.Style == frColored) AddOffsets(preview, scene.Offsets);
      FillArea(preview, TRect{u, t, Side, Side}, scene.Fill);
      Draw(preview, u + half, t + half, source);
      break;
    }
    case frTriptych: {
      // The sums are widened to 64 bits so large margins, gaps or sizes cannot overflow.
      const int64_t wide = 2 * int64_t{m} + scene.SourceShownWidth + 2 * int64_t{scene.Gap};
      const int64_t high = 2 * int64_t{m} + scene.SourceShownHeight;
      preview.Fill(scene.Fill < TriptychGroundBelow ? clWhite : RGB(128, 128, 128));
      TRect band;
      if (wide >= high) {
        // k is half the band's thickness. wide 1200 and high 800 give floor(133.3) / 2 = 66, so
        // the band covers rows 34..166.
        const int k = static_cast<int>(std::floor(static_cast<double>(high) / static_cast<double>(wide) * 200)) / 2;
        band = TRect{0, 100 - k, Side, 100 + k};
      } else {
        const int k = static_cast<int>(std::floor(static_cast<double>(wide) / static_cast<double>(high) * 200)) / 2;
        band = TRect{100 - k, 0, 100 + k, Side};
      }
      FillArea(preview, band, scene.Fill);
      StretchDrawTriptych(preview, band, source, m, scene.Gap, scene.Fill);
      break;
    }
    case frBrushstrokes: {
      preview.Fill(clBlack);
      FillArea(preview, TRect{2, 2, Side, half + 2}, scene.Fill);
      FillArea(preview, TRect{2, 2, half + 2, Side}, scene.Fill);
      Draw(preview, half, half, source);
      // The plain preview is shown before the slow strokes begin.
      if (hooks.Repaint) hooks.Repaint();
      const TBrushPreviewBands bands = BrushPreviewBands(m);
      if (!bands.Painted) break;
      if (hooks.SetBusy) hooks.SetBusy(true);
      // Idle clears the busy flag on every way out of this case, exceptions included.
      struct Idle {
        const TFramePreviewHooks& hooks;
        ~Idle() {
          if (hooks.SetBusy) hooks.SetBusy(false);
        }
      } idle{hooks};
      // The left band is painted only when the top band was not stopped by a closed window.
      if (BrushBand(preview, true, bands.Band, bands.TopSize, scene, hooks))
        BrushBand(preview, false, bands.Band, bands.LeftSize, scene, hooks);
      break;
    }
    default: {  // frSolid, frLined
      preview.Fill(RGB(128, 128, 128));
      FillArea(preview, TRect{2, 2, Side, half + 2}, scene.Fill);
      FillArea(preview, TRect{2, 2, half + 2, Side}, scene.Fill);
      Draw(preview, half, half, source);
      if (scene.Style == frLined) {
        Line(preview, scene.Line, {{half - 2, half - 2}, {Side, half - 2}});
        Line(preview, scene.Line, {{half - 2, half - 2}, {half - 2, Side}});
      }
      break;
    }
  }
  DrawFramePreviewBorder(preview);
}

void DrawFramePreviewBorder(Bitmap24& preview) {
  // The outer square is drawn first, then the inner one; the canvas is reset afterwards so no pen
  // setting carries over.
  Line(preview, clBlack, {{0, 0}, {199, 0}, {199, 199}, {0, 199}, {0, 0}});
  Line(preview, clBlack, {{1, 1}, {198, 1}, {198, 198}, {1, 198}, {1, 0}});
  preview.Canvas = TCanvasState{};
}
