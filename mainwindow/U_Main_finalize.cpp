// The last stage of every final render: the mat and its outlines, the frame
// shadows, the brush-stroke border, the picture frames and the text. The
// frames and the triptych belong to the frames window, the text to the
// add-text window.
#include <QLabel>
#include <algorithm>

#include "automation/U_batch.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/core/drawing.h"
#include "imaging/effects/random_strokes.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "platform/cursor.h"
#include "platform/window_style.h"
#include "tools/U_controls2.h"

namespace {

// Darkens the top and left 11-pixel bands of the picture, 80 at the edge
// down to 0, and blurs the 10 x 10 corner where they meet.
void ShadowTopLeft(Bitmap24& r) {
  const int w = r.Width(), h = r.Height();
  auto lower = [](uint8_t* p, int by) {
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::max(0, p[c] - by));
  };
  for (int y = 0; y <= 10 && y < h; ++y) {
    uint8_t* row = r.Row(y);
    for (int x = y + 1; x < w; ++x) lower(row + 3 * x, (10 - y) * 8);
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* row = r.Row(y);
    for (int x = 0; x <= 10 && x < w && x <= y; ++x) lower(row + 3 * x, (10 - x) * 8);
  }
  Bitmap24 t(10, 10);
  CopyRect(t, TRect{0, 0, 10, 10}, r, TRect{0, 0, 10, 10});
  BoxBlur3x3(t);
  CopyRect(r, TRect{0, 0, std::min(10, w), std::min(10, h)}, t, TRect{0, 0, std::min(10, w), std::min(10, h)});
}

// Per channel (R * 5d + B * (100 - 5d)) div 100.
void Mix(uint8_t* r, const uint8_t* b, int d) {
  for (int c = 0; c < 3; ++c) r[c] = static_cast<uint8_t>((r[c] * 5 * d + b[c] * (100 - 5 * d)) / 100);
}

// The stroke band's weight at index i across it (0 at the band's first
// row or column): -1 takes B whole, 0..20 mixes, anything above keeps R.
// Outer bands (top, left) have R's edge at i = 0; inner ones (bottom,
// right) at i = b - 1.
int BandMix(int i, int half, bool edgeFirst) {
  if (edgeFirst) return i <= half + 1 ? -1 : i - half;
  return i > half ? -1 : half - i;
}

}  // namespace

void TForm1::Finalize() {
  NormalizeTopmostWindows();
  const TFrameChoice frame = Seams.LoadFrameChoice ? Seams.LoadFrameChoice() : TFrameChoice{};

  if (AbortRendering()) {
    ResultWidth = SourceWidth;
    ResultHeight = SourceHeight;
    ShowProgress(100, 100, 1, 1);
    EndProgressDisplay();  // also when the routine had cleared Busy already
    ShowPanesAtNaturalSize();
    CenterImages();
    Busy = false;
    RestoreTopmostWindows();
    return;
  }

  const TEffectParameters params = EffectParameters();
  const bool useFrame = params.UseFrame;
  const int style = frame.Style;
  const bool shadowed = useFrame && (style == frRealistic || style == frColored);
  const int m = useFrame && style != frTriptych ? std::max(0, frame.Margin) : 0;
  // The frame colours live on the parameters window.
  const TColor fill = TForm5::FillColour(), line = TForm5::LineColour();

  if (shadowed) ShadowTopLeft(Image2);

  // The mat: the source-sized block at the result's centre, in a margin of
  // the fill colour. Without a frame this only crops the result.
  Bitmap24 f;
  f.Canvas.Brush.Color = fill;
  f.SetSize(SourceWidth + m, SourceHeight + m);
  f.Fill(fill);
  const int sx = (Image2.Width() - SourceWidth) / 2, sy = (Image2.Height() - SourceHeight) / 2;
  CopyRect(f, TRect{m / 2, m / 2, SourceWidth + m / 2, SourceHeight + m / 2}, Image2,
           TRect{sx, sy, sx + SourceWidth, sy + SourceHeight});

  if (useFrame && m > 0 && style != frTriptych) {
    const int a = m / 2, fw = f.Width(), fh = f.Height();
    f.Canvas.Brush.Style = TBrushStyle::bsClear;
    f.Canvas.Pen = TPen{fill, 1, TPenStyle::psSolid};
    Rectangle(f, a, a, fw - a - 1, fh - a - 1);
    Rectangle(f, a + 1, a + 1, fw - a - 2, fh - a - 2);
    if (style == frLined) {
      const int c = (m - 5) / 2;
      f.Canvas.Pen.Color = line;
      Rectangle(f, c, c, fw - c - 1, fh - c - 1);
    }
    f.Canvas = TCanvasState{};
  }

  Image2 = std::move(f);
  ResultPictureChanged();
  ResultWidth = Image2.Width();
  ResultHeight = Image2.Height();

  if (shadowed) ShadowTopLeft(Image2);
  if (useFrame && style == frBrushstrokes) BrushStrokeBorder(m);

  if (useFrame) {
    if (style == frRealistic && Seams.AddFrame) Seams.AddFrame(Image2, frame.RealisticPicture);
    if (style == frColored && Form5) Form5->AddColorFrame(Image2, frame.ColouredPicture);
    if (style == frTriptych && Seams.AddTriptych) Seams.AddTriptych(Image2, frame.Margin);
    ResultPictureChanged();
  }

  ResultWidth = Image2.Width();
  ResultHeight = Image2.Height();
  Busy = false;
  if (!(Form2 && Form2->isVisible())) ReshowParameters = true;
  ShowPanesAtNaturalSize();
  CenterImages();

  if (params.UseText && Seams.AddText) {
    Seams.AddText();
    ResultPictureChanged();
  }

  RestoreTopmostWindows();
  if (Form4 && Form4->Collapsed) Form4->Image7Click();
}

