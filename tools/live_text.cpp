/*
 * Builds the add-text preview block and keeps it matching the result. Compose stores the box and
 * look. Recompose copies the result's pixels under the box's visible part into background_ and
 * writes the shadowed line onto a copy of them in block_. Stale compares those pixels against
 * background_ so that Refresh rebuilds only when the picture underneath changed, and Paint draws
 * the exposed part of the block.
 */
#include "tools/live_text.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "imaging/core/drawing.h"

void WriteTextWithShadow(Bitmap24& picture, int x, int y, const TLiveTextLook& look) {
  // The shadow is written first so the line lands on top of it where they overlap.
  if (look.Shadow) {
    TTextFont black = look.Font;
    black.Color = clBlack;
    WriteAntiAlias(picture, x + 1, y + 1, look.Line, black);
  }
  WriteAntiAlias(picture, x, y, look.Line, look.Font);
}

void TLiveText::Compose(const Bitmap24& result, const TRect& box, const TLiveTextLook& look) {
  box_ = box;
  look_ = look;
  Recompose(result);
}

void TLiveText::Recompose(const Bitmap24& result) {
  // Stored before Visible runs, because Visible clips against this size.
  resultWidth_ = result.Width();
  resultHeight_ = result.Height();
  // Only the box's part inside the result is composed: nothing else shows.
  const TRect v = Visible();
  const int w = v.Width(), h = v.Height();
  if (w <= 0 || h <= 0) {
    background_ = Bitmap24();
    block_ = Bitmap24();
    return;
  }
  // Same-sized pictures keep their storage.
  if (background_.Width() != w || background_.Height() != h) background_ = Bitmap24(w, h, kEveryPixelWritten);
  CopyRect(background_, TRect{0, 0, w, h}, result, v);
  // The text goes at the box's offset from v: a box at x -5 clipped to v.Left 0 has its text
  // written at x -5 of the block.
  block_ = background_;
  // Each written pixel depends only on the pixel under it, so the block
  // equals the same writes on the result.
  WriteTextWithShadow(block_, box_.Left - v.Left, box_.Top - v.Top, look_);
}

TRect TLiveText::Visible() const {
  // Box {-5, 10, 40, 30} on a 100 x 20 result gives {0, 10, 40, 20}.
  TRect v{std::max(0, box_.Left), std::max(0, box_.Top), std::min(resultWidth_, box_.Right),
          std::min(resultHeight_, box_.Bottom)};
  if (v.Width() <= 0 || v.Height() <= 0) return TRect{};
  return v;
}

bool TLiveText::Stale(const Bitmap24& result) const {
  if (result.Width() != resultWidth_ || result.Height() != resultHeight_) return true;
  const TRect v = Visible();
  if (v.Width() <= 0 || v.Height() <= 0 || block_.Empty()) return false;
  const size_t bytes = static_cast<size_t>(v.Width()) * 3;
  // Rows are compared with the text-free background, 3 bytes a pixel, so the written text itself
  // never makes the block stale.
  for (int y = v.Top; y < v.Bottom; ++y)
    if (std::memcmp(result.Row(y) + 3 * v.Left, background_.Row(y - v.Top), bytes) != 0) return true;
  return false;
}

bool TLiveText::Refresh(const Bitmap24& result) {
  if (!Stale(result)) return false;
  Recompose(result);
  return true;
}

void TLiveText::Clear() {
  background_ = Bitmap24();
  block_ = Bitmap24();
  box_ = TRect{};
  resultWidth_ = resultHeight_ = 0;
}

void TLiveText::Paint(QPainter& painter, const QRectF& exposed) const {
  if (block_.Empty()) return;
  const TRect v = Visible();
  const QRect part = QRect(v.Left, v.Top, v.Width(), v.Height()).intersected(exposed.toAlignedRect());
  if (part.isEmpty()) return;
  const QImage image(block_.Row(part.top() - v.Top) + 3 * (part.left() - v.Left), part.width(),
                     part.height(), static_cast<qsizetype>(block_.Stride()), QImage::Format_BGR888);
  painter.drawImage(part.topLeft(), image);
}
