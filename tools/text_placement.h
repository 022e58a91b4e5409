// Where the add-text window puts its line of text on the result: the nine
// anchors and the free position, the scroll bars' ranges, and what the two
// position edits accept. Pure: the text's measures come in as numbers.
#pragma once

#include <string>

// The position list's items, in list order.
enum TTextAnchor {
  anUserDefined = 0,
  anTopLeft = 1,
  anTopMiddle = 2,
  anTopRight = 3,
  anMiddleLeft = 4,
  anMiddle = 5,
  anMiddleRight = 6,
  anBottomLeft = 7,
  anBottomMiddle = 8,
  anBottomRight = 9,
};
constexpr int TextAnchorCount = 10;

// The text's measures in the result's font: the text alone, the text with
// one blank after it, and the line height.
struct TTextMetrics {
  int Width = 0;
  int WidthWithBlank = 0;
  int Height = 0;
};

// The pictures the anchors refer to. With a frame the text keeps clear of
// the frame's share of the result, half the size difference on each side.
struct TTextPlacementArea {
  bool UseFrame = false;
  int ResultWidth = 0, ResultHeight = 0;
  int SourceWidth = 0, SourceHeight = 0;
};

// The two scroll-bar positions; the text's top-left is 1 pixel left of and
// 5 pixels above them.
struct TTextPosition {
  int X = 0, Y = 0;
  bool operator==(const TTextPosition&) const = default;
};
constexpr int TextOffsetX = 1, TextOffsetY = 5;

// The scroll-bar positions of the anchor; the user-defined position (and any
// value outside the list) keeps `current`. A right anchor measures italic
// text (italic and no other style) with its trailing blank, as the slant
// reaches past the last letter.
TTextPosition SetPos(int anchor, const TTextPlacementArea& area, const TTextMetrics& metrics, bool italicOnly,
                     TTextPosition current);

// A scroll bar's minimum: the text may stand out by one and a half times its
// size (truncated toward zero).
int PositionMinimum(int extent);

// What typing into a position edit does: only digits within 0..maximum move
// the scroll bar (the empty text is 0 and the edit then shows "0"); anything
// else, a number past the integer range included, puts the scroll bar's
// position back into the edit.
struct TPositionEdit {
  bool Moves = false;      // the scroll bar goes to Position
  int Position = 0;
  std::string Shown;       // the edit's text afterwards, when it must change; empty keeps it
};
TPositionEdit ReadPositionEdit(const std::string& text, int position, int maximum);
