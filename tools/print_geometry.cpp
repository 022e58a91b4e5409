/*
 * Turns printer metrics and the result's size into rectangles. PreviewPageSize shapes the small
 * page, and PlacePreviewPage centres it and its shadow beside the controls. PrintRect places the
 * result on the printed page from scale and preview offsets, and PreviewPictureRect maps that
 * rectangle back onto the preview page so both agree. Products are taken in int64_t.
 */
#include "tools/print_geometry.h"

#include <algorithm>
#include <cstdint>

// 600 dpi gives 6, 300 gives 3 (3.125 truncated), and 72 gives 1.
int PrintRatio(int dpi) { return std::max(1, dpi / 96); }

TPoint PreviewPageSize(const TPrinterMetrics& printer) {
  const int64_t w = std::max(1, printer.PageWidth);
  // This is the height per 100 of width: a 4960 x 7016 page gives 141, so portrait is 130 x 183; a
  // 7016 x 4960 page gives 70, so landscape is 185 x 130.
  const int64_t q = std::max<int64_t>(1, int64_t{std::max(1, printer.PageHeight)} * 100 / w);
  if (printer.Landscape)
    return {static_cast<int>(PreviewPageShortSide * 100 / q), PreviewPageShortSide};
  return {PreviewPageShortSide, static_cast<int>(PreviewPageShortSide * q / 100)};
}

TPreviewLayout PlacePreviewPage(int clientWidth, int clientHeight, TPoint pageSize, int controlsWidth) {
  // With a client area 500 wide, a page 130 wide and controls 180 wide, left = 95 + 180 = 275.
  const int left = (clientWidth - pageSize.X - controlsWidth) / 2 + controlsWidth;
  const int top = (clientHeight - pageSize.Y) / 2;
  TPreviewLayout layout;
  layout.Page = {left, top, left + pageSize.X, top + pageSize.Y};
  layout.Shadow = {left + ShadowOffset, top + ShadowOffset, left + ShadowOffset + pageSize.X,
                   top + ShadowOffset + pageSize.Y};
  return layout;
}

TRect PrintRect(const TPrinterMetrics& printer, TPoint pageSize, int resultWidth, int resultHeight, int scale,
                int x, int y) {
  // Kept in hundredths of a printer pixel: x 10 on a 130-wide preview of a 4960-wide page gives
  // 38153, that is 381 pixels.
  const int64_t dx = int64_t{x} * printer.PageWidth * 100 / std::max(1, pageSize.X);
  const int64_t dy = int64_t{y} * printer.PageHeight * 100 / std::max(1, pageSize.Y);
  // The picture prints at 94 % of its size.
  const int64_t w = (int64_t{PrintRatio(printer.DpiX)} * resultWidth * scale / 100) * 94 / 100;
  const int64_t h = (int64_t{PrintRatio(printer.DpiY)} * resultHeight * scale / 100) * 94 / 100;
  // At 600 dpi, 800 wide and scale 100, w = 4512 and left = 224 + 381 = 605.
  const int64_t left = (printer.PageWidth - w) / 2 + dx / 100;
  const int64_t top = (printer.PageHeight - h) / 2 + dy / 100;
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + w), static_cast<int>(top + h)};
}

namespace {

// v x num / den rounded to the nearest integer, halves away from zero.
int64_t ScaledRounded(int64_t v, int64_t num, int64_t den) {
  const int64_t p = v * num;
  // 7 / 2 gives 4, and -7 / 2 gives -4.
  return p >= 0 ? (2 * p + den) / (2 * den) : -((-2 * p + den) / (2 * den));
}

}  // namespace

TRect PreviewPictureRect(const TPrinterMetrics& printer, TPoint pageSize, int resultWidth, int resultHeight,
                         int scale, int x, int y) {
  const TRect print = PrintRect(printer, pageSize, resultWidth, resultHeight, scale, x, y);
  const int64_t pw = std::max(1, printer.PageWidth), ph = std::max(1, printer.PageHeight);
  auto across = [&](int v) { return static_cast<int>(ScaledRounded(v, pageSize.X, pw)); };
  auto down = [&](int v) { return static_cast<int>(ScaledRounded(v, pageSize.Y, ph)); };
  return {across(print.Left), down(print.Top), across(print.Right), down(print.Bottom)};
}

int FullPageScale(const TPrinterMetrics& printer, int resultWidth, int resultHeight) {
  const int64_t rx = PrintRatio(printer.DpiX), ry = PrintRatio(printer.DpiY);
  const int64_t w = std::max(1, resultWidth), h = std::max(1, resultHeight);
  // Each side's own fill, less 5 points.
  const int64_t across = int64_t{printer.PageWidth} * 100 / (rx * w) - 5;
  const int64_t down = int64_t{printer.PageHeight} * 100 / (ry * h) - 5;
  // By the picture's long side, unless the other side would then leave the
  // page: then the smaller, which keeps both on it.
  int64_t scale = resultWidth < resultHeight ? down : across;
  // For 800 x 900 at 600 dpi on a 4960 x 7016 page, down gives 124, which makes the width 5594 >
  // 4960, so the scale becomes min(98, 124) = 98.
  const bool fits = (rx * w * scale / 100) * 94 / 100 <= printer.PageWidth &&
                    (ry * h * scale / 100) * 94 / 100 <= printer.PageHeight;
  if (!fits) scale = std::min(across, down);
  return static_cast<int>(std::clamp<int64_t>(scale, 1, 1000000));
}
