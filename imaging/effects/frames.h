// The picture frames and the triptych of the final stage: a drawing set into
// the white opening of a frame picture, and a picture cut into three panels
// on a background. The windows pass every value in; nothing here reads a
// control.
#pragma once

#include <cstdint>

#include "imaging/core/bitmap24.h"

// The frame chosen in the frames window, as the final stage reads it.
enum TFrameStyle { frSolid = 0, frLined = 1, frRealistic = 2, frColored = 3, frTriptych = 4, frBrushstrokes = 5 };
struct TFrameChoice {
  int Style = frSolid;
  int Margin = 0;            // pixels, 0..1000
  int RealisticPicture = 0;  // picture number of the realistic frames
  int ColouredPicture = 0;   // picture number of the coloured frames
};

// A frame picture's opening is white where the colour value
// (red + 256 green + 65536 blue) is above $D2EFFF.
inline constexpr TColor FrameWhiteThreshold = 0xD2EFFF;
inline constexpr bool IsFrameWhite(uint8_t r, uint8_t g, uint8_t b) {
  return (static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16) >
         FrameWhiteThreshold;
}

// The frame picture's border on each side of its opening, measured on the
// middle row and column from the quarter points outward; the right and
// bottom ones are taken 2 pixels short, so the opening is 2 pixels wider
// and taller than its white run.
struct TFrameOpening {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TFrameOpening FindFrameOpening(const Bitmap24& frame);

// Where a w x h drawing goes in a W x H frame picture: the scale factors
// with 20000 as one, the framed size (one row short of the scaled frame)
// and the drawing's top-left corner on it.
struct TFramePlacement {
  int64_t ScaleX = 0, ScaleY = 0;
  int64_t Width = 0, Height = 0;
  int64_t X = 0, Y = 0;
};
// False when the opening has no width or height left.
bool PlaceInFrame(int frameWidth, int frameHeight, const TFrameOpening& opening, int w, int h,
                  TFramePlacement& placement);

// True when a new w x h picture is within the layer's limits and the
// picture budget has room for it now.
bool PictureWouldFit(int64_t width, int64_t height);

// How framing ended: done, or the picture left as it was because the
// framed size is beyond the layer's limits or the memory left.
enum class TFramingOutcome { Framed, TooLarge, NoMemory, NoOpening };

// The offsets added to every pixel of a coloured frame, per channel.
struct TColourOffsets {
  int Red = 0, Green = 0, Blue = 0;
};

// Puts the drawing into the frame picture: a portrait drawing (w < h) in a
// landscape frame turns the frame clockwise first; the opening is measured,
// the offsets (when given) shift the frame's colours, the frame is stretched
// bilinearly to the scale of the drawing and the drawing laid unscaled into
// the opening. frame is used up. On any outcome but Framed the drawing is
// unchanged.
TFramingOutcome AddPictureFrame(Bitmap24& drawing, Bitmap24 frame, const TColourOffsets* offsets = nullptr);

// Darkens the top and left 11-pixel bands inside the rectangle of columns
// x0..x1-1 and rows y0..y1-1: 80 at the edge, 8 less each step inward; the
// diagonal belongs to the left band. Clipped to the picture.
void ShadePanelEdges(Bitmap24& picture, int x0, int y0, int x1, int y1);

// Cuts the picture into three panels of w div 3 columns and h - 1 rows and
// lays them on the background with the margin around and gap between them,
// each set in with ShadePanelEdges. The new picture is
// (w + 2 gap + margin - 1) x (h + margin). A picture narrower than 3 or lower
// than 2 pixels is left as it is, and so is any picture whose triptych would
// not fit.
TFramingOutcome AddTriptych(Bitmap24& picture, int margin, int gap, TColor background);

// The size AddTriptych gives a w x h picture.
inline constexpr int64_t TriptychWidth(int w, int margin, int gap) { return int64_t{w} + 2 * int64_t{gap} + margin - 1; }
inline constexpr int64_t TriptychHeight(int h, int margin) { return int64_t{h} + margin; }

// Stretch-draws (nearest, as StretchDraw) the triptych AddTriptych would
// make of src into the rectangle r of dst, without making it: the preview
// of a large picture reads only the pixels it shows.
void StretchDrawTriptych(Bitmap24& dst, const TRect& r, const Bitmap24& src, int margin, int gap, TColor background);
