#include "tools/live_text.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "imaging/core/drawing.h"

void WriteTextWithShadow(Bitmap24& picture, int x, int y, const TLiveTextLook& look) {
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
  resultWidth_ = result.Width();
  resultHeight_ = result.Height();
  const int w = box_.Width(), h = box_.Height();
  if (w <= 0 || h <= 0 || result.Empty()) {
    background_ = Bitmap24();
    block_ = Bitmap24();
    return;
  }
  // Same-sized pictures keep their storage.
  if (background_.Width() != w || background_.Height() != h) background_ = Bitmap24(w, h);
  CopyRect(background_, TRect{0, 0, w, h}, result, box_);
  block_ = background_;
  // Written at the box's own origin: each written pixel depends only on the
  // pixel under it, so the block equals the same writes on the result.
  WriteTextWithShadow(block_, 0, 0, look_);
}

TRect TLiveText::Visible() const {
  return TRect{std::max(0, box_.Left), std::max(0, box_.Top), std::min(resultWidth_, box_.Right),
               std::min(resultHeight_, box_.Bottom)};
}

bool TLiveText::Stale(const Bitmap24& result) const {
  if (block_.Empty()) return !result.Empty() && box_.Width() > 0 && box_.Height() > 0;
  if (result.Width() != resultWidth_ || result.Height() != resultHeight_) return true;
  const TRect v = Visible();
  if (v.Width() <= 0 || v.Height() <= 0) return false;
  const size_t bytes = static_cast<size_t>(v.Width()) * 3;
  for (int y = v.Top; y < v.Bottom; ++y)
    if (std::memcmp(result.Row(y) + 3 * v.Left, background_.Row(y - box_.Top) + 3 * (v.Left - box_.Left), bytes) != 0)
      return true;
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
  const QImage image(block_.Row(part.top() - box_.Top) + 3 * (part.left() - box_.Left), part.width(),
                     part.height(), static_cast<qsizetype>(block_.Stride()), QImage::Format_BGR888);
  painter.drawImage(part.topLeft(), image);
}
