/*
 * Turns an anchor choice and the text's measures into scroll-bar positions, gives a scroll bar's
 * minimum, and checks a typed position. The functions keep no state and do not call each other.
 */
#include "tools/text_placement.h"

#include "platform/digits.h"
#include "tools/resize_model.h"

TTextPosition SetPos(int anchor, const TTextPlacementArea& area, const TTextMetrics& metrics, bool italicOnly,
                     TTextPosition current) {
  if (anchor <= anUserDefined || anchor >= TextAnchorCount) return current;
  // With a frame, ix and iy are the frame's share on one side: a result 500 wide on a source 400
  // wide gives ix 50, so a left anchor puts X at 53.
  const int ix = area.UseFrame ? (area.ResultWidth - area.SourceWidth) / 2 : 0;
  const int iy = area.UseFrame ? (area.ResultHeight - area.SourceHeight) / 2 : 0;
  // Columns of the anchors: 1, 4, 7 left; 2, 5, 8 middle; 3, 6, 9 right.
  const int column = (anchor - 1) % 3, row = (anchor - 1) / 3;
  TTextPosition p = current;
  if (column == 0)
    p.X = ix + 3;
  else if (column == 1)
    p.X = (area.ResultWidth - metrics.Width) / 2;
  else
    p.X = area.ResultWidth - (ix + 3) - (italicOnly ? metrics.WidthWithBlank : metrics.Width);
  if (row == 0)
    p.Y = iy + 3;
  else if (row == 1)
    p.Y = (area.ResultHeight - metrics.Height) / 2;
  else
    p.Y = area.ResultHeight - iy + 3 - metrics.Height;
  return p;
}

// The product is taken in 64 bits so large extents cannot overflow; extent 101 gives -151.
int PositionMinimum(int extent) { return static_cast<int>(-150LL * extent / 100); }

TPositionEdit ReadPositionEdit(const std::string& text, int position, int maximum) {
  TPositionEdit e;
  if (!IsNumber(text)) {
    e.Position = position;
    e.Shown = std::to_string(position);
    return e;
  }
  // DigitsValue clamps past the integer range, which is past any maximum.
  const int n = DigitsValue(text);
  // An out-of-range number restores the current position, as non-digit text does, and Moves stays
  // false.
  if (n < 0 || n > maximum) {
    e.Position = position;
    e.Shown = std::to_string(position);
    return e;
  }
  // In range, Shown stays empty so the edit keeps the typed text, except empty text, which becomes
  // "0".
  e.Moves = true;
  e.Position = n;
  // assign rather than = "0", on which GCC 12 warns falsely (-Wrestrict).
  if (text.empty()) e.Shown.assign(1, '0');
  return e;
}
