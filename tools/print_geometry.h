// Where the print-preview window puts the result: the small preview page,
// its shadow, the picture on it, the rectangle on the printed page and the
// "Full page" scale. Screen pixels are 96 per inch; integer arithmetic
// throughout. No Qt here.
#pragma once

#include "imaging/core/bitmap24.h"

// What the printer reports, cached by the window.
struct TPrinterMetrics {
  int PageWidth = 0;   // printer pixels
  int PageHeight = 0;
  int DpiX = 96;       // pixels per inch
  int DpiY = 96;
  bool Landscape = false;
};

// Screen pixels to printer pixels: dpi div 96, at least 1 (a printer under
// 96 dpi would otherwise print nothing).
int PrintRatio(int dpi);

constexpr int PreviewPageShortSide = 130;
constexpr int PreviewControlsWidth = 180;
constexpr int ShadowOffset = 7;
// A landscape page of the tallest paper in use (A4) is this wide.
constexpr int WidestPreviewPage = 186;

struct TPreviewLayout {
  TRect Page;    // the white page in the window's client area
  TRect Shadow;  // the grey shadow under it
};

// The preview page's size: 130 on its short side, the page's proportions.
TPoint PreviewPageSize(const TPrinterMetrics& printer);
// The page placed right of the controls, centred in the client area.
TPreviewLayout PlacePreviewPage(int clientWidth, int clientHeight, TPoint pageSize,
                                int controlsWidth = PreviewControlsWidth);
// The result on the preview page (page coordinates) at scale percent and
// the offsets (x, y) in preview pixels: the printed rectangle drawn to the
// preview page's scale, so the preview shows what the page will.
TRect PreviewPictureRect(const TPrinterMetrics& printer, TPoint pageSize, int resultWidth, int resultHeight,
                         int scale, int x, int y);
// The result on the printed page (printer pixels): 94 % of its size at scale.
TRect PrintRect(const TPrinterMetrics& printer, TPoint pageSize, int resultWidth, int resultHeight, int scale,
                int x, int y);
// "Full page": the scale that fills the page on the picture's long side,
// less 5 %, or on its other side when the long side's would put the other
// off the page; at least 1.
int FullPageScale(const TPrinterMetrics& printer, int resultWidth, int resultHeight);
