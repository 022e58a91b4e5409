// The add-text window's line shown on the result before it is confirmed: a
// small block composed from the result's pixels under the text box, with the
// shadow and the text written on it, that the result pane paints over the
// picture. The result itself is never written; the block is made again
// whenever the pixels under the box are no longer those it was made from.
#pragma once

#include <QString>

#include "imaging/core/bitmap24.h"
#include "platform/text_service.h"

class QPainter;
class QRectF;

// What the block shows.
struct TLiveTextLook {
  QString Line;  // written as it is (the window passes the text with its blank)
  TTextFont Font;
  bool Shadow = true;
};

// Writes the line as the window's OK does: the black shadow one pixel right
// and down, then the line, both with WriteAntiAlias, with their top-left at
// (x, y) of the picture.
void WriteTextWithShadow(Bitmap24& picture, int x, int y, const TLiveTextLook& look);

class TLiveText {
 public:
  // Composes the block of `box` (its top-left may lie outside the result).
  void Compose(const Bitmap24& result, const TRect& box, const TLiveTextLook& look);
  // The result under the box differs from what the block was made from (or
  // the result's size changed).
  bool Stale(const Bitmap24& result) const;
  // Composes again from the result as it is now, same box and look.
  void Recompose(const Bitmap24& result);
  // Stale, then composed again; true when it was.
  bool Refresh(const Bitmap24& result);
  void Clear();
  bool Empty() const { return block_.Empty(); }

  TRect Box() const { return box_; }
  // The pixels of the box's part inside the result (Visible) as the result
  // showed them when composed, and with the text.
  const Bitmap24& Background() const { return background_; }
  const Bitmap24& Block() const { return block_; }
  // Paints the block's part inside the result (picture coordinates).
  void Paint(QPainter& painter, const QRectF& exposed) const;
  // The part of the box inside the result (empty when none).
  TRect Visible() const;

 private:
  Bitmap24 background_;
  Bitmap24 block_;
  TRect box_;
  TLiveTextLook look_;
  int resultWidth_ = 0, resultHeight_ = 0;
};
