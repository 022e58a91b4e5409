#include "tools/print_geometry.h"

#include <algorithm>
#include <cstdint>

int PrintRatio(int dpi) { return std::max(1, dpi / 96); }

TPoint PreviewPageSize(const TPrinterMetrics& printer) {
  const int64_t w = std::max(1, printer.PageWidth);
  const int64_t q = std::max<int64_t>(1, int64_t{std::max(1, printer.PageHeight)} * 100 / w);
  if (printer.Landscape)
    return {static_cast<int>(PreviewPageShortSide * 100 / q), PreviewPageShortSide};
  return {PreviewPageShortSide, static_cast<int>(PreviewPageShortSide * q / 100)};
}

TPreviewLayout PlacePreviewPage(int clientWidth, int clientHeight, TPoint pageSize) {
  const int left = (clientWidth - pageSize.X - PreviewControlsWidth) / 2 + PreviewControlsWidth;
  const int top = (clientHeight - pageSize.Y) / 2;
  TPreviewLayout layout;
  layout.Page = {left, top, left + pageSize.X, top + pageSize.Y};
  layout.Shadow = {left + ShadowOffset, top + ShadowOffset, left + ShadowOffset + pageSize.X,
                   top + ShadowOffset + pageSize.Y};
  return layout;
}

TRect PreviewPictureRect(const TPrinterMetrics& printer, TPoint pageSize, int resultWidth, int resultHeight,
                         int scale, int x, int y) {
  // Printer pixels per 100 result pixels across the page, at least 1.
  const int64_t sx = std::max<int64_t>(1, int64_t{printer.PageWidth} * 100 / std::max(1, resultWidth));
  const int64_t sy = std::max<int64_t>(1, int64_t{printer.PageHeight} * 100 / std::max(1, resultHeight));
  const int64_t pw = scale * (PrintRatio(printer.DpiX) * (int64_t{pageSize.X} * 100 / sx)) / 100;
  const int64_t ph = scale * (PrintRatio(printer.DpiY) * (int64_t{pageSize.Y} * 100 / sy)) / 100;
  const int64_t left = (pageSize.X - pw) / 2 + x;
  const int64_t top = (pageSize.Y - ph) / 2 + y;
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + pw), static_cast<int>(top + ph)};
}

TRect PrintRect(const TPrinterMetrics& printer, TPoint pageSize, int resultWidth, int resultHeight, int scale,
                int x, int y) {
  const int64_t dx = int64_t{x} * printer.PageWidth * 100 / std::max(1, pageSize.X);
  const int64_t dy = int64_t{y} * printer.PageHeight * 100 / std::max(1, pageSize.Y);
  // The picture prints at 94 % of its size.
  const int64_t w = (int64_t{PrintRatio(printer.DpiX)} * resultWidth * scale / 100) * 94 / 100;
  const int64_t h = (int64_t{PrintRatio(printer.DpiY)} * resultHeight * scale / 100) * 94 / 100;
  const int64_t left = (printer.PageWidth - w) / 2 + dx / 100;
  const int64_t top = (printer.PageHeight - h) / 2 + dy / 100;
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + w), static_cast<int>(top + h)};
}

int FullPageScale(const TPrinterMetrics& printer, int resultWidth, int resultHeight) {
  int64_t scale;
  if (resultWidth < resultHeight)
    scale = int64_t{printer.PageHeight} * 100 / (int64_t{PrintRatio(printer.DpiY)} * std::max(1, resultHeight)) - 5;
  else
    scale = int64_t{printer.PageWidth} * 100 / (int64_t{PrintRatio(printer.DpiX)} * std::max(1, resultWidth)) - 5;
  return static_cast<int>(std::clamp<int64_t>(scale, 1, 1000000));
}