void TForm1::BrushStrokeBorder(int margin) {
  ShowPanesAtNaturalSize();
  CenterImages();
  const TPanePicture pane = ScrollBox2->Picture();
  Image7->setGeometry(ResultCoverRect());
  Image7->show();
  Image7->raise();
  Image6->move(ScrollBox2->x() + pane.Left + pane.Width / 2 - Image6->width() / 2,
               ScrollBox2->y() + pane.Top + pane.Height / 2 - Image6->height() / 2);
  Image6->show();
  Image6->raise();
  FinishingBusy = true;
  Busy = true;
  const WaitCursor hourglass;

  const int b = std::max(10, 2 * (margin / 2));
  const int half = b / 2;
  Bitmap24& r = Image2;
  const int w = r.Width(), h = r.Height();

  struct TBand {
    bool horizontal;  // a band of rows (top, bottom) or of columns (left, right)
    bool edgeFirst;   // R's outer edge at the band's index 0
    int strokeSize, maximum, edge;
  };
  const TBand bands[4] = {
      {true, true, std::min(b / 3 + 20, 120), 190, 40},
      {true, false, std::min(b / 3 + 20, 120), 190, 40},
      {false, true, std::min(b / 3 + 18, 100), 230, 55},
      {false, false, std::min(b / 3 + 18, 100), 230, 55},
  };
  for (const TBand& band : bands) {
    const int across = std::min(b, band.horizontal ? h : w);
    if (across <= 0) continue;
    // The band's first row or column in R.
    const int start = band.edgeFirst ? 0 : (band.horizontal ? h : w) - b;
    const TRect inR = band.horizontal ? TRect{0, std::max(0, start), w, std::max(0, start) + across}
                                      : TRect{std::max(0, start), 0, std::max(0, start) + across, h};
    Bitmap24 a(inR.Width(), inR.Height());
    CopyRect(a, TRect{0, 0, a.Width(), a.Height()}, r, inR);
    Bitmap24 strokes;
    const TColor fill = TForm5::FillColour();
    strokes.Canvas.Brush.Color = fill;
    strokes.SetSize(a.Width(), a.Height());
    strokes.Fill(fill);
    if (Seams.PaintRandomStrokes)
      Seams.PaintRandomStrokes(a, strokes, band.strokeSize, band.maximum, 0, band.edge, 150);
    else
      PaintFrameStrokes(a, strokes, band.strokeSize, band.maximum, 0, band.edge, 150, fill,
                        EffectParameters(), TheRenderHost());
    Busy = true;  // the stroke painter clears it when it ends
    for (int y = 0; y < strokes.Height(); ++y) {
      uint8_t* rr = r.Row(inR.Top + y);
      const uint8_t* bb = strokes.Row(y);
      for (int x = 0; x < strokes.Width(); ++x) {
        // i counts across the band from its first row or column; a band cut
        // short by a small picture keeps the indexes of a full one.
        const int i = (band.horizontal ? inR.Top + y : inR.Left + x) - start;
        const int d = BandMix(i, half, band.edgeFirst);
        uint8_t* p = rr + 3 * (inR.Left + x);
        if (d < 0)
          std::copy(bb + 3 * x, bb + 3 * x + 3, p);
        else if (d <= 20)
          Mix(p, bb + 3 * x, d);
      }
    }
  }

  ResultPictureChanged();
  Busy = false;
  FinishingBusy = false;
  Image6->hide();
  Image7->hide();
}
